#pragma once
// The layout of the PCM samples a sound buffer is made from.

#include <cstdint>

namespace lumivane::audio {

struct PcmFormat {
    std::uint16_t channels = 0;       // 1 mono, 2 stereo (left sample first)
    std::uint32_t sampleRate = 0;     // frames per second
    std::uint16_t bitsPerSample = 0;  // 8 (unsigned) or 16 (signed, little-endian)

    // Bytes of one frame: one sample of every channel.
    std::uint32_t FrameBytes() const {
        return std::uint32_t{channels} * std::uint32_t{bitsPerSample} / 8;
    }
    // What the sound device plays: mono or stereo, 8 or 16 bits, any rate above 0.
    bool Playable() const {
        return (channels == 1 || channels == 2) && (bitsPerSample == 8 || bitsPerSample == 16) &&
               sampleRate > 0;
    }
};

}  // namespace lumivane::audio
