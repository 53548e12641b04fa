/*
 * Recomputes a direction's axis and normal vectors from its angle in degrees.
 */
#include "params/media_direction.h"

#include <cmath>
#include <numbers>

namespace lumivane {

void MediaDirection::UpdateVectors() {
    const float a = static_cast<float>(value) * std::numbers::pi_v<float> / 180.0f;
    const float c = std::cos(a);
    const float s = std::sin(a);
    // At 90 degrees the axis is about (0, 1) and the normal about (-1, 0).
    axis = Vector4{c, s, 0.0f, 0.0f};
    normal = Vector4{-s, c, 0.0f, 0.0f};
}

}  // namespace lumivane
