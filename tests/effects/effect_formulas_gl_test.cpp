// The shared module's effect programs in a playing slide on the headless
// OpenGL device: one row per effect and mode, pixels against the program's
// formula at a chosen phase. The picture is a grid ramp (red grows with x,
// green with y, blue constant) drawn 1:1, so a displacement shows as a
// change of red and green; the mask is constant, m = 128 / 255.
//
// "Main" lays E over the picture with alpha m; "MainFX" (a chained pass)
// writes mix(B, E, m) itself. Both read the picture at screen pixel (x, y)
// at texture coordinate (x, y) / 64; a chained pass reads the off-screen
// copy, which lies half a pixel further right and down.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <sstream>
#include <string>
#include <functional>
#include <vector>

#include "effect_pixels.h"
#include "effect_scene.h"
#include "effects/central_fx.h"
#include "params/noise_value.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"
#include "platform/system/resource_module.h"
#include "slideshow/playback_gl_fixture.h"

namespace lumivane {
namespace {

using test::AddEffect;
using test::Mix;
using test::Near;
using test::Rgb;

constexpr std::uint32_t kSide = 64;
constexpr float kMask = 128 / 255.0f;

// Picture texel (x, y): red 4x, green 4y, blue 128.
std::uint32_t GridTexel(std::uint32_t x, std::uint32_t y) {
    return 0xFF000080 | (4 * x) << 16 | (4 * y) << 8;
}

// A picture read at texture coordinate (u, v), between texel centres.
using Picture = std::function<Rgb(float u, float v)>;

Rgb GridAt(float u, float v) {
    return {4 * (kSide * u - 0.5f) / 255, 4 * (kSide * v - 0.5f) / 255, 128 / 255.0f};
}

// The off-screen copy that a chained pass reads.
Rgb OffscreenGridAt(float u, float v) {
    return GridAt(u - 0.5f / kSide, v - 0.5f / kSide);
}

struct Vec {
    float x, y;
};

// The effect's colour E at (u, v), reading the picture through `B`.
using EffectColour = std::function<Rgb(const Picture& B, float u, float v)>;

struct FormulaCase {
    const char* name;
    std::int32_t fullScreenPass;
    double time;  // the frame drawn after one at 0 (0: only that one)
    std::function<void(SceneDocument&, DS_SlideContainer&, const Guid& mask)> add;
    EffectColour effect;
};

template <class Fx>
Fx& Add(DS_SlideContainer& slide, const Guid& mask, std::int32_t pass = 0) {
    Fx& fx = AddEffect<Fx>(slide, mask);
    fx.fullScreenPass.Set(pass, nullptr);
    return fx;
}

// Where a displacement by the mask's share m of `to` - (u, v) reads.
Rgb Displaced(const Picture& B, float u, float v, Vec to) {
    return B(u + (to.x - u) * kMask, v + (to.y - v) * kMask);
}

// (x, y) times the row-vector turn [[cos a, sin a], [-sin a, cos a]].
Vec Turned(Vec p, float a) {
    return {p.x * std::cos(a) - p.y * std::sin(a), p.x * std::sin(a) + p.y * std::cos(a)};
}

// A 4 x 2 pattern of opaque colours; texel (i, j) is FormulaPatternTexel(i, j).
std::uint32_t FormulaPatternTexel(std::uint32_t i, std::uint32_t j) {
    return 0xFF000000 | (40 + 60 * i) << 16 | (200 - 150 * j) << 8 | (30 * i + 90 * j);
}

// The pattern tiled 8 times across and 16 times down (a 4 x 2 image at
// tile scale 2 on a 64-pixel picture: a texel is 2 x 2 pixels), read at
// texel centres only (odd pixels).
Rgb PatternAt(float u, float v, bool flipped) {
    float tu = kSide * u / 8;
    if (flipped) {
        tu = -tu;
    }
    const float tv = kSide * v / 4;
    const auto i = static_cast<std::uint32_t>(std::floor(4 * (tu - std::floor(tu))));
    const auto j = static_cast<std::uint32_t>(std::floor(2 * (tv - std::floor(tv))));
    return test::Channels(FormulaPatternTexel(i, j));
}

FileLinkKey AddPattern(SceneDocument& document) {
    return test::AddPicture(document, u"pattern.png", test::MakeImage(4, 2, FormulaPatternTexel));
}

const std::vector<FormulaCase>& Cases() {
    static const std::vector<FormulaCase> cases = {
        {"background copy 8 pixels right and 4 up", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& copy = Add<DS_BackgroundCopy>(slide, mask);
             copy.region.extraA.Set(8, nullptr);
             copy.region.extraB.Set(-4, nullptr);
         },
         [](const Picture& B, float u, float v) { return B(u + 8.0f / kSide, v - 4.0f / kSide); }},
        {"background copy mirrored by shiftX, chained", 1, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& copy = Add<DS_BackgroundCopy>(slide, mask, 1);
             copy.region.extraA.Set(8, nullptr);
             copy.shiftX.Set(1, nullptr);
         },
         // u + 1.125 mirrored at the right edge.
         [](const Picture& B, float u, float v) { return B(0.875f - u, v); }},
        {"light, smooth pulse at phase 0: half the intensity", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             Add<DS_LightFX>(slide, mask);
         },
         [](const Picture& B, float u, float v) {
             const Rgb b = B(u, v);
             return Mix(b, Rgb{1, 1, 1}, 0.2f);
         }},
        {"light, blink at phase 0: off", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             Add<DS_LightFX>(slide, mask).mode.Set(1, nullptr);
         },
         [](const Picture& B, float u, float v) { return B(u, v); }},
        {"light, flicker at phase 0, chained", 1, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& light = Add<DS_LightFX>(slide, mask, 1);
             light.mode.Set(2, nullptr);
             light.intensity.Set(100, nullptr);
         },
         [](const Picture& B, float u, float v) {
             // Two octaves of the noise at 0: R(0) + R(0) / 2.
             const float b = (1.5f * NoiseLattice(0) + 1) / 2;
             return Mix(B(u, v), Rgb{1, 1, 1}, b);
         }},
        {"waves across x moving the picture along y", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             Add<DS_WavesFX>(slide, mask).amplitude.Set(200, nullptr);
         },
         // direction (-1, 0), normal (0, 1), frequency 1 / 0.026, amplitude 0.05.
         [](const Picture& B, float u, float v) {
             const float w = std::sin(-u / 0.026f);
             return B(u, v + 0.05f * w * kMask);
         }},
        {"parallel waves at 90 degrees moving the picture along y", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& waves = Add<DS_WavesFX>(slide, mask);
             waves.amplitude.Set(200, nullptr);
             waves.angle.Set(90, nullptr);
             waves.parallelWaves.Set(1, nullptr);
         },
         // direction (0, 1), normal (0, 1).
         [](const Picture& B, float u, float v) {
             const float w = std::sin(v / 0.026f);
             return B(u, v + 0.05f * w * kMask);
         }},
        {"underwater wobble", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             Add<DS_UnderwaterFX>(slide, mask).amplitude.Set(400, nullptr);
         },
         // frequency 1 / 0.101 both ways on a square picture, amplitude 0.05.
         [](const Picture& B, float u, float v) {
             const float d = 1 / 0.101f;
             return B(u + 0.05f * std::sin(d * v) * kMask, v + 0.05f * std::cos(d * u) * kMask);
         }},
        {"water over a flat bump map: tinted, shaded and glinting", 0, 0,
         [](SceneDocument& document, DS_SlideContainer& slide, const Guid& mask) {
             auto& water = Add<DS_WaterFX>(slide, mask);
             water.bumpMap.Set(test::AddPicture(document, u"flat.png",
                                                test::MakeImage(4, 4,
                                                                [](auto, auto) {
                                                                    return 0xFF808080u;
                                                                })),
                               nullptr);
             water.waterColor.Set(0x00FFC080, nullptr);
             water.shadows.Set(50, nullptr);
             water.lightHeight.Set(20, nullptr);
         },
         // Slope n = 2 (128 / 255) - 1 both ways; Vhalf = (1, 2, 2) / 3; the
         // swell moves the picture by at most 0.0025 (under a fifth of a pixel).
         [](const Picture& B, float u, float v) {
             const float n = 2 * 128 / 255.0f - 1;
             const float k = (n + 2 * n + 2) / 3 / std::sqrt(2 * n * n + 1);
             const float h = (std::sqrt(999.0f) + 999) / 998;
             const float glint = (h - 1) * k / (h - k);
             const float shade = 1 - 0.5f * (1 - k);
             const Rgb b = B(u, v);
             return Rgb{b.r * (0x80 / 255.0f) * shade + glint,
                        b.g * (0xC0 / 255.0f) * shade + glint, b.b * shade + glint};
         }},
        {"expansion, sine motion at phase 0: magnified by 1 / (1 - 0.125)", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& expand = Add<DS_ExpandFX>(slide, mask);
             expand.center.Set({32, 32, 0}, nullptr);
             expand.sineMotion.Set(1, nullptr);
         },
         [](const Picture& B, float u, float v) {
             return Displaced(B, u, v, {0.5f + (u - 0.5f) * 0.875f, 0.5f + (v - 0.5f) * 0.875f});
         }},
        {"expansion, triangle motion at phase 0: shrunk by reachIn 0.1", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& expand = Add<DS_ExpandFX>(slide, mask);
             expand.center.Set({16, 32, 0}, nullptr);
             expand.reachIn.Set(20, nullptr);
         },
         [](const Picture& B, float u, float v) {
             return Displaced(B, u, v, {0.25f + (u - 0.25f) * 1.1f, 0.5f + (v - 0.5f) * 1.1f});
         }},
        {"radial wave rings around the centre", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& radial = Add<DS_RadialWaveFX>(slide, mask);
             radial.center.Set({32, 32, 0}, nullptr);
             radial.amplitude.Set(200, nullptr);
             radial.wavelength.Set(990, nullptr);
         },
         // frequency 1 / 0.1, amplitude 0.05, round rings on a square picture.
         [](const Picture& B, float u, float v) {
             const Vec d{u - 0.5f, v - 0.5f};
             const float r = std::hypot(d.x, d.y);
             const float w = 0.05f * std::sin(10 * r) * kMask;
             return B(u + d.x / r * w, v + d.y / r * w);
         }},
        {"rotation by 1 radian after 0.2 s at rate 5 (squeeze 0 turns round)", 0, 0.2,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& rotation = Add<DS_RotationFX>(slide, mask);
             rotation.center.Set({32, 32, 0}, nullptr);
             rotation.speed.Set(1000, nullptr);
         },
         // Row vectors: (x, y) times [[cos, sin], [-sin, cos]].
         [](const Picture& B, float u, float v) {
             const Vec p = Turned({u - 0.5f, v - 0.5f}, 1.0f);
             return Displaced(B, u, v, {0.5f + p.x, 0.5f + p.y});
         }},
        {"bend over its own quad, 0.25 radians at the centre", 0, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& bend = Add<DS_BendFX>(slide, mask);
             test::PlaceQuad(bend, 0, 0, 64, 64);
             bend.center.Set({32, 32, 0}, nullptr);
             bend.bendOut.Set(250, nullptr);
             bend.bendAmount.Set(50, nullptr);
         },
         // Angle (a - b) / 2 at phase 0, growing by Bend 1 per picture height.
         [](const Picture& B, float u, float v) {
             const Vec p{u - 0.5f, v - 0.5f};
             const Vec q = Turned(p, 0.25f * (1 + std::hypot(p.x, p.y)));
             return Displaced(B, u, v, {0.5f + q.x, 0.5f + q.y});
         }},
        {"bend, chained over the picture", 1, 0,
         [](SceneDocument&, DS_SlideContainer& slide, const Guid& mask) {
             auto& bend = Add<DS_BendFX>(slide, mask, 1);
             bend.center.Set({32, 32, 0}, nullptr);
             bend.bendOut.Set(250, nullptr);
         },
         [](const Picture& B, float u, float v) {
             const Vec q = Turned({u - 0.5f, v - 0.5f}, 0.25f);
             return Displaced(B, u, v, {0.5f + q.x, 0.5f + q.y});
         }},
        {"pattern tiled at twice its pixel size", 0, 0,
         [](SceneDocument& document, DS_SlideContainer& slide, const Guid& mask) {
             auto& pattern = Add<DS_PatternBrush>(slide, mask);
             pattern.patternImage.Set(AddPattern(document), nullptr);
             pattern.tileScale.Set(200, nullptr);
         },
         [](const Picture&, float u, float v) { return PatternAt(u, v, false); }},
        {"pattern mirrored across, chained", 1, 0,
         [](SceneDocument& document, DS_SlideContainer& slide, const Guid& mask) {
             auto& pattern = Add<DS_PatternBrushC>(slide, mask, 1);
             pattern.patternImage.Set(AddPattern(document), nullptr);
             pattern.tileScale.Set(200, nullptr);
             pattern.flipHorizontal.Set(1, nullptr);
         },
         [](const Picture&, float u, float v) { return PatternAt(u, v, true); }},
    };
    return cases;
}

using EffectFormulas = test::PlaybackGlFixture;

TEST_F(EffectFormulas, EachEffectDrawsItsFormulaInsideTheMask) {
    // Odd pixels (texel centres of the pattern), away from the picture's
    // edges.
    const std::uint32_t xs[] = {13, 21, 29, 37, 45};
    const std::uint32_t ys[] = {13, 21, 35, 43, 51};
    for (const FormulaCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        Open(kSide, kSide);
        SceneDocument document;
        const FileLinkKey picture =
            test::AddPicture(document, u"grid.png", test::MakeImage(kSide, kSide, GridTexel));
        auto slide = test::AddSlide(document, picture, 0, 10, 0);
        c.add(document, *slide, test::AddSolidBrush(document, 128));
        Play(std::move(document));
        Frame(0);
        const gfx::Image image = c.time > 0 ? Frame(c.time) : last_;

        const Picture B = c.fullScreenPass != 0 ? Picture(OffscreenGridAt) : Picture(GridAt);
        for (const std::uint32_t y : ys) {
            for (const std::uint32_t x : xs) {
                const float u = static_cast<float>(x) / kSide;
                const float v = static_cast<float>(y) / kSide;
                const Rgb expected = Mix(B(u, v), c.effect(B, u, v), kMask);
                EXPECT_TRUE(Near(image, x, y, expected, 3));
            }
        }
    }
}

// The shared module's program of an effect item (rotation and bend have no
// link by default and draw with ours).
std::string ProgramText(const DS_FX_Constructor& fx) {
    std::int64_t id = fx.effectFile.key().number;
    if (fx.effectFile.key().path.empty()) {
        id = dynamic_cast<const DS_RotationFX*>(&fx) != nullptr ? kRotationProgram : kBendProgram;
    }
    const ResourceModule* module = FindResourceModule(kSharedModuleName);
    const auto bytes = module->Find(ResourceType::Data, static_cast<std::uint32_t>(id));
    EXPECT_TRUE(bytes) << id;
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string();
}

// The program without its "masked" lines, embedded under a link of its own.
FileLinkKey AddUnmarkedProgram(SceneDocument& document, const std::string& program) {
    std::istringstream lines(program);
    std::string text;
    for (std::string line; std::getline(lines, line);) {
        if (line.find("masked ") == std::string::npos) {
            text += line + "\n";
        }
    }
    EXPECT_NE(text.size(), program.size()) << "the program marks a technique as masked";
    const FileLinkKey key{u"unmarked.fx", 1};
    ResourceEntry entry;
    entry.name = key.path;
    entry.data.assign(text.begin(), text.end());
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    document.resources.savedFiles.push_back(LinkedFiles{key, {entry}});
    return key;
}

// "Main" techniques are marked as masked, so they are drawn only over the
// mask's footprint (a disc left of the middle here): the frame is the same,
// pixel for pixel, as with the unmarked program drawn everywhere.
TEST_F(EffectFormulas, MaskedTechniquesDrawTheSameFrameAsUnmarkedOnes) {
    const auto disc = [](std::uint32_t x, std::uint32_t y) {
        const float d = std::hypot(static_cast<float>(x) - 24, static_cast<float>(y) - 28);
        const float alpha = std::clamp((14 - d) / 4, 0.0f, 1.0f);
        return static_cast<std::uint32_t>(std::lround(255 * alpha)) << 24;
    };
    for (const FormulaCase& c : Cases()) {
        if (c.fullScreenPass != 0) {
            continue;
        }
        SCOPED_TRACE(c.name);
        gfx::Image frames[2];
        for (const bool marked : {true, false}) {
            Open(kSide, kSide);
            SceneDocument document;
            const FileLinkKey picture =
                test::AddPicture(document, u"grid.png", test::MakeImage(kSide, kSide, GridTexel));
            auto slide = test::AddSlide(document, picture, 0, 10, 0);
            c.add(document, *slide, test::AddBrush(document, test::MakeImage(kSide, kSide, disc)));
            auto& fx = dynamic_cast<DS_FX_Constructor&>(*slide->objects.back());
            if (!marked) {
                fx.effectFile.Set(AddUnmarkedProgram(document, ProgramText(fx)), nullptr);
            }
            Play(std::move(document));
            Frame(0);
            frames[marked ? 0 : 1] = c.time > 0 ? Frame(c.time) : last_;
        }
        ASSERT_EQ(frames[0].pixels.size(), frames[1].pixels.size());
        std::size_t differing = 0;
        for (std::size_t i = 0; i < frames[0].pixels.size(); ++i) {
            differing += frames[0].pixels[i] != frames[1].pixels[i] ? 1 : 0;
        }
        EXPECT_EQ(differing, 0u);
    }
}

}  // namespace
}  // namespace lumivane
