// Derived values of the typed parameters: scaled integers, speed, direction
// and colour.

#include <gtest/gtest.h>

#include <cmath>
#include <type_traits>
#include <utility>
#include <vector>

#include "params/media_color.h"
#include "params/media_direction.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"

namespace lumivane {
namespace {

// Each row holds scale, offset, the raw unsigned input and the expected result. The result is kept
// as a double so the float and byte tests can share the row layout.
struct ScaledCase {
    float scale;
    float offset;
    std::uint32_t value;
    double expected;
};

// The result is value × scale + offset, recomputed on Set. The constructor's 7 is overwritten each
// time, and the 4e9 row shows the input is not reinterpreted as a signed int.
TEST(ParamsScaledInteger, FloatResultFollowsEveryChange) {
    const ScaledCase cases[] = {
        {0.01f, 0.0f, 120, 1.2},
        {0.01f, 0.0f, 0, 0.0},
        {1.0f, 0.0f, 4000000000u, 4e9},  // value taken as unsigned
        {0.5f, -3.0f, 2, -2.0},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(c.value);
        // A fresh parameter per case keeps state from carrying over, and SetScale comes before Set
        // so the expected result uses the new factors.
        UINTSclaleTo<float> p(7);
        p.SetScale(c.scale, c.offset);
        p.Set(c.value, nullptr);
        EXPECT_FLOAT_EQ(p.result, static_cast<float>(c.expected));
    }
}

// The float sum is truncated toward zero into a 32-bit int and only its low byte is kept. For
// example, 2 × 130 = 260 = 0x104 gives 4, and −1.5 becomes −1 = 0xFFFFFFFF, giving 255. NaN is
// expected to end like the out-of-range rows, with low byte 0.
TEST(ParamsScaledInteger, ByteResultIsTheLowByteOfTheTruncatedSum) {
    const ScaledCase cases[] = {
        {2.0f, 0.0f, 100, 200},
        {2.0f, 0.0f, 130, 4},          // 260 keeps its low 8 bits
        {1.0f, 0.9f, 99, 99},          // 99.9 truncates toward zero
        {1.0f, -1.5f, 0, 255},         // -1.5 -> -1 -> 0xFF
        {1.0f, -0.5f, 0, 0},           // -0.5 -> 0
        {1e10f, 0.0f, 1, 0},           // outside int32: 0x80000000
        {1.0f, 0.0f, 0xFFFFFFFFu, 0},  // 4294967295 is outside int32 too
        {NAN, 0.0f, 1, 0},
    };
    for (const ScaledCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.scale << " * " << c.value << " + " << c.offset);
        UINTSclaleTo<unsigned char> p(7);
        p.SetScale(c.scale, c.offset);
        p.Set(c.value, nullptr);
        EXPECT_EQ(p.result, static_cast<unsigned char>(c.expected));
    }
}

// The constructor computes the result straight away with scale 1 and offset 0.
TEST(ParamsScaledInteger, ConstructionComputesTheDefaultScaleResult) {
    UINTSclaleTo<unsigned char> byte(42);
    EXPECT_EQ(byte.scale, 1.0f);
    EXPECT_EQ(byte.offset, 0.0f);
    EXPECT_EQ(byte.result, 42);

    MediaFloat<unsigned int> mediaFloat(120);
    // MediaFloat<unsigned int> is a distinct type from UINTSclaleTo<float>, yet it yields the same
    // float result. SetScale alone recomputes it: 120 × 0.01 = 1.2, with no Set call.
    static_assert(!std::is_same_v<MediaFloat<unsigned int>, UINTSclaleTo<float>>);
    EXPECT_FLOAT_EQ(mediaFloat.result, 120.0f);
    mediaFloat.SetScale(0.01f, 0.0f);
    EXPECT_FLOAT_EQ(mediaFloat.result, 1.2f);
}

// Each Advance adds result × min(t − lastTime, 0.2) to phase when time moves forward and nothing
// when it moves back; lastTime always becomes t. Trace: 1.0 from 0 is capped to 0.2 s, giving 0.4.
// Then 0.1 s gives 0.2 (phase 0.6), the pause to 10 is capped at 0.4 (phase 1.0), 5 adds 0, and
// 0.05 s gives 0.1.
TEST(ParamsSpeed, AdvanceLimitsLongPausesAndRestartsWhenTimeGoesBack) {
    MediaSpeedParam speed(2);  // result 2 phase units per second
    struct Step {
        float t;
        float expectedStep;
        float expectedPhase;
    };
    const Step steps[] = {
        {1.0f, 0.4f, 0.4f},                        // first call: from time 0, at most 0.2 s
        {1.1f, 0.2f, 0.6f},  {10.0f, 0.4f, 1.0f},  // long pause: 0.2 s worth, not 8.9 s
        {5.0f, 0.0f, 1.0f},                        // backwards: nothing added
        {5.05f, 0.1f, 1.1f},                       // continues from the smaller time
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.t);
        speed.Advance(s.t);
        EXPECT_NEAR(speed.step, s.expectedStep, 1e-5);
        EXPECT_NEAR(speed.phase, s.expectedPhase, 1e-5);
        EXPECT_EQ(speed.lastTime, s.t);
    }
}

// A week into the scene, frames of a thirtieth of a second advance the phase
// by the same steps as in the first second.
TEST(ParamsSpeed, StepsAWeekInMatchTheFirstSecond) {
    // Frame times are built in double from a given start. Near 604800 s, single-precision values
    // lie 0.0625 apart, more than a 1/30 s frame, yet the test expects each step to match the
    // first second's within 1e-6.
    auto steps = [](double start) {
        MediaSpeedParam speed(2);
        speed.lastTime = start;
        std::vector<float> seen;
        for (int frame = 1; frame <= 30; ++frame) {
            speed.Advance(start + frame / 30.0);
            seen.push_back(speed.step);
        }
        return std::make_pair(seen, speed.phase);
    };
    const auto [first, firstPhase] = steps(0);
    const auto [later, laterPhase] = steps(7 * 24 * 3600.0);
    for (std::size_t i = 0; i < first.size(); ++i) {
        EXPECT_NEAR(later[i], first[i], 1e-6) << i;
    }
    EXPECT_NEAR(laterPhase, firstPhase, 1e-5);
}

// The axis is (cos, sin, 0, 0) and the normal is the axis turned a quarter turn, (−sin, cos, 0,
// 0). 450 degrees is expected to act as 90.
TEST(ParamsDirection, VectorsAreTheRotatedUnitAxes) {
    struct Case {
        std::uint32_t degrees;
        float c;
        float s;
    };
    const double root3 = std::sqrt(3.0);
    const Case cases[] = {
        {0, 1.0f, 0.0f},    {90, 0.0f, 1.0f},  {30, static_cast<float>(root3 / 2), 0.5f},
        {180, -1.0f, 0.0f}, {450, 0.0f, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.degrees);
        MediaDirection d(c.degrees);
        EXPECT_NEAR(d.axis.x, c.c, 1e-6);
        EXPECT_NEAR(d.axis.y, c.s, 1e-6);
        EXPECT_NEAR(d.normal.x, -c.s, 1e-6);
        EXPECT_NEAR(d.normal.y, c.c, 1e-6);
        EXPECT_EQ(d.axis.z, 0.0f);
        EXPECT_EQ(d.axis.w, 0.0f);
        EXPECT_EQ(d.normal.z, 0.0f);
        EXPECT_EQ(d.normal.w, 0.0f);
    }
}

// Set stores only the angle; the axis keeps its default (1, 0, 0, 0) until UpdateVectors
// recomputes both vectors.
TEST(ParamsDirection, SetAloneLeavesTheVectorsUntilUpdate) {
    MediaDirection d;
    d.Set(90, nullptr);
    EXPECT_EQ(d.axis, (Vector4{1.0f, 0.0f, 0.0f, 0.0f}));
    d.UpdateVectors();
    EXPECT_NEAR(d.axis.y, 1.0f, 1e-6);
    EXPECT_NEAR(d.normal.x, -1.0f, 1e-6);
}

// 65535 = 0x0000FFFF gives full red and green and zero blue, so red is the lowest byte, then
// green, then blue (0x00BBGGRR). ToVector4 scales each channel by 1/255 and takes alpha from its
// argument.
TEST(ParamsColor, ChannelsComeFromTheLowThreeBytes) {
    MediaColor yellow(65535);
    EXPECT_EQ(yellow.Red(), 255);
    EXPECT_EQ(yellow.Green(), 255);
    EXPECT_EQ(yellow.Blue(), 0);
    EXPECT_EQ(yellow.ToVector4(1.0f), (Vector4{1.0f, 1.0f, 0.0f, 1.0f}));

    MediaColor c(0x00336699);
    EXPECT_EQ(c.Red(), 0x99);
    EXPECT_EQ(c.Green(), 0x66);
    EXPECT_EQ(c.Blue(), 0x33);
    EXPECT_FLOAT_EQ(c.BlueF(), 0x33 / 255.0f);
}

}  // namespace
}  // namespace lumivane
