#include "effects/fx_constructor.h"

#include <cmath>
#include <cstddef>
#include <numbers>
#include <random>

namespace lumivane {

Guid NewMaskId() {
    static std::random_device source;
    Guid guid;
    for (std::size_t i = 0; i < guid.bytes.size(); i += 4) {
        const std::uint32_t word = source();
        for (std::size_t k = 0; k < 4; ++k) {
            guid.bytes[i + k] = static_cast<std::uint8_t>(word >> (8 * k));
        }
    }
    // The third group is stored little-endian: its high byte carries the version.
    guid.bytes[7] = static_cast<std::uint8_t>((guid.bytes[7] & 0x0F) | 0x40);
    guid.bytes[8] = static_cast<std::uint8_t>((guid.bytes[8] & 0x3F) | 0x80);
    return guid;
}

DS_FX_Constructor::DS_FX_Constructor() : maskId(NewMaskId()) {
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
