// The animated layers on the OpenGL device (headless): each keeps playing
// through a lost device and a reset at a new size, and the matrix code's
// glyphs take their brightness from the picture.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>

#include "layers/fake_lake.h"
#include "layers/fake_underwater.h"
#include "layers/glass_ball_light.h"
#include "layers/matrix_code_light.h"
#include "layers/water_ring_light.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::MakeImage;

// A picture with detail everywhere, so that any displacement shows.
gfx::Image Checks(std::uint32_t width, std::uint32_t height) {
    return MakeImage(width, height, [](auto x, auto y) {
        return ((x / 4 + y / 4) % 2 != 0 ? 0xFFE0C040u : 0xFF2040A0u) ^ (x * 3 << 16);
    });
}

std::uint32_t ChangedPixels(const gfx::Image& a, const gfx::Image& b) {
    std::uint32_t changed = 0;
    for (std::size_t k = 0; k < a.pixels.size(); ++k) {
        changed += a.pixels[k] != b.pixels[k];
    }
    return changed;
}

std::uint32_t LitPixels(const gfx::Image& image) {
    std::uint32_t lit = 0;
    for (std::uint32_t p : image.pixels) {
        lit += (p & 0xFFFFFF) != 0;
    }
    return lit;
}

class AnimatedLayers : public test::PlaybackGlFixture {
  protected:
    void Start(const std::shared_ptr<DS_2D_Light>& layer) {
        SceneDocument document;
        auto slide = test::MakeSlide(0, 100, 0);
        layer->picture.Set(AddPicture(document, u"checks.png", Checks(64, 48)), nullptr);
        if (auto* code = dynamic_cast<DS_MatrixCodeLight*>(layer.get())) {
            code->glyphLink.Set(AddPicture(document, u"white.png",
                                           MakeImage(4, 4, [](auto, auto) { return 0xFFFFFFFFu; })),
                                nullptr);
        }
        slide->layer = layer;
        document.root.slides.push_back(slide);
        Play(std::move(document));
    }
    // Frames every 0.05 s from `from` to `to` (the matrix code steps once a
    // frame); the last one.
    gfx::Image Frames(double from, double to) {
        gfx::Image image;
        for (double t = from; t <= to + 1e-9; t += 0.05) {
            image = Frame(t);
        }
        return image;
    }
};

// Water rings with a drop every 0.1 s, strong enough to show at once.
std::shared_ptr<DS_2D_Light> Rings(std::int32_t mode) {
    auto layer = std::make_shared<DS_WaterRingLight>();
    layer->mode.Set(mode, nullptr);
    layer->dropRate.Set(600, nullptr);
    layer->dropStrength.Set(400, nullptr);
    return layer;
}

struct LayerCase {
    const char* name;
    std::function<std::shared_ptr<DS_2D_Light>()> make;
};

// Frames move before and after a lost device and after a reset at a new size.
TEST_F(AnimatedLayers, LostDeviceAndResetKeepEachLayerPlaying) {
    const LayerCase cases[] = {
        {"water rings", [] { return Rings(0); }},
        {"water rings over the whole slide", [] { return Rings(1); }},
        {"matrix code",
         [] {
             auto layer = std::make_shared<DS_MatrixCodeLight>();
             layer->glyphSize.Set(4, nullptr);
             layer->density.Set(100, nullptr);
             layer->trailColour.Set(0x00FFFFFF, nullptr);
             return layer;
         }},
        {"fake underwater", [] { return std::make_shared<FakeUndervater>(); }},
        {"fake lake", [] { return std::make_shared<FakeLake2D>(); }},
        {"glass ball",
         [] {
             // A fast pulse, so that the lens moves between two frames.
             auto layer = std::make_shared<DS_GlassBallLight>();
             layer->scrollSpeed.Set(5000, nullptr);
             return layer;
         }},
    };
    for (const LayerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 48);
        Start(c.make());
        const gfx::Image first = Frames(0.1, 0.5);
        const gfx::Image second = Frame(0.6);
        EXPECT_GT(LitPixels(second), 64u * 48 / 2);
        EXPECT_GT(ChangedPixels(first, second), 20u);

        device_->simulateDeviceLost();
        playback_->FrameMove(0.7);
        EXPECT_FALSE(playback_->FrameRender());
        ASSERT_TRUE(playback_->ResetDevice(96, 72));
        const gfx::Image third = Frames(0.8, 1.2);
        const gfx::Image fourth = Frame(1.3);
        ASSERT_EQ(fourth.width, 96u);
        EXPECT_GT(LitPixels(fourth), 96u * 72 / 2);
        EXPECT_GT(ChangedPixels(third, fourth), 20u);
    }
}

// pictureMode 1: the picture is not drawn; trail glyphs take the luminance
// of the picture at their cell (0.502 for the grey left part, 0 for the
// black right part) as their alpha. With a white glyph strip, white trail
// colour and black heads on the cleared frame, a lit pixel is 128 grey.
// Columns 0 to 2 of the 5 (the grid has a spare column) read the grey part
// of the map: screen pixels 0 to 47.
TEST_F(AnimatedLayers, MatrixGlyphsTakeTheirBrightnessFromThePicture) {
    Open(64, 64);
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    layer->pictureMode.Set(1, nullptr);
    layer->density.Set(100, nullptr);
    layer->trailColour.Set(0x00FFFFFF, nullptr);
    layer->headColour.Set(0, nullptr);
    SceneDocument document;
    auto slide = test::MakeSlide(0, 100, 0);
    layer->picture.Set(
        AddPicture(
            document, u"half.png",
            MakeImage(64, 64, [](auto x, auto) { return x < 32 ? 0xFF808080u : 0xFF000000u; })),
        nullptr);
    layer->glyphLink.Set(
        AddPicture(document, u"white.png", MakeImage(4, 4, [](auto, auto) { return 0xFFFFFFFFu; })),
        nullptr);
    slide->layer = layer;
    document.root.slides.push_back(slide);
    Play(std::move(document));
    gfx::Image image;
    for (int frame = 0; frame < 30; ++frame) {
        image = Frame(frame * 0.05);
    }
    std::uint32_t lit = 0;
    for (std::uint32_t y = 0; y < 64; ++y) {
        for (std::uint32_t x = 0; x < 64; ++x) {
            const int grey = static_cast<int>((image.at(x, y) >> 8) & 0xFF);
            if (x >= 48) {
                EXPECT_EQ(grey, 0) << x << ", " << y;
            } else if (grey != 0) {
                ++lit;
                EXPECT_NEAR(grey, 128, 3) << x << ", " << y;
            }
        }
    }
    EXPECT_GT(lit, 200u);
}

}  // namespace
}  // namespace lumivane
