// The flame layer playing a slide on the OpenGL device (headless): the fire
// band where its offset puts it, the heat haze displacing the off-screen
// frame by its bump map, an item that needs a copy reading the frame with the
// fire in it, and a lost device. On the null device: which passes a frame
// draws for each setting. Pictures fill the screen (same aspect). The device
// samples like Direct3D 9, so the trip through the off-screen target moves
// the picture half a pixel right (see tests/effects/effect_render_gl_test.cpp).

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/scene_services.h"
#include "effects/effect_scene.h"
#include "layers/flame_light.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/null_device.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/probe_objects.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::MakeImage;

constexpr std::uint32_t kGrey = 0xFF808080;
constexpr std::uint32_t kBlue = 0xFF0000FF;
constexpr std::uint32_t kYellow = 0xFFFFFF00;

::testing::AssertionResult Near(const gfx::Image& image, std::uint32_t x, std::uint32_t y,
                                std::uint32_t expected, int tolerance = 3) {
    const std::uint32_t actual = image.at(x, y);
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>((actual >> shift) & 0xFF);
        const int e = static_cast<int>((expected >> shift) & 0xFF);
        if (std::abs(a - e) > tolerance) {
            char text[96];
            std::snprintf(text, sizeof text, "pixel (%u, %u) is 0x%06X, expected 0x%06X", x, y,
                          actual & 0xFFFFFF, expected & 0xFFFFFF);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

// A horizontal ramp: texel x has red 4x and green 255 - 4x.
constexpr std::uint32_t RampTexel(std::uint32_t x) {
    return 0xFF000000 | (4 * x) << 16 | (255 - 4 * x) << 8;
}
// The ramp sampled at picture coordinate x (texel centres at x + 0.5).
std::uint32_t RampAt(float x) {
    const long red = std::lround(4 * (x - 0.5f));
    return 0xFF000000 | static_cast<std::uint32_t>(red) << 16 |
           static_cast<std::uint32_t>(255 - red) << 8;
}

// A slide of fade-in 0, show 10 s, fade-out 0 with a flame layer over
// `picture`, added to the document.
DS_FlameLight& AddFlameSlide(SceneDocument& document, const FileLinkKey& picture) {
    auto slide = test::MakeSlide(0, 10, 0);
    auto layer = std::make_shared<DS_FlameLight>();
    layer->picture.Set(picture, nullptr);
    slide->layer = layer;
    document.root.slides.push_back(slide);
    return *layer;
}

// The fire's pattern is `pattern` (1 wide), its noise flat grey, which leaves
// the pattern undistorted.
void UseFirePattern(SceneDocument& document, DS_FlameLight& layer, const gfx::Image& pattern) {
    layer.fire.pattern.Set(AddPicture(document, u"pattern.png", pattern), nullptr);
    layer.fire.noise.Set(
        AddPicture(document, u"noise.png", MakeImage(4, 4, [](auto, auto) { return kGrey; })),
        nullptr);
}

class FlameFrames : public test::PlaybackGlFixture {
  protected:
    // Plays from 0 to `time` in steps of 0.2 s (the longest step a speed
    // counts in full) and returns the last frame.
    gfx::Image FrameAfter(double time) {
        for (int step = 0; step * 0.2 < time - 1e-6; ++step) {
            playback_->FrameMove(step * 0.2);
        }
        return Frame(time);
    }
    DS_FlameLight& Layer() {
        return static_cast<DS_FlameLight&>(*playback_->root().slides[0]->layer);
    }
};

// A grey 64 x 80 picture; the pattern's top half is opaque blue, its bottom
// half opaque yellow. The band is 65 % of the picture tall (52 rows) and its
// texture runs from v 0 at its top to 0.95 at its bottom, so it shows blue
// for v up to 0.25 (its first 13.7 rows) and yellow from v 0.75 (38.1 rows
// down). With fireOffset 0 its bottom is the picture's; fireOffset 100 moves
// it down by half the picture's height, its top to row 68.
struct BandCase {
    const char* name;
    std::int32_t flameOn;
    std::uint32_t fireOffset;
    std::vector<std::pair<std::uint32_t, std::uint32_t>> rows;  // row, colour
};

TEST_F(FlameFrames, FireBandLiesWhereItsOffsetPutsIt) {
    const BandCase cases[] = {
        {"offset 0: rows 28 to 80",
         1,
         0,
         {{20, kGrey}, {26, kGrey}, {31, kBlue}, {39, kBlue}, {70, kYellow}, {78, kYellow}}},
        {"offset 100: rows 68 to 120",
         1,
         100,
         {{20, kGrey}, {39, kGrey}, {65, kGrey}, {70, kBlue}, {78, kBlue}}},
        {"flameOn 0: no band", 0, 0, {{20, kGrey}, {39, kGrey}, {70, kGrey}, {78, kGrey}}},
    };
    for (const BandCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 80);
        SceneDocument document;
        DS_FlameLight& layer = AddFlameSlide(
            document,
            AddPicture(document, u"grey.png", MakeImage(64, 80, [](auto, auto) { return kGrey; })));
        UseFirePattern(document, layer,
                       MakeImage(1, 2, [](auto, auto y) { return y == 0 ? kBlue : kYellow; }));
        layer.flameOn.Set(c.flameOn, nullptr);
        layer.fireOffset.Set(c.fireOffset, nullptr);
        layer.distortion.strength.Set(0, nullptr);
        Play(std::move(document));

        const gfx::Image image = Frame(0);
        for (const auto& [row, colour] : c.rows) {
            for (std::uint32_t x : {4u, 32u, 60u}) {
                EXPECT_TRUE(Near(image, x, row, colour)) << "row " << row;
            }
        }
    }
}

// The haze over a 64 x 16 ramp, with a bump map of two texels: red 1 and 0
// (green 0.5 in both), read with wrapping, so its red R(c) is a triangle
// between 1 at c = 0.25 and 0 at c = 0.75. With s = "stenght", b = the bump
// scale, p = the phase and (u, v) the screen pixel's picture coordinate, the
// program moves the frame by s (R(v b aspect + p) + R(u b + p)) - s along x
// (the green terms cancel to a negligible shift along y).
float BumpRed(float c) {
    const float f = c - std::floor(c);
    const float distance = std::abs(f - 0.25f);
    return 1 - 2 * std::min(distance, 1 - distance);
}

struct HazeCase {
    const char* name;
    std::uint32_t strength;   // 0.002 per unit, times 0.05
    std::uint32_t bumpScale;  // 1 - 0.009 per unit
    std::uint32_t speed;      // 0.001 phase units per second per unit
    double time;
};

TEST_F(FlameFrames, HazeMovesTheFrameByTheBumpMap) {
    const HazeCase cases[] = {
        {"strength 0 leaves the picture as drawn", 0, 0, 0, 0},
        {"the bump map once across, scaled by the aspect down the picture", 1250, 0, 0, 0},
        {"the offset drifted a quarter turn", 1250, 111, 250, 1},
        {"the offset drifted three quarters", 1250, 111, 250, 3},
    };
    constexpr float kAspect = 16.0f / 64.0f;
    for (const HazeCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 16);
        SceneDocument document;
        DS_FlameLight& layer = AddFlameSlide(
            document, AddPicture(document, u"ramp.png",
                                 MakeImage(64, 16, [](auto x, auto) { return RampTexel(x); })));
        layer.flameOn.Set(0, nullptr);
        layer.distortion.bumpMap.Set(
            AddPicture(
                document, u"bump.png",
                MakeImage(2, 1, [](auto x, auto) { return x == 0 ? 0xFFFF8000u : 0xFF008000u; })),
            nullptr);
        layer.distortion.strength.Set(c.strength, nullptr);
        layer.distortion.bumpScale.Set(c.bumpScale, nullptr);
        layer.distortion.speed.Set(c.speed, nullptr);
        Play(std::move(document));

        const gfx::Image image = FrameAfter(c.time);
        const float s = 0.002f * static_cast<float>(c.strength) * 0.05f;
        const float b = 1 - 0.009f * static_cast<float>(c.bumpScale);
        const float p = 0.001f * static_cast<float>(c.speed) * static_cast<float>(c.time);
        for (std::uint32_t y : {4u, 12u}) {
            for (std::uint32_t x = 10; x <= 54; x += 4) {
                const float u = static_cast<float>(x) / 64;
                const float v = static_cast<float>(y) / 16;
                const float dx = s * (BumpRed(v * b * kAspect + p) + BumpRed(u * b + p)) - s;
                EXPECT_TRUE(Near(image, x, y, RampAt(static_cast<float>(x) + 64 * dx - 0.5f), 2))
                    << "dx " << dx;
            }
        }
    }
}

// An item that needs a copy reads the target holding the picture and the
// fire and draws into the other target, never the back buffer: the layer's
// own use keeps the off-screen drawing open, and the haze puts the item's
// output on the screen. The item draws what it reads with green halved.
TEST_F(FlameFrames, ItemNeedingACopyReadsTheFrameWithTheFire) {
    Open(64, 40);
    SceneDocument document;
    DS_FlameLight& layer = AddFlameSlide(
        document,
        AddPicture(document, u"grey.png", MakeImage(64, 40, [](auto, auto) { return kGrey; })));
    UseFirePattern(document, layer, MakeImage(1, 1, [](auto, auto) { return kBlue; }));
    layer.distortion.strength.Set(0, nullptr);

    gfx::Texture source;
    gfx::Surface target;
    test::ProbeLog log;
    gfx::Device& device = *device_;
    const auto tinted = [&](DS_ABRender& render) {
        source = render.GetSourceTexture();
        target = device.renderTarget();
        using gfx::TextureStageState;
        device.setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
        device.setRenderState(gfx::RenderState::TextureFactor, 0xFFFF80FF);
        device.setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
        device.setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
        device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::TFactor);
        device.setTexture(0, render.GetSourceTexture());
        const ScreenTexturedQuad quad{ScreenTexturedVertex{-0.5f, -0.5f, 0, 1, 0, 0, 0},
                                      ScreenTexturedVertex{63.5f, -0.5f, 0, 1, 0, 1, 0},
                                      ScreenTexturedVertex{-0.5f, 39.5f, 0, 1, 0, 0, 1},
                                      ScreenTexturedVertex{63.5f, 39.5f, 0, 1, 0, 1, 1}};
        device.setFVF(ScreenTexturedVertex::kFvf);
        device.drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad.data(),
                               sizeof(ScreenTexturedVertex));
    };
    document.root.slides[0]->objects.push_back(
        std::make_unique<test::ProbeConstructor>("copy", log, true, tinted));
    Play(std::move(document));

    const gfx::Image image = Frame(0);
    const RenderTargetPair& targets = Layer().targets;
    ASSERT_TRUE(targets.valid());
    EXPECT_TRUE(source == targets.targets[0]);
    EXPECT_TRUE(target == targets.targets[1].surface(0));
    // Above the band (from row 14) the grey picture, in it the fire, both tinted.
    EXPECT_TRUE(Near(image, 32, 6, 0xFF804080));
    EXPECT_TRUE(Near(image, 32, 30, kBlue));
}

// A lost device: frames are skipped until the reset, then the slide plays on
// with its fire, its haze (a flat bump map moving the frame 8 pixels) and the
// brush masks of its effects made again; after a reset to a larger size the
// targets follow the back buffer.
TEST_F(FlameFrames, LostDeviceAndResetKeepItPlaying) {
    Open(64, 32);
    SceneDocument document;
    DS_FlameLight& layer = AddFlameSlide(
        document, AddPicture(document, u"ramp.png",
                             MakeImage(64, 32, [](auto x, auto) { return RampTexel(x); })));
    UseFirePattern(document, layer, MakeImage(1, 1, [](auto, auto) { return kBlue; }));
    layer.distortion.bumpMap.Set(
        AddPicture(document, u"bump.png", MakeImage(2, 2, [](auto, auto) { return 0xFFFF8000; })),
        nullptr);
    layer.distortion.strength.Set(1250, nullptr);
    // A drift painted with a mask of alpha 0: it holds a brush and shows nothing.
    const Guid brush = test::AddSolidBrush(document, 0);
    test::AddEffect<DS_MoveFX>(*document.root.slides[0], brush);
    Play(std::move(document));

    const auto check = [&](const gfx::Image& image) {
        for (std::uint32_t x : {6u, 30u, 50u}) {
            EXPECT_TRUE(Near(image, x, 4, RampAt(static_cast<float>(x) + 8 - 0.5f), 2)) << x;
            EXPECT_TRUE(Near(image, x, 24, kBlue)) << x;
        }
    };
    const gfx::Image before = Frame(0);
    check(before);

    device_->simulateDeviceLost();
    playback_->FrameMove(0.1);
    EXPECT_FALSE(playback_->FrameRender());
    ASSERT_TRUE(playback_->ResetDevice(0, 0));
    const BrushMaskObject* mask = playback_->resources().GetBrushObject(brush);
    ASSERT_NE(mask, nullptr);
    EXPECT_TRUE(mask->texture()) << "the layer makes the brush masks again";
    const gfx::Image after = Frame(0.2);
    check(after);
    EXPECT_EQ(after.pixels, before.pixels);

    device_->simulateDeviceLost();
    ASSERT_TRUE(playback_->ResetDevice(128, 64));
    const gfx::Image bigger = Frame(0.3);
    ASSERT_EQ(bigger.width, 128u);
    EXPECT_EQ(Layer().targets.width, 128u);
    EXPECT_TRUE(Near(bigger, 40, 8, RampAt(20 + 8 - 0.25f), 4));
    for (std::uint32_t x : {12u, 64u, 116u}) {
        EXPECT_TRUE(Near(bigger, x, 48, kBlue)) << x;
    }
}

// ---- Passes on the null device ----------------------------------------------------

// Technique selections, and the draws made inside an effect's passes.
std::vector<std::string> EffectDraws(const std::vector<std::string>& calls) {
    std::vector<std::string> out;
    bool inPass = false;
    for (const std::string& call : calls) {
        if (call.rfind("effect.setTechnique(", 0) == 0) {
            out.push_back(call);
        } else if (call.rfind("effect.beginPass(", 0) == 0) {
            inPass = true;
        } else if (call == "effect.endPass()") {
            inPass = false;
        } else if (inPass && call.rfind("draw", 0) == 0) {
            out.push_back(call);
        }
    }
    return out;
}

constexpr char kFire[] = "effect.setTechnique(AsEffect)";
constexpr char kHaze[] = "effect.setTechnique(BumpmapDistortLow2)";
constexpr char kQuad[] = "drawPrimitive(TriangleStrip, 0, 2)";

struct PassCase {
    const char* name;
    std::int32_t flameOn;
    std::int32_t postProcess;
    bool hazeProgram;
    std::vector<std::string> draws;
    bool offscreen;  // render targets bound
};

TEST(FlamePasses, FireBandAndHazeByTheLayersSettings) {
    const PassCase cases[] = {
        {"fire and haze", 1, 1, true, {kFire, kQuad, kHaze, kQuad}, true},
        {"no fire: the haze still applies", 0, 1, true, {kHaze, kQuad}, true},
        {"post-process off: straight to the back buffer", 1, 0, true, {kFire, kQuad}, false},
        {"post-process 2 is taken as off", 1, 2, true, {kFire, kQuad}, false},
        {"without its haze program the post-process goes off", 1, 1, false, {kFire, kQuad}, false},
    };
    for (const PassCase& c : cases) {
        SCOPED_TRACE(c.name);
        CurrentSceneView() = SceneView{};
        gfx::NullDevice device(64, 32);
        SceneDocument document;
        DS_FlameLight& layer = AddFlameSlide(
            document,
            AddPicture(document, u"grey.png", MakeImage(64, 32, [](auto, auto) { return kGrey; })));
        layer.flameOn.Set(c.flameOn, nullptr);
        layer.postProcess.Set(c.postProcess, nullptr);
        if (!c.hazeProgram) {
            layer.distortion.effectFile.Set(FileLinkKey{kCommonResources, 9999}, nullptr);
        }
        ScenePlayback playback(device, std::move(document));
        playback.FrameMove(0);
        device.clearCalls();
        ASSERT_TRUE(playback.FrameRender());

        EXPECT_EQ(EffectDraws(device.calls()), c.draws);
        bool bound = false;
        for (const std::string& call : device.calls()) {
            bound = bound || call.rfind("setRenderTarget(", 0) == 0;
        }
        EXPECT_EQ(bound, c.offscreen);
        const auto& played = static_cast<DS_FlameLight&>(*playback.root().slides[0]->layer);
        EXPECT_EQ(played.NeedsOffscreen(), c.offscreen);
    }
}

}  // namespace
}  // namespace lumivane
