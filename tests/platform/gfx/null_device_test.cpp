/*
 * Checks NullDevice, a device that records calls and tracks state without drawing. The tests cover
 * its starting state, the text of recorded calls and which draws are counted, resource creation
 * and locking, render-target switching with viewport updates, and lost-device handling with reset.
 * The fixture takes the live-object baseline before building a 320×200 device, destroys the device
 * in TearDown and compares the count.
 */
#include "platform/gfx/null_device.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "reset_rules.h"

namespace lumivane::gfx {
namespace {

using ::testing::ElementsAre;

class GfxNullDevice : public ::testing::Test {
  protected:
    void TearDown() override {
        device_.reset();
        EXPECT_EQ(liveObjectCount(), liveAtStart_) << "device objects leaked";
    }

    // Declared before device_, so it is initialised first and the baseline excludes the device's
    // own objects.
    int64_t liveAtStart_ = liveObjectCount();
    std::unique_ptr<NullDevice> device_ = std::make_unique<NullDevice>(320, 200);
};

TEST_F(GfxNullDevice, StartsWithDirect3DDefaults) {
    EXPECT_EQ(device_->renderState(RenderState::CullMode), cull::CCW);
    EXPECT_EQ(device_->renderState(RenderState::Lighting), 1u);
    EXPECT_EQ(device_->renderState(RenderState::ZFunc), cmp::LessEqual);
    EXPECT_EQ(device_->renderState(RenderState::ColorWriteEnable), 0xFu);
    EXPECT_EQ(device_->renderState(RenderState::TextureFactor), 0xFFFFFFFFu);
    // Float states are kept as their 32-bit pattern, and bitsFloat reads that pattern back.
    EXPECT_EQ(bitsFloat(device_->renderState(RenderState::PointSize)), 1.0f);
    EXPECT_EQ(device_->textureStageState(0, TextureStageState::ColorOp), textureOp::Modulate);
    EXPECT_EQ(device_->textureStageState(1, TextureStageState::ColorOp), textureOp::Disable);
    EXPECT_EQ(device_->textureStageState(3, TextureStageState::TexCoordIndex), 3u);
    EXPECT_EQ(device_->samplerState(0, SamplerState::AddressU), address::Wrap);
    EXPECT_EQ(device_->samplerState(0, SamplerState::MinFilter), filter::Point);
    EXPECT_EQ(device_->viewport().width, 320u);
    EXPECT_EQ(device_->backBufferDesc().height, 200u);
    // A stage beyond the device's range is not an error and reads as zero.
    EXPECT_EQ(device_->textureStageState(9, TextureStageState::ColorOp), 0u)
        << "out of range reads as zero";
}

TEST_F(GfxNullDevice, RecordsCallsAndCountsOnlyDrawsThatWouldDraw) {
    const float vertices[8] = {};
    device_->beginScene();
    device_->setRenderState(RenderState::AlphaBlendEnable, 1);
    device_->setFVF(fvf::XYZRHW);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, vertices, 16);
    // Recorded like any other call, but with no stream bound it does not add to drawCount, which
    // is why the count is 1.
    device_->drawPrimitive(PrimitiveType::TriangleList, 0, 1);  // no stream set
    device_->endScene();
    // States and FVF values are recorded as numbers, the values in hex.
    EXPECT_THAT(device_->calls(),
                ElementsAre("beginScene()", "setRenderState(27, 0x1)", "setFVF(0x4)",
                            "drawPrimitiveUP(TriangleStrip, 2, 16)",
                            "drawPrimitive(TriangleList, 0, 1)", "endScene()"));
    EXPECT_EQ(device_->drawCount(), 1u);
    EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 1u);
}

TEST_F(GfxNullDevice, ResourcesFollowTheDeviceRules) {
    // Zero levels asks for the full chain: 8×2, 4×1, 2×1, 1×1, so four levels. Level 1 is 4 A8
    // texels wide, giving a pitch of 4.
    Texture managed = device_->createTexture(8, 2, 0, 0, Format::A8, Pool::Managed);
    Texture fixed = device_->createTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Default);
    ASSERT_TRUE(managed);
    EXPECT_EQ(managed.desc().levels, 4u);
    EXPECT_EQ(managed.lock(1).pitch, 4);
    // A plain default-pool texture cannot be locked and gives null bits.
    EXPECT_EQ(fixed.lock().bits, nullptr);
    EXPECT_EQ(managed.surface(0), managed.surface(0)) << "one surface per level";
    EXPECT_EQ(managed.surface(0).desc().width, 8u);
    // Zero width makes creation fail with an empty texture.
    EXPECT_FALSE(device_->createTexture(0, 8, 1, 0, Format::A8, Pool::Managed));
    VertexBuffer vb = device_->createVertexBuffer(64, 0, fvf::XYZ, Pool::Managed);
    // Offset 16 plus 48 bytes ends exactly at the buffer's 64 bytes; one byte more is refused.
    EXPECT_NE(vb.lock(16, 48), nullptr);
    EXPECT_EQ(vb.lock(16, 49), nullptr);
    EXPECT_EQ(vb.fvf(), fvf::XYZ);
}

TEST_F(GfxNullDevice, RenderTargetsAreSavedAndRestored) {
    Texture target =
        device_->createTexture(64, 32, 1, usage::RenderTarget, Format::A8R8G8B8, Pool::Default);
    const Surface saved = device_->renderTarget();
    device_->setRenderTarget(target.surface());
    EXPECT_EQ(device_->renderTarget(), target.surface());
    // Setting a target resizes the viewport to it, here 64 wide.
    EXPECT_EQ(device_->viewport().width, 64u);
    Texture plain = device_->createTexture(8, 8, 1, 0, Format::A8R8G8B8, Pool::Managed);
    device_->setRenderTarget(plain.surface());
    // A surface created without usage::RenderTarget is ignored and the current target stays.
    EXPECT_EQ(device_->renderTarget(), target.surface()) << "not a render target";
    device_->setRenderTarget(saved);
    EXPECT_EQ(device_->renderTarget(), device_->backBuffer());
    // Restoring the back buffer brings the viewport back to 320×200.
    EXPECT_EQ(device_->viewport().height, 200u);
}

TEST_F(GfxNullDevice, LostDeviceDrawsNothingUntilReset) {
    const float vertices[8] = {};
    device_->setFVF(fvf::XYZRHW);
    device_->setRenderState(RenderState::Lighting, 0);
    // From here on, beginScene fails and draws are not counted until reset.
    device_->simulateDeviceLost();
    EXPECT_EQ(device_->status(), DeviceStatus::NotReset);
    EXPECT_FALSE(device_->beginScene());
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, vertices, 16);
    EXPECT_EQ(device_->drawCount(), 0u);
    ASSERT_TRUE(device_->reset(640, 480));
    EXPECT_EQ(device_->status(), DeviceStatus::Ok);
    EXPECT_EQ(device_->backBufferDesc().width, 640u);
    // Reset changes the back buffer size and also puts render states back to their defaults,
    // undoing the earlier Lighting 0.
    EXPECT_EQ(device_->renderState(RenderState::Lighting), 1u);
}

TEST_F(GfxNullDevice, ResetIsRefusedWhileDefaultPoolResourcesAreHeld) {
    // The shared check from reset_rules.h runs against this device.
    test::expectResetNeedsDefaultPoolReleased(*device_);
}

}  // namespace
}  // namespace lumivane::gfx
