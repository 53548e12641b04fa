#pragma once
// Reading a WAV file held in memory: the RIFF form "WAVE" with its "fmt " and
// "data" chunks, in any order, other chunks skipped, odd-sized chunks followed
// by their pad byte. Plain PCM and WAVE_FORMAT_EXTENSIBLE with PCM samples,
// 8 or 16 bits, mono or stereo, any rate. A file cut short keeps the samples
// it has. Pure function, any thread; never throws.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "platform/audio/pcm_format.h"

namespace lumivane {

struct WavSound {
    audio::PcmFormat format;
    std::span<const std::uint8_t> samples;  // whole frames, inside the bytes read
};

// The file's format and samples; nullopt for anything else (not a WAV file,
// no "fmt " or "data" chunk, no whole frame, a format the sound device does
// not play), with the reason in `why` when given.
std::optional<WavSound> ParseWav(std::span<const std::uint8_t> bytes, std::string* why = nullptr);

}  // namespace lumivane
