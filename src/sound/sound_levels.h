#pragma once
// The levels, in hundredths of a decibel, that the user's settings and a
// sound item's volume and pan give the sound device and the music player.

#include <cstdint>

namespace lumivane {

// The master level for the settings' volume (0 ... 100) and mute: -10000 when
// muted, else volume * 50 - 5000 (100 is 0 dB, 0 is -50 dB).
std::int32_t MasterLevel(int volume, bool mute);
// The music level: -10000 when muted, else (volume - 100) * 100 * 0.4 with the
// single-precision 0.4, truncated towards zero (100 is 0 dB, 0 is -40 dB).
std::int32_t MusicLevel(int volume, bool mute);

// A sound item's volume (0 ... 100): volume * 50 - 5000, at most 0.
std::int32_t SoundVolumeLevel(std::uint32_t volume);
// A sound item's pan (0 left ... 100 right): pan * 100 - 5000, at most 10000.
std::int32_t SoundPanLevel(std::uint32_t pan);

}  // namespace lumivane
