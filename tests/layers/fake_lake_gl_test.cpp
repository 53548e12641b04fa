// The fake lake layer on the OpenGL device (headless): the picture mirrored
// about the horizon into the lake, the ripple map's offset of the reflection,
// and stored values that would divide by zero or grow without bound.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "layers/fake_lake.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::MakeImage;

int Red(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 16) & 0xFF);
}

class LakeFrames : public test::PlaybackGlFixture {
  protected:
    // A still lake (speed 0) without veils over the lower half (horizon 0)
    // of a 64 x 64 picture; the ripple map is flat (amplitude 0).
    FakeLake2D& Start(const gfx::Image& picture, std::uint32_t horizonValue = 0) {
        Open(64, 64);
        SceneDocument document;
        auto slide = test::MakeSlide(0, 10, 0);
        auto layer = std::make_shared<FakeLake2D>();
        layer->picture.Set(AddPicture(document, u"p.png", picture), nullptr);
        layer->horizon.Set(horizonValue, nullptr);
        layer->speed.Set(0, nullptr);
        layer->tintAlpha.Set(0, nullptr);
        layer->bumpAmplitude.Set(0, nullptr);
        slide->layer = layer;
        document.root.slides.push_back(slide);
        Play(std::move(document));
        return static_cast<FakeLake2D&>(*playback_->root().slides[0]->layer);
    }
};

// Row y of the lake (rows 32 to 63) shows picture row 63 - y: the lake's
// reflection coordinate runs from 0.5 at the horizon down to 0 at the bottom.
TEST_F(LakeFrames, LakeMirrorsThePictureAboutTheHorizon) {
    Start(MakeImage(64, 64, [](auto, auto y) { return 0xFF000000u | (4 * y) << 16; }));
    const gfx::Image image = Frame(0);
    for (std::uint32_t y : {4u, 20u, 30u}) {
        EXPECT_NEAR(Red(image.at(32, y)), 4 * static_cast<int>(y), 3) << y;
    }
    for (std::uint32_t y : {34u, 40u, 50u, 60u}) {
        EXPECT_NEAR(Red(image.at(32, y)), 4 * (63 - static_cast<int>(y)), 4) << y;
    }
}

// A ripple map of constant (du, dv) = (64, 0) / 127 moves the reflection by
// 0.04 du (the bump matrix at phase 0) of its width: 1.29 pixels of a ramp
// rising by 4 a pixel, 5.2 levels.
TEST_F(LakeFrames, RipplesOffsetTheReflectionByTheBumpMatrix) {
    FakeLake2D& layer =
        Start(MakeImage(64, 64, [](auto x, auto) { return 0xFF000000u | (4 * x) << 16; }));
    const gfx::Image still = Frame(0);
    gfx::Texture bump = device_->createTexture(4, 4, 1, 0, gfx::Format::V8U8, gfx::Pool::Managed);
    const gfx::LockedRect texels = bump.lock();
    ASSERT_NE(texels.bits, nullptr);
    for (std::uint32_t y = 0; y < 4; ++y) {
        auto* row =
            static_cast<std::int8_t*>(texels.bits) + y * static_cast<std::uint32_t>(texels.pitch);
        for (std::uint32_t x = 0; x < 4; ++x) {
            row[2 * x] = 64;
            row[2 * x + 1] = 0;
        }
    }
    bump.unlock();
    layer.bumpTexture = bump;
    const gfx::Image rippled = Frame(0);
    const double shift = 0.04 * 64 / 127 * 64 * 4;
    for (std::uint32_t x : {16u, 32u, 48u}) {
        EXPECT_NEAR(Red(rippled.at(x, 48)) - Red(still.at(x, 48)), shift, 1.5) << x;
        EXPECT_EQ(rippled.at(x, 16), still.at(x, 16)) << "above the horizon: no ripples";
    }
}

// Stored values the form leaves unbounded: a horizon of 100 or more (no lake:
// the haze would divide by zero), a huge reflection detail and haze height.
TEST_F(LakeFrames, ExtremeValuesPlayBounded) {
    FakeLake2D& layer = Start(MakeImage(64, 64, [](auto, auto) { return 0xFF406080u; }), 100);
    EXPECT_FLOAT_EQ(layer.LakeFraction(), 0.001f);
    layer.reflectionDetail.Set(1000, nullptr);
    layer.hazeHeight.Set(0xFFFFFFFF, nullptr);
    layer.ReloadPicture();
    Frame(0.5);
    EXPECT_EQ(layer.reflectionTexture.levelWidth(0), 2048u);
    for (const ColoredVertex& v : layer.hazeVeil) {
        EXPECT_GE(v.y, 0.0f);
        EXPECT_TRUE(std::isfinite(v.y));
    }
}

}  // namespace
}  // namespace lumivane
