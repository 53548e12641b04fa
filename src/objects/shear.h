#pragma once
// Sprites that lean (god rays, grass, flowers) shear their quad: the up axis
// becomes (k, 1, 0), k the tangent of the lean. A lean of 90 degrees would
// need an infinite shear, so k is kept to what 89 degrees give. Grass and
// flowers sway with the sine of their clock.

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/scene_time.h"

namespace lumivane {

inline constexpr float kMaxShear = 57.28996f;  // tan 89 degrees

// k within +-kMaxShear; NaN gives 0 (upright).
inline float CapShear(float k) {
    return std::isnan(k) ? 0.0f : std::clamp(k, -kMaxShear, kMaxShear);
}

// A clock as the angle of a sway within one turn, so that its sine stays as
// exact after days of play as in the first minute.
inline float SwayAngle(SceneTime clock) {
    return static_cast<float>(DropWholePeriods(clock, 2 * std::numbers::pi));
}

// The shear of a lean in degrees: 1 / tan((180 - (lean + 90)) pi / 180),
// which is tan(lean).
inline float LeanShear(float leanDegrees) {
    const float radians = (180 - (leanDegrees + 90)) * std::numbers::pi_v<float> / 180;
    return CapShear(1 / std::tan(radians));
}

}  // namespace lumivane
