#pragma once
// Sound levels in hundredths of a decibel, counted as Direct3D-Sound counts
// them: 0 is full level, -10000 is silence.

#include <cmath>
#include <cstdint>

namespace lumivane::audio {

inline constexpr std::int32_t kSilence = -10000;
inline constexpr std::int32_t kFullLevel = 0;

// The amplitude factor of a level: 10^(level / 2000), 1 at 0; silence and
// below give exactly 0, levels above 0 give 1.
inline float AmplitudeOf(std::int32_t level) {
    if (level <= kSilence) {
        return 0.0f;
    }
    if (level >= kFullLevel) {
        return 1.0f;
    }
    return static_cast<float>(std::pow(10.0, static_cast<double>(level) / 2000.0));
}

}  // namespace lumivane::audio
