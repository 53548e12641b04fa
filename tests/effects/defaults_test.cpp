/*
 * Checks the defaults of freshly constructed effect items: each scaled parameter's stored integer
 * and the float it yields, the scale and offset factors that a zero default hides, the resource
 * links, colours and angle-derived vectors, and the random mask identity each item gets. Each test
 * walks a table of rows in a loop, and SCOPED_TRACE tags every failure with the row's label so the
 * broken parameter is named.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "effect_bytes.h"

namespace lumivane::testing {
namespace {

// A scaled parameter's default: stored value, and the result its factor and offset give.
struct ScaledDefault {
    std::string label;
    // Points into one of the test's local effects, so a row is valid only while those locals live.
    const UINTSclaleTo<float>* param;
    std::uint32_t value;
    float result;
};

TEST(EffectsDefaults, ScaledParametersStartAtTheirDocumentedValues) {
    const DS_FireFX fire;
    const DS_MoveFX drift;
    const DS_WaterfallFX stream;
    const DS_WavesFX waves;
    const DS_LightFX light;
    const DS_UnderwaterFX underwater;
    const DS_WaterFX water;
    const DS_ExpandFX expand;
    const DS_RadialWaveFX radial;
    const DS_RotationFX rotation;
    const DS_BendFX bend;
    const DS_PatternBrush pattern;
    const DS_BackgroundCopy copy;
    // The effects are constructed once and shared by both tables. For example, stream waveAlpha
    // stores 0 and yields 1.0, which the second table explains as scale -0.01 and offset 1.
    const std::vector<ScaledDefault> cases = {
        {"fire speed", &fire.speed, 50, 1.0f},
        {"fire scale", &fire.scale, 50, 1.0f},
        {"fire density", &fire.density, 100, 0.0f},
        {"fire brightness", &fire.brightness, 15, 0.3f},
        {"fire patternScale", &fire.patternScale, 100, 1.0f},
        {"drift speed", &drift.speed, 50, 1.0f},
        {"drift amplitude", &drift.amplitude, 50, 0.01f},
        {"drift amplitude2", &drift.amplitude2, 0, 0.0f},
        {"stream speed", &stream.speed, 0, 0.0f},
        {"stream waveAlpha", &stream.waveAlpha, 0, 1.0f},
        {"stream threshold", &stream.threshold, 0, 1.0f},
        {"waves speed", &waves.speed, 25, 25.0f},
        {"waves amplitude", &waves.amplitude, 50, 0.0125f},
        {"waves frequency", &waves.frequency, 50, 0.026f},
        {"light speed", &light.speed, 40, 40.0f},
        {"light intensity", &light.intensity, 40, 0.4f},
        {"underwater speed", &underwater.speed, 25, 25.0f},
        {"underwater amplitude", &underwater.amplitude, 50, 0.00625f},
        {"underwater frequency", &underwater.frequency, 50, 0.101f},
        {"water speed", &water.speed, 50, 1.0f},
        {"water scale", &water.scale, 30, 0.6f},
        {"water surfaceCurve", &water.surfaceCurve, 20, 0.002f},
        {"water bumpStrength", &water.bumpStrength, 20, 0.02f},
        {"water flowStep", &water.flowStep, 20, 0.005f},
        {"water flowScale", &water.flowScale, 20, 0.011f},
        {"water shadows", &water.shadows, 0, 0.0f},
        {"expand speed", &expand.speed, 50, 1.0f},
        {"expand reachOut", &expand.reachOut, 50, 0.25f},
        {"radial speed", &radial.speed, 50, 50.0f},
        {"radial amplitude", &radial.amplitude, 50, 0.0125f},
        {"radial wavelength", &radial.wavelength, 50, 0.006f},
        {"radial ringAspect", &radial.ringAspect, 50, 75.0f},
        {"rotation speed", &rotation.speed, 0, 0.0f},
        {"bend speed", &bend.speed, 0, 0.0f},
        {"pattern speed", &pattern.speed, 50, 1.0f},
        {"pattern tileScale", &pattern.tileScale, 100, 1.0f},
        {"copy speed", &copy.speed, 0, 0.0f},
    };
    // The tolerance grows with the expected magnitude: 1e-6 near zero, and 1e-6 x 26 = 2.6e-5 for
    // the 25.0 of waves speed.
    for (const ScaledDefault& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.param->value, c.value);
        // Factors are single precision: 100 x 0.01 - 1 is a few 1e-8 off zero.
        EXPECT_NEAR(c.param->result, c.result, 1e-6f * (1.0f + std::fabs(c.result)));
    }

    // Factors that a stored value of 0 does not show.
    struct Factor {
        std::string label;
        const UINTSclaleTo<float>* param;
        float scale;
        float offset;
    };
    // With a stored 0, the result equals the offset whatever the scale, so rotation speed's 0.005
    // can only be checked here; the table also covers parameters the first table leaves out, such
    // as stream amplitude.
    const std::vector<Factor> factors = {
        {"stream speed", &stream.speed, 0.02f, 0.0f},
        {"stream amplitude", &stream.amplitude, 0.004f, 0.0f},
        {"stream waveAlpha", &stream.waveAlpha, -0.01f, 1.0f},
        {"stream noiseAmplitude", &stream.noiseAmplitude, 0.0001f, 0.0f},
        {"stream threshold", &stream.threshold, -0.001f, 1.0f},
        {"drift amplitude2", &drift.amplitude2, 0.0002f, 0.0f},
        {"water lightHeight", &water.lightHeight, 0.1f, 0.0f},
        {"expand reachIn", &expand.reachIn, 0.005f, 0.0f},
        {"rotation speed", &rotation.speed, 0.005f, 0.0f},
        {"rotation squeeze", &rotation.squeeze, 0.001f, 0.0f},
        {"bend speed", &bend.speed, 0.02f, 0.0f},
        {"bend bendOut", &bend.bendOut, 0.002f, 0.0f},
        {"bend bendIn", &bend.bendIn, 0.002f, 0.0f},
        {"bend bendAmount", &bend.bendAmount, 0.02f, 0.0f},
        {"pattern offsetX", &pattern.offsetX, -0.01f, 0.0f},
        {"pattern offsetY", &pattern.offsetY, 0.01f, 0.0f},
        {"copy speed", &copy.speed, 1.0f, 0.0f},
    };
    // EXPECT_FLOAT_EQ allows a difference of a few units in the last place, so the literals must
    // match the stored factors closely, not just approximately.
    for (const Factor& f : factors) {
        SCOPED_TRACE(f.label);
        EXPECT_FLOAT_EQ(f.param->scale, f.scale);
        EXPECT_FLOAT_EQ(f.param->offset, f.offset);
    }
}

TEST(EffectsDefaults, EffectLinksAndImages) {
    struct Link {
        std::string label;
        // Holds a copy of the key, so the temporary items built in the table may be destroyed
        // right after the table is built.
        FileLinkKey key;
        std::int64_t id;  // 0: no link
    };
    const std::vector<Link> links = {
        {"fire effect", DS_FireFX().effectFile.value, 92},
        {"fire pattern", DS_FireFX().pattern.value, 93},
        {"fire noise", DS_FireFX().noise.value, 8},
        {"drift effect", DS_MoveFX().effectFile.value, 91},
        {"stream effect", DS_WaterfallFX().effectFile.value, 0},
        {"stream noise map", DS_WaterfallFX().noiseMap.value, 0},
        {"waves effect", DS_WavesFX().effectFile.value, 77},
        {"light effect", DS_LightFX().effectFile.value, 76},
        {"underwater effect", DS_UnderwaterFX().effectFile.value, 88},
        {"water effect", DS_WaterFX().effectFile.value, 90},
        {"water bump map", DS_WaterFX().bumpMap.value, 89},
        {"expand effect", DS_ExpandFX().effectFile.value, 102},
        {"radial effect", DS_RadialWaveFX().effectFile.value, 103},
        {"rotation effect", DS_RotationFX().effectFile.value, 0},
        {"bend effect", DS_BendFX().effectFile.value, 0},
        {"pattern effect", DS_PatternBrushC().effectFile.value, 78},
        {"pattern image", DS_PatternBrush().patternImage.value, 0},
        {"copy effect", DS_BackgroundCopy().effectFile.value, 75},
    };
    for (const Link& l : links) {
        SCOPED_TRACE(l.label);
        // A row with id 0 expects a key equal to a default-constructed FileLinkKey; any other id
        // expects the shared module's path paired with that number.
        if (l.id == 0) {
            EXPECT_EQ(l.key, FileLinkKey{});
        } else {
            EXPECT_EQ(l.key, (FileLinkKey{u"common_res.dll", l.id}));
        }
    }
}

// Checks plain stored values and the vectors derived from them at construction.
TEST(EffectsDefaults, ValuesAndDerivedVectors) {
    const DS_FireFX fire;
    // Colours are packed integers; 0x0000FFFF and 0x000000FF differ only in the second byte from
    // the bottom.
    EXPECT_EQ(fire.color1.value, 0x0000FFFFu);
    EXPECT_EQ(fire.color2.value, 0x000000FFu);
    EXPECT_EQ(fire.fullScreenPass.value, 0);
    EXPECT_EQ(fire.maskFlag, 1);
    EXPECT_TRUE(fire.maskName.empty());

    const DS_WaterFX water;
    EXPECT_EQ(water.angle.value, 40u);
    EXPECT_EQ(water.waterColor.value, 0x00FFFFFFu);
    // The default angle of 40 degrees in radians; the flow direction should be the unit vector
    // (cos a, sin a), roughly (0.766, 0.643).
    const float a = 40.0f * 3.14159265f / 180.0f;
    EXPECT_NEAR(water.flowDirection.x, std::cos(a), 1e-6f);
    EXPECT_NEAR(water.flowDirection.y, std::sin(a), 1e-6f);

    const DS_WavesFX waves;
    // The default direction is the x axis, as a four-component vector with zero z and w.
    EXPECT_EQ(waves.waveDirection, (Vector4{1, 0, 0, 0}));
    EXPECT_NEAR(waves.waveNormal.y, 1.0f, 1e-6f);

    EXPECT_EQ(DS_MoveFX().direction, (Vector4{1, 0, 0, 0}));
}

// Each item gets its own mask identity, a random (version 4) GUID.
TEST(EffectsDefaults, EveryNewItemHasAFreshMaskId) {
    // Two items of the same class and one of another class, so a shared or repeated identity in
    // either case would fail.
    const DS_FireFX a;
    const DS_FireFX b;
    const DS_BendFX c;
    EXPECT_NE(a.maskId, b.maskId);
    EXPECT_NE(a.maskId, c.maskId);
    // Also rules out an identity left at the all-zero default.
    EXPECT_NE(a.maskId, Guid{});
    // In the braced 38-character form that kMaskId shows, index 15 is the first digit of the third
    // group, the GUID's version digit.
    EXPECT_EQ(a.maskId.ToString()[15], u'4');
}

}  // namespace
}  // namespace lumivane::testing
