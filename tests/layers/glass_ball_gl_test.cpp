// The glass ball layer on the OpenGL device (headless): the lens shows the
// slide drawn off-screen, moved by the bump map through the bump matrix
// (0.2, 0; 0, 0.25); the gradient backdrop fills every mip level; stored
// values that would divide by zero or place the eye at infinity.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>

#include "layers/glass_ball_light.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::MakeImage;

int Channel(std::uint32_t pixel, int shift) {
    return static_cast<int>((pixel >> shift) & 0xFF);
}

class BallFrames : public test::PlaybackGlFixture {
  protected:
    // A still ball (no scroll or pulse, no overlays) over a gradient
    // backdrop, on a 64 x 64 scene.
    DS_GlassBallLight& Start(const gfx::Image& picture,
                             void (*adjust)(DS_GlassBallLight&) = nullptr) {
        Open(64, 64);
        SceneDocument document;
        auto slide = test::MakeSlide(0, 10, 0);
        auto layer = std::make_shared<DS_GlassBallLight>();
        layer->picture.Set(AddPicture(document, u"p.png", picture), nullptr);
        layer->scrollMode.Set(0, nullptr);
        layer->showHighlight.Set(0, nullptr);
        layer->showReflection.Set(0, nullptr);
        if (adjust != nullptr) {
            adjust(*layer);
        }
        slide->layer = layer;
        document.root.slides.push_back(slide);
        Play(std::move(document));
        return static_cast<DS_GlassBallLight&>(*playback_->root().slides[0]->layer);
    }

    // A bump map of one (du, dv) everywhere, in 1/32767 steps.
    gfx::Texture ConstantBump(std::int16_t du, std::int16_t dv) {
        gfx::Texture bump =
            device_->createTexture(4, 4, 1, 0, gfx::Format::V16U16, gfx::Pool::Managed);
        const gfx::LockedRect texels = bump.lock();
        EXPECT_NE(texels.bits, nullptr);
        for (std::uint32_t y = 0; y < 4; ++y) {
            auto* row =
                reinterpret_cast<std::int16_t*>(static_cast<std::uint8_t*>(texels.bits) +
                                                y * static_cast<std::uint32_t>(texels.pitch));
            for (std::uint32_t x = 0; x < 4; ++x) {
                row[2 * x] = du;
                row[2 * x + 1] = dv;
            }
        }
        bump.unlock();
        return bump;
    }
};

// The lens reads the off-screen slide (stretched over the 64 x 64 target)
// at a coordinate moved by (0.2 du, 0.25 dv): on a ramp rising by 4 levels
// a texel, du = 0.5 moves it by 0.1 of 64 texels, 25.6 levels; dv = 0.5 by
// 0.125, 32 levels.
TEST_F(BallFrames, ConstantBumpMovesTheLensByTheBumpMatrix) {
    struct Case {
        const char* name;
        bool horizontal;
        std::int16_t du;
        std::int16_t dv;
        double shift;
    };
    const Case cases[] = {
        {"du", true, 16384, 0, 4 * 64 * 0.2 * 16384 / 32767},
        {"dv", false, 0, 16384, 4 * 64 * 0.25 * 16384 / 32767},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool horizontal = c.horizontal;
        DS_GlassBallLight& layer = Start(MakeImage(64, 64, [horizontal](auto x, auto y) {
            return 0xFF000000u | (4 * (horizontal ? x : y)) << 16;
        }));
        layer.bumpTexture = ConstantBump(0, 0);
        const gfx::Image still = Frame(0);
        layer.bumpTexture = ConstantBump(c.du, c.dv);
        const gfx::Image moved = Frame(0);
        for (std::uint32_t k : {26u, 30u, 34u}) {
            const std::uint32_t x = horizontal ? k : 32;
            const std::uint32_t y = horizontal ? 32 : k;
            EXPECT_NEAR(Channel(moved.at(x, y), 16) - Channel(still.at(x, y), 16), c.shift, 3) << k;
        }
    }
}

// Outside the ball the gradient fills the screen (fill mode): row y of the
// 256-row texture has top + (bottom - top) * y / 255. The 64 rows drawn
// sample its third level, so the levels below the first must be filled.
TEST_F(BallFrames, GradientBackdropFillsTheScreenThroughItsMipLevels) {
    DS_GlassBallLight& layer =
        Start(MakeImage(64, 64, [](auto, auto) { return 0xFF808080u; }), [](DS_GlassBallLight& l) {
            l.topColour.Set(0x000000FF, nullptr);     // red
            l.bottomColour.Set(0x00FF0000, nullptr);  // blue
        });
    ASSERT_TRUE(layer.gradientTexture);
    EXPECT_EQ(layer.gradientTexture.desc().levels, 9u);
    const gfx::Image image = Frame(0);
    for (std::uint32_t y : {2u, 16u, 48u, 61u}) {
        const double v = (y + 0.5) / 64;
        EXPECT_NEAR(Channel(image.at(1, y), 16), 255 * (1 - v), 8) << y;
        EXPECT_NEAR(Channel(image.at(1, y), 0), 255 * v, 8) << y;
    }
}

// Stored values the form leaves unbounded: a zero-sized ball, the largest
// size and refraction, a missing backdrop picture in picture mode, and a
// picture taller than wide. Frames draw, and the eye stays at a finite
// distance in front of the ball.
TEST_F(BallFrames, ExtremeValuesPlayBounded) {
    using Adjust = void (*)(DS_GlassBallLight&);
    const Adjust cases[] = {
        [](DS_GlassBallLight& l) { l.ballSize.Set(0, nullptr); },
        [](DS_GlassBallLight& l) {
            l.ballSize.Set(0xFFFFFFFF, nullptr);
            l.refractionAmount.Set(0xFFFFFFFF, nullptr);
            l.scrollMode.Set(3, nullptr);
            l.scrollSpeed.Set(0xFFFFFFFF, nullptr);
        },
        [](DS_GlassBallLight& l) {
            l.backdropMode.Set(1, nullptr);
            l.backdropLink.Set(FileLinkKey{u"missing.png", 0}, nullptr);
            l.scrollMode.Set(1, nullptr);
        },
    };
    for (Adjust adjust : cases) {
        DS_GlassBallLight& layer =
            Start(MakeImage(16, 64, [](auto, auto) { return 0xFF406080u; }), adjust);
        for (double t = 0; t < 1; t += 0.25) {
            Frame(t);
        }
        EXPECT_TRUE(std::isfinite(layer.cameraDistance));
        EXPECT_LE(layer.cameraDistance, -1.0f);
        EXPECT_GE(layer.scrollPhase, 0.0);
        EXPECT_LT(layer.scrollPhase, 2.0);
        for (float value : layer.lensTransform.m[3]) {
            EXPECT_TRUE(std::isfinite(value));
        }
    }
}

}  // namespace
}  // namespace lumivane
