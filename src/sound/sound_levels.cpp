/*
 * Turns settings into device levels by clamping or capping each input, then applying a linear
 * formula.
 */
#include "sound/sound_levels.h"

#include <algorithm>

namespace lumivane {

namespace {
constexpr std::int32_t kSilence = -10000;
}

std::int32_t MasterLevel(int volume, bool mute) {
    return mute ? kSilence : std::clamp(volume, 0, 100) * 50 - 5000;
}

std::int32_t MusicLevel(int volume, bool mute) {
    if (mute) {
        return kSilence;
    }
    const int steps = (std::clamp(volume, 0, 100) - 100) * 100;
    // For volume 50, steps is -5000. The float 0.4 widened to double is slightly above 0.4, which
    // gives about -2000.00003, truncated to -2000.
    return static_cast<std::int32_t>(steps * static_cast<double>(0.4f));
}

std::int32_t SoundVolumeLevel(std::uint32_t volume) {
    return static_cast<std::int32_t>(std::min<std::uint32_t>(volume, 100) * 50) - 5000;
}

std::int32_t SoundPanLevel(std::uint32_t pan) {
    // The cap of 150 keeps the result within -5000 ... 10000.
    return static_cast<std::int32_t>(std::min<std::uint32_t>(pan, 150) * 100) - 5000;
}

}  // namespace lumivane
