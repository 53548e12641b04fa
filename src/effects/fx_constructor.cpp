#include "effects/fx_constructor.h"

#include <cmath>
#include <cstddef>
#include <numbers>

namespace lumivane {

DS_FX_Constructor::DS_FX_Constructor() : maskId(Guid::New()) {
    scale.SetScale(0.02f, 0.0f);
}

void DS_FX_Constructor::SetDefaultSpeed(std::uint32_t stored, float factor) {
    speed.Set(stored, nullptr);
    speed.SetScale(factor, 0.0f);
}

void DS_FX_Constructor::SetDefaultEffect(std::int64_t id) {
    effectFile.Set(FileLinkKey{kCommonResources, id}, nullptr);
}

void DS_DirectionBased::UpdateDirection() {
    // The turn by 360 - angle in its closed form, exact at angle 0.
    const float a = static_cast<float>(angle.value) * std::numbers::pi_v<float> / 180.0f;
    direction = Vector4{std::cos(a), -std::sin(a), 0.0f, 0.0f};
}

}  // namespace lumivane
