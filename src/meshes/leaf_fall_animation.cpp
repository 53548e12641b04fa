/*
 * Moves one copy of a drifting array every frame. DS_SreamAnim drifts a placement matrix across
 * the scene, wraps it to the opposite edge and sometimes picks a new sway. DS_LeafFallAnim runs
 * that first, then advances five turn angles and writes the node's combined transform from them.
 * Both read the array's drift time through a reference, which must be set before Animate and
 * outlive the animation.
 */
#include "meshes/leaf_fall_animation.h"

#include <cmath>
#include <numbers>

#include "meshes/drifting_array.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"

namespace lumivane {

namespace {

// Degrees become radians as (a + a) * pi / 360 in single precision.
float LeafRadians(float degrees) {
    return (degrees + degrees) * std::numbers::pi_v<float> / 360.0f;
}

float Sign(int r) {
    // Odd values, including negative odd ones whose remainder is -1, give -1.
    return r % 2 != 0 ? -1.0f : 1.0f;
}

DS_LeafFallAnim::Turn TumbleTurn() {
    const float s = Sign(SceneRand());
    // Magnitude is draw * 3 + 7: a draw of 0.5 gives 8.5, signed by the earlier draw.
    const float v = (SceneRandUnit() * 3 + 7) * s;
    return {v, v};
}

DS_LeafFallAnim::Turn SwingTurn() {
    // An even draw makes b 0, so this turn's rate is 0 and its angle never moves.
    const float b = SceneRand() % 2 != 0 ? 1.0f : 0.0f;
    const float s = Sign(SceneRand());
    const float v = (SceneRandUnit() * 4 + 3) * b * s;
    return {v, v};
}

}  // namespace

DS_SreamAnim::DS_SreamAnim(const DriftParams& p, const SceneTime& now) : params(p), now_(now) {
    const SceneSize size = CurrentSceneSize();
    const float x = SceneRandUnit() * static_cast<float>(size.width);
    const float y = SceneRandUnit() * static_cast<float>(size.height);
    place = translation(x, y, 0);
    wobble = static_cast<float>(SceneRandUnit() * 2) - 1;
    speedFactor = SceneRandUnit() * 0.06f + 0.07f;
}

void DS_SreamAnim::Animate(FrameNode&) {
    const SceneTime now = now_;
    step = static_cast<float>(std::fabs(now - lastTime));
    lastTime = now;
    // Written as not-at-most so a NaN step is also clamped to 0.2.
    if (!(step <= 0.2f)) {
        step = 0.2f;
    }
    const DriftParams& p = params;
    const SceneSize size = CurrentSceneSize();
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    const float margin = static_cast<float>(p.leafSize.value) * 0.5f;
    const float f = static_cast<float>(p.sway.value) * 0.02f * wobble;
    const float vx = p.fallDirection.x + f * p.swayDirection.x;
    const float vy = p.fallDirection.y + f * p.swayDirection.y;
    // E.g. fallSpeed 50, speedFactor 0.1 and step 0.02 give 50 * 0.1 * 0.02 * 50 = 5 units this
    // frame.
    const float reach = static_cast<float>(p.fallSpeed.value) * speedFactor * step * 50;
    const float dx = vx * reach;
    const float dy = vy * reach;

    float& x = place.m[3][0];
    float& y = place.m[3][1];
    // At most one branch runs: a wrapping frame puts the copy at the entry edge, at a random point
    // along it, instead of stepping it. Vertical exits are checked first.
    if (dy > 0 && y > h + margin) {
        x = SceneRandRange(0, w);
        y = -margin;
    } else if (dy < 0 && y < -margin) {
        x = SceneRandRange(0, w);
        y = h + margin;
    } else if (dx > 0 && x > w + margin) {
        x = -margin;
        y = SceneRandRange(0, h);
    } else if (dx < 0 && x < -margin) {
        x = w + margin;
        y = SceneRandRange(0, h);
    } else {
        x += dx;
        y += dy;
    }

    // A new sway now and then: after 100 / swayRate (a float quotient) of
    // waiting; a rate of 0 waits for ever.
    const float waited =
        static_cast<float>(now - lastChange) * static_cast<float>(p.fallSpeed.value) * 0.1f;
    // E.g. swayRate 20 waits until waited exceeds 5; even then the wobble changes only on an odd
    // draw.
    if (p.swayRate.value != 0 && waited > 100.0f / static_cast<float>(p.swayRate.value)) {
        lastChange = now;
        if (SceneRand() % 2 != 0) {
            wobble = SceneRandRange(-1, 1);
        }
    }
}

void DS_LeafFallAnim::Turn::Advance(float degrees) {
    // fmod keeps the sign of the sum, so a negative turn stays in (-360, 0].
    angle = std::fmod(angle + degrees, 360.0f);
}

DS_LeafFallAnim::DS_LeafFallAnim(const DriftParams& p, const SceneTime& now)
    : DS_SreamAnim(p, now) {
    tumbleX = TumbleTurn();
    tumbleY = TumbleTurn();
    tumbleZ = TumbleTurn();
    swingY = SwingTurn();
    swingX = SwingTurn();
}

void DS_LeafFallAnim::Animate(FrameNode& node) {
    DS_SreamAnim::Animate(node);
    const DriftParams& p = params;
    // A mesh without extent would divide by zero; it draws nothing anyway.
    const float radius = node.radius > 0 && std::isfinite(node.radius) ? node.radius : 1.0f;
    // Makes the bounding radius half the leaf size: leafSize 40 and radius 2 give s = 10.
    const float s = static_cast<float>(p.leafSize.value) * 0.5f / radius;
    const float spin = static_cast<float>(p.spin.value) * 0.4f * step;
    const float sway = static_cast<float>(p.sway.value) * 0.4f * step;
    for (Turn* turn : {&tumbleX, &tumbleY, &tumbleZ}) {
        turn->Advance(turn->rate * spin);
    }
    for (Turn* turn : {&swingY, &swingX}) {
        turn->Advance(turn->rate * sway);
    }
    // Points take these left to right: scale, tumble about X, Z and Y, move 50 along Z, then swing
    // about Y and X, so the swing pivots 50 units off the copy, then place.
    const Matrix m = scaling(s, s, s) * rotationX(LeafRadians(tumbleX.angle)) *
                     rotationZ(LeafRadians(tumbleZ.angle)) * rotationY(LeafRadians(tumbleY.angle)) *
                     translation(0, 0, 50) * rotationY(LeafRadians(swingY.angle)) *
                     rotationX(LeafRadians(swingX.angle)) * place;
    node.combined() = node.local * m;
}

}  // namespace lumivane
