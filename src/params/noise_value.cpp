/*
 * Computes one-dimensional value noise, blending hashed lattice values with a cosine curve and
 * summing octaves of it.
 */
#include "params/noise_value.h"

#include <cmath>
#include <numbers>

namespace lumivane {

float NoiseLattice(std::int32_t k) {
    const auto u = static_cast<std::uint32_t>(k);
    const std::uint32_t n = (u << 13) ^ u;
    const std::uint32_t v = (n * (n * n * 15731u + 789221u) - 771171059u) & 0x7FFFFFFFu;
    // v is masked to 31 bits, so v / 1073741824 lies in [0, 2) and the result in (-1, 1].
    return 1.0f - static_cast<float>(static_cast<double>(v) / 1073741824.0);
}

float NoiseValue(double x) {
    // A non-finite input, such as a / b with b zero in NoiseOctaves, gives 0.
    if (!std::isfinite(x)) {
        return 0.0f;
    }
    const double whole = std::trunc(x);
    const auto f = static_cast<float>(x - whole);
    const float w = (1.0f - std::cos(std::numbers::pi_v<float> * f)) * 0.5f;
    // The lattice index wraps around like the 32-bit integer it stands for.
    const auto bits = static_cast<std::uint32_t>(
        static_cast<std::int64_t>(std::fmod(whole, 4294967296.0)));
    const auto i = static_cast<std::int32_t>(bits);
    const auto next = static_cast<std::int32_t>(bits + 1u);
    // At x = 2.5: whole 2, f 0.5, w 0.5, so the result is the mean of R(2) and R(3).
    return NoiseLattice(i) * (1.0f - w) + NoiseLattice(next) * w;
}

float NoiseOctaves(double a, double b, float gain, std::int32_t count) {
    float sum = 0.0f;
    float weight = 1.0f;
    double frequency = 1.0;
    // A count of zero or less returns 0; gain 0.5 with count 3 weights frequencies 1, 2 and 4 by
    // 1, 0.5 and 0.25.
    for (std::int32_t o = 0; o < count; ++o) {
        sum += weight * NoiseValue(frequency * a / b);
        weight *= gain;
        frequency *= 2.0;
    }
    return sum;
}

}  // namespace lumivane
