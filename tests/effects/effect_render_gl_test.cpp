// Effects drawn in a playing slide on the OpenGL device (headless), pixels
// compared with the effect programs' formulas. Pictures fill the screen
// (fit, same aspect). The device samples like Direct3D 9: screen pixel i of
// a quad drawn 1:1 reads the texture at i, half a texel left of texel i's
// centre, so every pass through an off-screen target moves the picture half
// a pixel further right.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "document/scene_services.h"
#include "effect_pixels.h"
#include "effect_scene.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "slideshow/playback_gl_fixture.h"

namespace lumivane {
namespace {

using test::AddEffect;
using test::AddPicture;
using test::AddSlide;
using test::AddSolidBrush;
using test::Channels;
using test::MakeImage;
using test::Near;
using test::Rgb;

// A horizontal ramp: texel x has red 4x and green 255 - 4x, so a shift
// along x shows in both.
constexpr std::uint32_t RampTexel(std::uint32_t x) {
    return 0xFF000000 | (4 * x) << 16 | (255 - 4 * x) << 8;
}
// The ramp sampled at picture coordinate x (texel centres at x + 0.5).
Rgb RampAt(float x) {
    const float red = 4 * (x - 0.5f) / 255;
    return {red, 1 - red, 0};
}

using EffectFrames = test::PlaybackGlFixture;

// The drift at phase 0 with reaches 0.25 and 0: d = -0.125, so the painted
// part shows the picture 8 of its 64 pixels away against the direction.
// Over the picture ("Main") and as a chained pass ("MainFX") alike.
struct DriftCase {
    const char* name;
    std::int32_t fullScreenPass;
    std::uint32_t angle;
    float shift;  // picture pixels, to the right, with the off-screen half pixel
};

TEST_F(EffectFrames, DriftShowsThePictureDisplacedByItsOffset) {
    const DriftCase cases[] = {
        {"over the picture, direction 0 degrees", 0, 0, 8},
        {"chained, direction 180 degrees", 1, 180, -8 + 0.5f},
    };
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 16);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"ramp.png", MakeImage(64, 16, [](auto x, auto) { return RampTexel(x); }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        auto& drift = AddEffect<DS_MoveFX>(*slide, AddSolidBrush(document, 255));
        drift.amplitude.Set(1250, nullptr);
        drift.amplitude2.Set(0, nullptr);
        drift.angle.Set(c.angle, nullptr);
        drift.fullScreenPass.Set(c.fullScreenPass, nullptr);
        Play(std::move(document));

        const gfx::Image image = Frame(0);
        for (std::uint32_t x = 16; x < 48; x += 3) {
            EXPECT_TRUE(Near(image, x, 8, RampAt(static_cast<float>(x) - c.shift), 1));
        }
        EXPECT_EQ(playback_->root().slides[0]->layer->targets.valid(), c.fullScreenPass != 0);
    }
}

// Two drifts: the first drawn is chained and moves the whole picture 8
// pixels right; the second, painted over the left half only, moves by 4.
// Chained, it reads the first one's output and writes every pixel; over the
// picture, it reads the picture and leaves the first one's output where its
// mask is empty.
struct ChainCase {
    const char* name;
    std::int32_t secondPass;
    float leftShift;  // picture pixels, with the off-screen half pixels
    float rightShift;
};

TEST_F(EffectFrames, ChainedEffectsReadTheFrameDrawnBeforeThem) {
    const ChainCase cases[] = {
        {"second chained", 1, 4 + 8 + 1, 8 + 1},
        {"second over the picture", 0, 4, 8 + 0.5f},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 16);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"ramp.png", MakeImage(64, 16, [](auto x, auto) { return RampTexel(x); }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        const Guid leftHalf = test::AddBrush(
            document, MakeImage(64, 4, [](auto x, auto) { return x < 32 ? 0xFF000000u : 0u; }));
        auto& second = AddEffect<DS_MoveFX>(*slide, leftHalf);
        second.amplitude.Set(625, nullptr);
        second.amplitude2.Set(0, nullptr);
        second.fullScreenPass.Set(c.secondPass, nullptr);
        auto& first = AddEffect<DS_MoveFX>(*slide, AddSolidBrush(document, 255));
        first.amplitude.Set(1250, nullptr);
        first.amplitude2.Set(0, nullptr);
        first.fullScreenPass.Set(1, nullptr);
        Play(std::move(document));

        const gfx::Image image = Frame(0);
        for (std::uint32_t x : {14u, 19u, 24u}) {
            EXPECT_TRUE(Near(image, x, 8, RampAt(static_cast<float>(x) - c.leftShift), 1));
        }
        for (std::uint32_t x : {40u, 46u, 52u}) {
            EXPECT_TRUE(Near(image, x, 8, RampAt(static_cast<float>(x) - c.rightShift), 1));
        }
    }
}

// The fire over grey with constant noise (no distortion), a pattern of two
// texels (dark and mostly opaque, bright and more transparent) and a half mask:
// a = m (p.a + (1 - p.a) density), flame = ColorK1 + p.rgb ColorK2,
// c = b (1 - a) + flame a with alpha a, times 1 + m brightness, blended by
// its alpha over the picture.
struct PatternTexel {
    float gray;
    float alpha;
};
constexpr PatternTexel kDark{51 / 255.0f, 204 / 255.0f};
constexpr PatternTexel kBright{1.0f, 102 / 255.0f};

Rgb FireOver(Rgb b, PatternTexel p, float m, Rgb k1, Rgb k2, float density, float brightness) {
    const float a = m * (p.alpha + (1 - p.alpha) * density);
    const float gain = 1 + m * brightness;
    const float outAlpha = std::min(1.0f, a * gain);
    const auto channel = [&](float bc, float k1c, float k2c) {
        const float c = std::min(1.0f, (bc * (1 - a) + (k1c + p.gray * k2c) * a) * gain);
        return c * outAlpha + bc * (1 - outAlpha);
    };
    return {channel(b.r, k1.r, k2.r), channel(b.g, k1.g, k2.g), channel(b.b, k1.b, k2.b)};
}

struct FireColumn {
    std::uint32_t x;
    PatternTexel texel;
};

struct FireCase {
    const char* name;
    std::uint32_t color1;  // 0x00BBGGRR
    std::uint32_t color2;
    Rgb k1;  // color2
    Rgb k2;  // color1 - color2
    std::uint32_t density;
    std::uint32_t patternScale;
    std::vector<FireColumn> columns;
};

TEST_F(EffectFrames, FireColoursItsPatternAlongTheRamp) {
    const FireCase cases[] = {
        {"yellow over red: ColorK1 (1, 0, 0), ColorK2 (0, 1, 0)",
         0x0000FFFF,
         0x000000FF,
         {1, 0, 0},
         {0, 1, 0},
         100,
         100,
         {{18, kDark}, {45, kBright}}},
        {"blue over green, density 0.5, the pattern twice across",
         0x00FF0000,
         0x0000FF00,
         {0, 1, 0},
         {0, -1, 1},
         150,
         50,
         {{18, kDark}, {32, kBright}, {46, kDark}}},
    };
    const Rgb grey = Channels(0xFF808080);
    const float m = 128 / 255.0f;
    for (const FireCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(64, 32);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"grey.png", MakeImage(64, 32, [](auto, auto) { return 0xFF808080; }));
        const FileLinkKey noise = AddPicture(
            document, u"noise.png", MakeImage(4, 4, [](auto, auto) { return 0xFF808080; }));
        const FileLinkKey pattern = AddPicture(
            document, u"pattern.png",
            MakeImage(2, 1, [](auto x, auto) { return x == 0 ? 0xCC333333u : 0x66FFFFFFu; }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        auto& fire = AddEffect<DS_FireFX>(*slide, AddSolidBrush(document, 128));
        test::PlaceQuad(fire, 16, 4, 48, 28);
        fire.noise.Set(noise, nullptr);
        fire.pattern.Set(pattern, nullptr);
        fire.color1.Set(c.color1, nullptr);
        fire.color2.Set(c.color2, nullptr);
        fire.density.Set(c.density, nullptr);
        fire.patternScale.Set(c.patternScale, nullptr);
        Play(std::move(document));

        const gfx::Image image = Frame(0);
        const float density = 0.01f * static_cast<float>(c.density) - 1;
        for (const FireColumn& column : c.columns) {
            EXPECT_TRUE(Near(image, column.x, 16,
                             FireOver(grey, column.texel, m, c.k1, c.k2, density, 0.3f)))
                << "column " << column.x;
        }
        EXPECT_TRUE(Near(image, 8, 16, grey)) << "outside the quad";
        EXPECT_TRUE(Near(image, 32, 1, grey)) << "above the quad";
    }
}

// The stream over a grey ramp (64 x 16 on a 128 x 32 screen: its quad and
// texture coordinates are in picture pixels). Brush quad over the whole
// picture, full mask, amplitude 0.2 to the right.
struct StreamCase {
    const char* name;
    std::uint32_t waveCount;
    std::uint32_t noiseAmplitude;
    // The expected colour at picture x.
    Rgb (*expected)(float x);
};

float GrayRamp(float x) {
    return 4 * (x - 0.5f) / 255;
}

TEST_F(EffectFrames, StreamBandsAndNoiseMoveThePicture) {
    const StreamCase cases[] = {
        // Two bands at phase 0: the first fully faded, the second at its peak
        // 0.7 shifted by -0.1; threshold 0.8 against white.
        {"one band at its peak", 2, 0,
         [](float x) {
             const float v = GrayRamp(x);
             const float s = GrayRamp(x - 6.4f);
             const float e = 3 * (1 - s) * (1 - s);
             const float a = std::clamp((1 - e / 3 - 0.8f) / 0.2f * 0.7f, 0.0f, 1.0f);
             const float out = s * a + v * (1 - a);
             return Rgb{out, out, out};
         }},
        // A noise map of red and green 1: offset (A, A) with A = 0.1.
        {"noise pass", 0, 1000,
         [](float x) {
             const float v = GrayRamp(x + 6.4f);
             return Rgb{v, v, v};
         }},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        Open(128, 32);
        SceneDocument document;
        const FileLinkKey picture = AddPicture(
            document, u"ramp.png",
            MakeImage(64, 16, [](auto x, auto) { return 0xFF000000 | 0x010101 * (4 * x); }));
        const FileLinkKey noiseMap = AddPicture(
            document, u"noise.png", MakeImage(4, 4, [](auto, auto) { return 0xFFFFFFFF; }));
        auto slide = AddSlide(document, picture, 0, 10, 0);
        auto& stream = AddEffect<DS_WaterfallFX>(*slide, AddSolidBrush(document, 255));
        stream.effectFile.Set(FileLinkKey{kCommonResources, 105}, nullptr);
        test::PlaceQuad(stream, 0, 0, 64, 16);
        stream.waveCount.Set(c.waveCount, nullptr);
        stream.noiseAmplitude.Set(c.noiseAmplitude, nullptr);
        stream.noiseMap.Set(noiseMap, nullptr);
        stream.amplitude.Set(50, nullptr);
        stream.waveAlpha.Set(30, nullptr);
        stream.threshold.Set(200, nullptr);
        stream.baseColor.Set(0x00FFFFFF, nullptr);
        Play(std::move(document));

        const gfx::Image image = Frame(0);
        for (std::uint32_t x = 24; x < 112; x += 9) {
            EXPECT_TRUE(Near(image, x, 16, c.expected(static_cast<float>(x) / 2), 2))
                << "screen column " << x;
        }
    }
}

// A drift whose brush the document does not carry is drawn with "Mask"
// unset, which reads as opaque everywhere, even right after another effect
// drew with a mask of its own (painted over the left half only here).
TEST_F(EffectFrames, EffectWithoutItsBrushIsPaintedEverywhere) {
    Open(64, 16);
    SceneDocument document;
    const FileLinkKey picture = AddPicture(
        document, u"ramp.png", MakeImage(64, 16, [](auto x, auto) { return RampTexel(x); }));
    auto slide = AddSlide(document, picture, 0, 10, 0);
    auto& unpainted = AddEffect<DS_MoveFX>(*slide, Guid::New());
    unpainted.amplitude.Set(1250, nullptr);
    unpainted.amplitude2.Set(0, nullptr);
    const Guid leftHalf = test::AddBrush(
        document, MakeImage(64, 4, [](auto x, auto) { return x < 32 ? 0xFF000000u : 0u; }));
    AddEffect<DS_MoveFX>(*slide, leftHalf).amplitude.Set(0, nullptr);
    Play(std::move(document));

    const gfx::Image image = Frame(0);
    for (std::uint32_t x : {16u, 24u, 40u, 48u}) {
        EXPECT_TRUE(Near(image, x, 8, RampAt(static_cast<float>(x) - 8), 1));
    }
}

// A chained drift whose program cannot be resolved stays in the slide and
// draws nothing: frame after frame shows the picture.
TEST_F(EffectFrames, EffectWithoutItsProgramDrawsNothingAndTheSlidePlays) {
    Open(64, 16);
    SceneDocument document;
    const FileLinkKey picture = AddPicture(
        document, u"ramp.png", MakeImage(64, 16, [](auto x, auto) { return RampTexel(x); }));
    auto slide = AddSlide(document, picture, 0, 10, 0);
    auto& drift = AddEffect<DS_MoveFX>(*slide, AddSolidBrush(document, 255));
    drift.amplitude.Set(1250, nullptr);
    drift.fullScreenPass.Set(1, nullptr);
    drift.effectFile.Set(FileLinkKey{u"missing.fx", 1}, nullptr);
    Play(std::move(document));

    EXPECT_EQ(playback_->root().slides[0]->runtimeObjects.size(), 1u);
    for (const double time : {0.0, 0.5, 1.0}) {
        const gfx::Image image = Frame(time);
        for (std::uint32_t x = 4; x < 64; x += 12) {
            EXPECT_TRUE(Near(image, x, 8, RampAt(static_cast<float>(x)), 1)) << time;
        }
    }
}

}  // namespace
}  // namespace lumivane
