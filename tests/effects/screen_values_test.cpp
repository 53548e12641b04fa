// What the wave, light, water, central and pattern effects compute on the
// CPU: the derived direction vectors that follow their angles, the values of
// a frame at a chosen phase, the guards against division by zero, and
// phases that keep their precision over a week of play.

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "effects/central_fx.h"
#include "params/noise_value.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"

namespace lumivane {
namespace {

constexpr double kPiDouble = std::numbers::pi;
// A week of play at a rate of 1.
constexpr double kWeek = 7 * 24 * 3600.0;

// The phase held by a rate of 0: Advance computes at phase t.
template <class Fx>
void AdvanceAt(Fx& fx, double t) {
    fx.speed.SetScale(0.0f, 0.0f);
    fx.speed.phase = t;
    fx.Advance(0);
}

void ExpectXY(Vector4 v, float x, float y) {
    EXPECT_NEAR(v.x, x, 1e-6f);
    EXPECT_NEAR(v.y, y, 1e-6f);
}

// The vectors follow every change of the angle and of the parallel flag,
// in copies too.
TEST(WaveVectors, FollowTheirAnglesAfterEveryChange) {
    DS_WavesFX waves;
    ExpectXY(waves.waveDirection, 1, 0);  // "direction" = (-1, 0)
    ExpectXY(waves.waveNormal, 0, 1);
    waves.parallelWaves.Set(1, nullptr);
    ExpectXY(waves.waveNormal, -1, 0);
    waves.angle.Set(90, nullptr);
    ExpectXY(waves.waveDirection, 0, -1);
    ExpectXY(waves.waveNormal, 0, 1);

    DS_WavesFX copy(waves);
    copy.parallelWaves.Set(0, nullptr);
    ExpectXY(copy.waveNormal, 1, 0);
    ExpectXY(waves.waveNormal, 0, 1);  // the original keeps its own

    DS_WaterFX water;
    EXPECT_NEAR(water.flowDirection.x, std::cos(40 * kPiDouble / 180), 1e-6);
    water.angle.Set(90, nullptr);
    EXPECT_NEAR(water.flowDirection.x, 0, 1e-6);
    EXPECT_NEAR(water.flowDirection.y, 1, 1e-6);  // "Direction1" = (0, -0.5 / f)
    DS_WaterFX waterCopy(water);
    waterCopy.angle.Set(180, nullptr);
    EXPECT_NEAR(waterCopy.flowDirection.x, -1, 1e-6);
    EXPECT_NEAR(water.flowDirection.y, 1, 1e-6);
}

TEST(LightBrightness, PulseBlinkAndFlicker) {
    const struct {
        const char* name;
        std::int32_t mode;
        double t;
        float expected;
    } cases[] = {
        {"pulse at 0: half", 0, 0, 0.5f},
        {"pulse at its peak", 0, kPiDouble / 0.4, 1.0f},
        {"blink at 0: exactly half is off", 1, 0, 0.0f},
        {"blink past its middle", 1, 1, 1.0f},
        {"flicker at 0: two octaves of R(0)", 2, 0, (1.5f * NoiseLattice(0) + 1) / 2},
        {"flicker, modes above 2 alike", 7, 7.5, (NoiseOctaves(75, 75, 0.5f, 2) + 1) / 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DS_LightFX light;
        light.mode.Set(c.mode, nullptr);
        AdvanceAt(light, c.t);
        EXPECT_NEAR(light.Brightness(), c.expected, 1e-5f);
    }
}

// "P2".y = (sqrt g + g) / (g - 1) with g = 2 / e - 1; e is kept inside
// (0, 1), where the formula is finite.
TEST(WaterCurve, SurfaceCurveIsKeptWhereTheCurveIsFinite) {
    const struct {
        std::uint32_t stored;
        float e;
    } cases[] = {{20, 0.002f}, {0, 0.0001f}, {10000, 0.9999f}, {30000, 0.9999f}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        DS_WaterFX water;
        water.surfaceCurve.Set(c.stored, nullptr);
        const double g = 2.0 / c.e - 1;
        EXPECT_NEAR(water.CurveP1().x, c.e - 1, 1e-6f);
        EXPECT_FLOAT_EQ(water.CurveP2().y, static_cast<float>((std::sqrt(g) + g) / (g - 1)));
        EXPECT_TRUE(std::isfinite(water.CurveP2().y));
    }
    DS_WaterFX water;
    EXPECT_NEAR(water.CurveP2().y, 1.0327f, 1e-4f);
}

// The bump turns by 4.5 t with radius bumpStrength; a week on, the turn is
// the same to float precision.
TEST(WaterAdvance, BumpTransformTurnsWithThePhase) {
    for (const double t : {0.0, 0.25, 0.25 + 2 * kPiDouble / 4.5 * 100000}) {
        SCOPED_TRACE(t);
        DS_WaterFX water;
        AdvanceAt(water, t);
        const double b = 4.5 * 0.25 * (t > 0 ? 1 : 0);
        const float r = 0.02f;
        EXPECT_NEAR(water.bumpTransform.x, r * std::cos(b), 1e-6);
        EXPECT_NEAR(water.bumpTransform.y, -r * std::sin(b), 1e-6);
        EXPECT_NEAR(water.bumpTransform.z, r * std::sin(b), 1e-6);
        EXPECT_NEAR(water.bumpTransform.w, r * std::cos(b), 1e-6);
    }
}

TEST(ExpandAdvance, TriangleAndSineMotionBetweenTheReaches) {
    const struct {
        const char* name;
        std::int32_t sine;
        std::uint32_t reachIn;
        double t;
        float expansion;
    } cases[] = {
        {"triangle at 0: -1, so -reachIn = 0", 0, 0, 0, 0.0f},
        {"triangle at pi: 1, the full reach out", 0, 0, kPiDouble, 0.25f},
        {"triangle at pi / 2: half way", 0, 20, kPiDouble / 2, 0.075f},
        {"triangle at 3 pi: 1, whole turns later", 0, 20, 3 * kPiDouble, 0.25f},
        {"sine at 3 pi / 2: the full reach in", 1, 20, 3 * kPiDouble / 2, -0.1f},
        {"sine a week on", 1, 20, 3 * kPiDouble / 2 + 2 * kPiDouble * 100000, -0.1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DS_ExpandFX expand;
        expand.sineMotion.Set(c.sine, nullptr);
        expand.reachIn.Set(c.reachIn, nullptr);
        AdvanceAt(expand, c.t);
        EXPECT_NEAR(expand.expansion, c.expansion, 1e-5f);
    }
}

// coord_transf of the squeezed turn about a tilted axis.
TEST(RotationTransform, TurnSqueezedAlongItsAxis) {
    const struct {
        const char* name;
        std::uint32_t squeeze;
        std::uint32_t axisAngle;
        std::int32_t reverse;
        double t;
        Vector4 expected;
    } cases[] = {
        {"plain turn (squeeze 1)", 1000, 0, 0, 0.5,
         {std::cos(0.5f), std::sin(0.5f), -std::sin(0.5f), std::cos(0.5f)}},
        {"squeeze 0 turns round", 0, 0, 0, 0.5,
         {std::cos(0.5f), std::sin(0.5f), -std::sin(0.5f), std::cos(0.5f)}},
        {"reversed", 1000, 0, 1, 0.5,
         {std::cos(0.5f), -std::sin(0.5f), std::sin(0.5f), std::cos(0.5f)}},
        {"squeeze 0.5 by a quarter turn", 500, 0, 0, kPiDouble / 2, {0, 0.5f, -2, 0}},
        {"squeeze 0.5 about an axis at 90 degrees", 500, 90, 0, kPiDouble / 2, {0, 2, -0.5f, 0}},
        {"a week on, the same turn", 1000, 0, 0, 0.5 + 2 * kPiDouble * 100000,
         {std::cos(0.5f), std::sin(0.5f), -std::sin(0.5f), std::cos(0.5f)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DS_RotationFX rotation;
        rotation.squeeze.Set(c.squeeze, nullptr);
        rotation.axisAngle.Set(c.axisAngle, nullptr);
        rotation.reverse.Set(c.reverse, nullptr);
        AdvanceAt(rotation, c.t);
        const Vector4 m = rotation.CoordTransform();
        EXPECT_NEAR(m.x, c.expected.x, 1e-5f);
        EXPECT_NEAR(m.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(m.z, c.expected.z, 1e-5f);
        EXPECT_NEAR(m.w, c.expected.w, 1e-5f);
    }
}

TEST(BendAdvance, AngleSwingsBetweenItsSides) {
    DS_BendFX bend;
    bend.bendOut.Set(100, nullptr);
    bend.bendIn.Set(100, nullptr);
    AdvanceAt(bend, 1.0);
    EXPECT_NEAR(bend.bendAngle, 0.2f * std::sin(1.0f), 1e-6f) << "a = b: a sin t";
    bend.noisy.Set(1, nullptr);
    AdvanceAt(bend, 1.5);
    const float e = 0.2f * std::sin(1.5f);
    EXPECT_NEAR(bend.bendAngle, e + e * std::sin(NoiseOctaves(75, 75, 0.5f, 3)), 1e-6f);
}

// sx = Wt / (iw s), sy = Ht / (ih s), negated by the flips, turned by the
// pattern angle.
TEST(PatternTransform, TilesAtTheirPixelSize) {
    const struct {
        const char* name;
        std::uint32_t tileScale;
        std::int32_t flipH, flipV;
        std::uint32_t angle;
        Vector4 expected;
    } cases[] = {
        {"256 x 128 on 1024 x 768", 100, 0, 0, 0, {4, 0, 0, 6}},
        {"mirrored across", 100, 1, 0, 0, {-4, 0, 0, 6}},
        {"mirrored down, half size", 50, 0, 1, 0, {8, 0, 0, -12}},
        {"a quarter turn", 100, 0, 0, 90, {0, 4, -6, 0}},
        {"tile scale 0 counts as 0.01", 0, 0, 0, 0, {400, 0, 0, 600}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DS_PatternBrush pattern;
        pattern.imageWidth = 256;
        pattern.imageHeight = 128;
        pattern.tileScale.Set(c.tileScale, nullptr);
        pattern.flipHorizontal.Set(c.flipH, nullptr);
        pattern.flipVertical.Set(c.flipV, nullptr);
        pattern.patternAngle.Set(c.angle, nullptr);
        const Vector4 m = pattern.CoordTransform(1024, 768);
        EXPECT_NEAR(m.x, c.expected.x, 1e-4f);
        EXPECT_NEAR(m.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(m.z, c.expected.z, 1e-4f);
        EXPECT_NEAR(m.w, c.expected.w, 1e-4f);
    }
}

// Three frames of 0.5 each at rate 1 show 0, 1, 2, 0 ..., changing on the
// first frame after each 0.5 has passed, also a week into the run (steps
// of at most 0.2 s, the longest a frame counts).
TEST(PatternFrames, SequenceLoopsAfterEachDuration) {
    for (const double start : {0.0, kWeek}) {
        SCOPED_TRACE(start);
        DS_PatternBrush pattern;
        pattern.frameDurations = {0.5f, 0.5f, 0.5f};
        pattern.speed.Set(50, nullptr);  // rate 1
        pattern.speed.phase = start;
        pattern.frameStart = start;
        const struct {
            double step;
            std::uint32_t frame;
        } steps[] = {{0.2, 0}, {0.2, 0},  {0.15, 1}, {0.2, 1}, {0.2, 1},
                     {0.15, 2}, {0.2, 2}, {0.2, 2},  {0.2, 0}};
        double time = 0;
        pattern.Advance(time);
        for (const auto& s : steps) {
            time += s.step;
            pattern.Advance(time);
            EXPECT_EQ(pattern.currentFrame, s.frame) << "at " << time;
        }
    }
}

TEST(BackgroundCopyOffset, DisplacementInPictureUnitsAndMirrorShifts) {
    DS_BackgroundCopy copy;
    copy.region.extraA.Set(192, nullptr);
    Vector2 offset = copy.Offset(1920, 1080);
    EXPECT_NEAR(offset.x, 0.1f, 1e-6f);
    EXPECT_EQ(offset.y, 0.0f);
    copy.region.extraB.Set(-54, nullptr);
    copy.shiftY.Set(1, nullptr);
    offset = copy.Offset(1920, 1080);
    EXPECT_NEAR(offset.y, 0.95f, 1e-6f);
    offset = copy.Offset(0, 0);  // a picture side of 0 counts as 1
    EXPECT_EQ(offset.x, 192.0f);
    EXPECT_EQ(offset.y, -53.0f);
}

}  // namespace
}  // namespace lumivane
