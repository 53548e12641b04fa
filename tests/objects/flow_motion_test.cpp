// Flow and rain: motion along the flow with the sideways jitter, the four
// edge behaviours, orientations, and rain's drops and twinkle.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

#include "objects/flow.h"
#include "platform/gfxutil/matrix.h"
#include "sprite_field.h"

namespace lumivane::testing {
namespace {

constexpr float kFlowPi = std::numbers::pi_v<float>;

using FlowFixture = SpriteFieldFixture;

// A flow over the area (100, 80)-(900, 720) of one sprite of 20 x 20.
void PlainFlow(DS_FlowConstructor& flow, std::uint32_t angle, float speed) {
    PlainField(flow, 1, 20);
    flow.flowAngle.Set(angle, nullptr);
    flow.flowSpeed = speed;
}

void SetEdges(DS_FlowConstructor& flow, std::int32_t mode) {
    for (DS_BoundControl& bound : flow.edgeBounds) {
        bound.boundMode.Set(mode, nullptr);
    }
}

struct DirectionCase {
    std::uint32_t angle;
    float dx, dy;  // pixels per frame at speed 100
};

TEST_F(FlowFixture, SpritesMoveAlongTheFlowScaledByTheirSize) {
    const DirectionCase cases[] = {
        {0, 5, 0},
        {90, 0, -5},
        {180, -5, 0},
        {270, 0, 5},
        {45, 5 * std::cos(kFlowPi / 4), -5 * std::sin(kFlowPi / 4)},
    };
    for (const DirectionCase& c : cases) {
        SCOPED_TRACE(c.angle);
        DS_FlowConstructor flow;
        PlainFlow(flow, c.angle, 100);
        SetEdges(flow, 3);  // no edge behaviour
        auto object = Play(flow);
        Sprite& s = object->sprites()[0];
        s.position = {500, 400, 0};
        s.sizeFactor = 1;
        Step(*object, 2);
        EXPECT_NEAR(s.position.x, 500 + 2 * c.dx, 1e-3f);
        EXPECT_NEAR(s.position.y, 400 + 2 * c.dy, 1e-3f);
        s.sizeFactor = 2;
        Step(*object, 1);
        EXPECT_NEAR(s.position.y, 400 + 4 * c.dy, 1e-3f) << "twice the size, twice as fast";
    }
}

TEST_F(FlowFixture, TheJitterWobblesAcrossTheFlowAndChangesAtItsRate) {
    DS_FlowConstructor flow;
    PlainFlow(flow, 0, 100);
    SetEdges(flow, 3);
    flow.wobble.Set(10, nullptr);     // 30 pixels per unit at full jitter
    flow.jitterRate.Set(4, nullptr);  // a new jitter may come every 1 / 1 unit
    auto object = Play(flow);
    Sprite& s = object->sprites()[0];
    Replay replay{kSeed};
    replay.Reset();
    const float jitter = replay.Unit() * 2 - 1;
    EXPECT_FLOAT_EQ(s.velocity.z, jitter);
    s.position = {500, 400, 0};
    s.sizeFactor = 1;
    Step(*object, 1);
    // Across the flow of angle 0 is (0, 1): the jitter moves the sprite down.
    EXPECT_NEAR(s.position.y, 400 + kStep * 30 * jitter, 1e-3f);
    replay.Next();
    replay.Next();  // the emission point
    Step(*object, 20);
    ASSERT_GT(s.markTime, 1) << "checked once the interval had passed";
    ASSERT_LT(s.markTime, 1.1);
    EXPECT_FLOAT_EQ(s.velocity.z, replay.Odd() ? replay.Range(-1, 1) : jitter);

    DS_FlowConstructor steady;
    PlainFlow(steady, 0, 100);
    steady.wobble.Set(10, nullptr);
    auto still = Play(steady);
    const float initial = still->sprites()[0].velocity.z;
    Step(*still, 100);
    EXPECT_EQ(still->sprites()[0].velocity.z, initial) << "rate 0: the jitter never changes";
}

TEST_F(FlowFixture, OrientationsTurnOrMirrorTheSprites) {
    DS_FlowConstructor turned;
    PlainFlow(turned, 30, 100);
    turned.orientation.Set(1, nullptr);
    auto object = Play(turned);
    const Sprite& s = object->sprites()[0];
    const float a = 30 * kFlowPi / 180;
    EXPECT_NEAR(s.rightAxis.x, std::cos(a), 1e-6f);
    EXPECT_NEAR(s.rightAxis.y, -std::sin(a), 1e-6f) << "counter-clockwise on screen";
    EXPECT_NEAR(s.upAxis.x, std::sin(a), 1e-6f);
    EXPECT_NEAR(s.upAxis.y, std::cos(a), 1e-6f);

    DS_FlowConstructor horizontal;
    PlainFlow(horizontal, 180, 100);
    SetEdges(horizontal, 3);
    horizontal.orientation.Set(2, nullptr);
    auto left = Play(horizontal);
    Step(*left, 1);
    EXPECT_EQ(left->sprites()[0].rightAxis.x, -1) << "faces its way left";

    DS_FlowConstructor vertical;
    PlainFlow(vertical, 90, 100);
    SetEdges(vertical, 3);
    vertical.orientation.Set(3, nullptr);
    auto up = Play(vertical);
    Step(*up, 1);
    EXPECT_EQ(up->sprites()[0].upAxis.y, -1) << "mirrored going up";
}

// Mode 1 on the left edge: a sprite that touches it turns back once, is
// pushed a pixel inside and let go when it no longer touches.
TEST_F(FlowFixture, BouncingEdgesReflectOnContact) {
    DS_FlowConstructor flow;
    PlainFlow(flow, 180, 100);  // leftwards, 5 pixels a frame
    SetEdges(flow, 3);
    flow.edgeBounds[DS_FlowConstructor::kLeft].boundMode.Set(1, nullptr);
    auto object = Play(flow);
    Sprite& s = object->sprites()[0];
    s.position = {112, 400, 0};
    s.sizeFactor = 1;
    Step(*object, 1);  // 107 - 10 < 100: touches
    EXPECT_EQ(s.origin.x, -1);
    EXPECT_EQ(s.intA, DS_FlowConstructor::kLeft);
    Step(*object, 1);  // moves right to 112; still held, pushed inside is not needed
    EXPECT_EQ(s.origin.x, -1) << "reflected once";
    EXPECT_EQ(s.intA, -1) << "no longer touching: let go";
    EXPECT_NEAR(s.position.x, 112, 1e-3f);

    // Held while touching, it is kept a pixel inside.
    s.position = {95, 400, 0};
    s.origin.x = 1;
    s.intA = DS_FlowConstructor::kLeft;
    Step(*object, 1);
    EXPECT_NEAR(s.position.x, 100 + 10 + 1, 1e-3f);
}

// All edges in mode 0 with no fade or pause time: a sprite leaving at the
// bottom fades to 0, comes back just inside the top at a random x, and is
// fully visible again.
TEST_F(FlowFixture, FadingEdgesBringSpritesBackFromTheOppositeSide) {
    DS_FlowConstructor flow;
    PlainFlow(flow, 270, 100);  // down, 5 pixels a frame
    SetEdges(flow, 0);
    auto object = Play(flow);
    Sprite& s = object->sprites()[0];
    s.position = {500, 728, 0};
    s.sizeFactor = 1;
    Step(*object, 1);  // 733 - 10 > 720: wholly outside; held by the bottom edge
    EXPECT_EQ(s.intA, DS_FlowConstructor::kBottom);
    EXPECT_EQ(s.fade, 1);
    Step(*object, 1);
    EXPECT_EQ(s.fade, 0) << "faded at once";
    Step(*object, 1);
    EXPECT_EQ(s.intA, -1);
    EXPECT_EQ(s.held, 1) << "a pause of no time";
    Step(*object, 1);
    EXPECT_FLOAT_EQ(s.position.y, 80 - 10 + 1) << "lower edge a pixel inside the top";
    EXPECT_GE(s.position.x, 100);
    EXPECT_LE(s.position.x, 900);
    EXPECT_EQ(s.intB, 1);
    Step(*object, 1);
    EXPECT_EQ(s.fade, 1) << "visible again";
    EXPECT_EQ(s.held, 0);
    Step(*object, 1);
    EXPECT_EQ(s.intA, -1);
    EXPECT_EQ(s.intB, 0);
}

// Timed fades: out over fadeOutMs, a pause, then in over fadeInMs.
TEST_F(FlowFixture, FadingEdgesTakeTheirTimes) {
    DS_FlowConstructor flow;
    PlainFlow(flow, 270, 100);
    SetEdges(flow, 0);
    DS_BoundControl& bottom = flow.edgeBounds[DS_FlowConstructor::kBottom];
    bottom.fadeOutMs.Set(500, nullptr);
    bottom.fadeInMs.Set(250, nullptr);
    bottom.delayMinMs.Set(300, nullptr);
    bottom.delayMaxMs.Set(300, nullptr);
    auto object = Play(flow);
    Sprite& s = object->sprites()[0];
    s.position = {500, 728, 0};
    s.sizeFactor = 1;
    Step(*object, 3);
    EXPECT_NEAR(s.fade, 0.8f, 1e-5f) << "0.05 / 0.5 a frame from the second";
    int frames = 0;
    for (; s.intB == 0 && frames < 100; ++frames) {
        Step(*object, 1);
    }
    EXPECT_NEAR(frames, 10, 1) << "out after half a second, then it jumps";
    EXPECT_EQ(s.fade, 0);
    for (frames = 0; s.fade == 0 && frames < 100; ++frames) {
        Step(*object, 1);
    }
    EXPECT_NEAR(frames, 6, 1) << "in again after the pause of 0.3";
    EXPECT_NEAR(s.fade, 0.2f, 1e-5f) << "0.05 / 0.25 a frame";
    Step(*object, 1);
    EXPECT_NEAR(s.fade, 0.4f, 1e-5f);
}

// Mode 2: a sprite that leaves waits just outside, then comes back reflected.
TEST_F(FlowFixture, WaitingEdgesSendSpritesBack) {
    DS_FlowConstructor flow;
    PlainFlow(flow, 0, 100);  // rightwards
    SetEdges(flow, 3);
    DS_BoundControl& right = flow.edgeBounds[DS_FlowConstructor::kRight];
    right.boundMode.Set(2, nullptr);
    right.delayMinMs.Set(200, nullptr);
    right.delayMaxMs.Set(200, nullptr);
    auto object = Play(flow);
    Sprite& s = object->sprites()[0];
    s.position = {908, 400, 0};
    s.sizeFactor = 1;
    Step(*object, 1);  // 913 - 10 > 900: outside
    EXPECT_EQ(s.origin.x, -1);
    EXPECT_EQ(s.held, 1);
    EXPECT_EQ(s.intA, DS_FlowConstructor::kRight);
    Step(*object, 3);
    EXPECT_NEAR(s.position.x, 909, 1e-3f) << "held in the band just outside";
    EXPECT_EQ(s.held, 1);
    Step(*object, 2);
    EXPECT_EQ(s.held, 0) << "the pause of 0.2 is over";
    Step(*object, 3);
    EXPECT_LT(s.position.x, 909) << "on its way back";
    EXPECT_EQ(s.intA, -1);
}

TEST_F(FlowFixture, RainDropsFallTurnedAndTwinkle) {
    DS_RainConstructor rain;
    EXPECT_EQ(rain.flowAngle.value, 270u);
    EXPECT_EQ(rain.flowSpeed, 2000);
    EXPECT_EQ(rain.orientation.value, 1);
    PlainField(rain, 8, 20);
    rain.twinkleSpeed = 1;
    rain.alphaMin = 0.5f;
    auto object = Play(rain);
    Replay replay{kSeed};
    replay.Reset(0.5f, 1);
    const float jitter = replay.Unit() * 2 - 1;
    replay.Next();
    replay.Next();
    const float fade = replay.Unit();
    const Sprite& s = object->sprites()[0];
    EXPECT_FLOAT_EQ(s.velocity.z, jitter);
    EXPECT_FLOAT_EQ(s.fade, fade);
    // The flow's turn (a quarter turn clockwise for 270), then three quarters more.
    const Matrix turn = rotationZ(-270 * kFlowPi / 180) * rotationZ(4.712389f);
    const Vector3 right = transformCoord({1, 0, 0}, turn);
    EXPECT_NEAR(s.rightAxis.x, right.x, 1e-5f);
    EXPECT_NEAR(s.rightAxis.y, right.y, 1e-5f);

    // Straight down at 2000 * size; the fade moves by the twinkle alone
    // (drops that respawned this frame start at alphaMin and are left out).
    const std::vector<Sprite> before = object->sprites();
    Step(*object, 1);
    int checked = 0;
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Sprite& t = object->sprites()[i];
        if (t.fade > 0.5f && t.fade < 1) {
            EXPECT_NEAR(t.position.y, before[i].position.y + kStep * 2000 * before[i].sizeFactor,
                        1e-2f);
            EXPECT_NEAR(t.fade, before[i].fade + kStep * before[i].fadeVelocity, 1e-5f);
            ++checked;
        }
    }
    EXPECT_GT(checked, 0);
}

}  // namespace
}  // namespace lumivane::testing
