// The device sends only the OpenGL state that changed between draws, and what it
// remembers never outlives the objects and bindings it describes.

#include "gl_fixture.h"

namespace lumivane::gfx::test {
namespace {

using GfxStateShadow = GfxGlFixture;

TEST_F(GfxStateShadow, ARepeatedDrawSendsNoStateAndAChangeSendsOnlyItsOwn) {
    device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    drawQuad(0, 0, 8, 8, 0xFFFF0000);
    const uint64_t first = glStateCallsSent(*device_);
    drawQuad(0, 0, 8, 8, 0xFFFF0000);
    EXPECT_EQ(glStateCallsSent(*device_), first);
    // Blending on: the capability, its function and its equation.
    device_->setRenderState(RenderState::AlphaBlendEnable, 1);
    device_->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
    device_->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    drawQuad(8, 8, 16, 16, 0x8000FF00);
    EXPECT_GE(glStateCallsSent(*device_) - first, 1u);
    EXPECT_LE(glStateCallsSent(*device_) - first, 3u);
    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 2, 2, 0xFFFF0000));
    EXPECT_TRUE(pixelNear(image, 12, 12, argb(0xBF, 0, 0x80, 0)));
}

// A texture deleted between draws may give its name to the next one, and editing a
// texture binds it: the draws after either still sample the textures they were given.
TEST_F(GfxStateShadow, TexturesDeletedOrEditedBetweenDrawsAreStillTheOnesDrawn) {
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Diffuse,
             textureOp::SelectArg1, textureArg::Diffuse, textureArg::Diffuse);
    const uint32_t red = 0xFFFF0000, blue = 0xFF000080, green = 0xFF008000, dim = 0xFF004000;
    device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    {
        Texture first = makeTexture(Format::A8R8G8B8, 1, 1, &red);
        device_->setTexture(0, first);
        drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
        device_->setTexture(0, Texture());
    }
    Texture second = makeTexture(Format::A8R8G8B8, 1, 1, &blue);
    device_->setTexture(0, second);
    drawQuad(4, 0, 8, 4, 0xFFFFFFFF);

    // Stage 1 adds its own texture; its unit is the active one after the draw.
    Texture added = makeTexture(Format::A8R8G8B8, 1, 1, &dim);
    setStage(1, textureOp::Add, textureArg::Texture, textureArg::Current, textureOp::SelectArg1,
             textureArg::Current, textureArg::Current);
    device_->setTexture(1, added);
    drawQuad(8, 0, 12, 4, 0xFFFFFFFF);
    LockedRect texel = second.lock(0);
    ASSERT_NE(texel.bits, nullptr);
    *static_cast<uint32_t*>(texel.bits) = green;
    second.unlock(0);
    drawQuad(12, 0, 16, 4, 0xFFFFFFFF);

    Image image = readBackBuffer();
    EXPECT_TRUE(pixelNear(image, 1, 1, red));
    EXPECT_TRUE(pixelNear(image, 5, 1, blue));
    EXPECT_TRUE(pixelNear(image, 9, 1, 0xFF004080));
    EXPECT_TRUE(pixelNear(image, 13, 1, 0xFF00C000));
    device_->setTexture(0, Texture());
    device_->setTexture(1, Texture());
}

}  // namespace
}  // namespace lumivane::gfx::test
