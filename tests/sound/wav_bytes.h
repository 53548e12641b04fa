#pragma once
// WAV files built chunk by chunk for tests.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio/pcm_format.h"

namespace lumivane::test {

using Bytes = std::vector<std::uint8_t>;

inline void PutU16(Bytes& out, std::uint32_t v) {
    out.push_back(static_cast<std::uint8_t>(v & 0xFF));
    out.push_back(static_cast<std::uint8_t>((v >> 8) & 0xFF));
}

inline void PutU32(Bytes& out, std::uint32_t v) {
    PutU16(out, v & 0xFFFF);
    PutU16(out, v >> 16);
}

struct Chunk {
    std::string id;  // four characters
    Bytes body;
};

// "RIFF", the size of what follows (or `riffSize`), "WAVE", then the chunks,
// each odd-sized one followed by its pad byte.
inline Bytes Riff(const std::vector<Chunk>& chunks, std::uint32_t riffSize = 0) {
    Bytes body{'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        PutU32(body, static_cast<std::uint32_t>(chunk.body.size()));
        body.insert(body.end(), chunk.body.begin(), chunk.body.end());
        if (chunk.body.size() % 2 == 1) {
            body.push_back(0);
        }
    }
    Bytes out{'R', 'I', 'F', 'F'};
    PutU32(out, riffSize != 0 ? riffSize : static_cast<std::uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// A plain PCM format chunk (16 bytes, or 18 with a zero cbSize).
inline Chunk PcmFormatChunk(const audio::PcmFormat& f, bool withExtraSize = false) {
    Bytes b;
    PutU16(b, 1);
    PutU16(b, f.channels);
    PutU32(b, f.sampleRate);
    PutU32(b, f.sampleRate * f.FrameBytes());
    PutU16(b, f.FrameBytes());
    PutU16(b, f.bitsPerSample);
    if (withExtraSize) {
        PutU16(b, 0);
    }
    return {"fmt ", b};
}

// A WAVE_FORMAT_EXTENSIBLE format chunk (40 bytes) whose sub-format GUID
// carries `subFormat` (1 PCM, 3 floating point).
inline Chunk ExtensibleFormatChunk(const audio::PcmFormat& f, std::uint16_t subFormat = 1) {
    Bytes b;
    PutU16(b, 0xFFFE);
    PutU16(b, f.channels);
    PutU32(b, f.sampleRate);
    PutU32(b, f.sampleRate * f.FrameBytes());
    PutU16(b, f.FrameBytes());
    PutU16(b, f.bitsPerSample);
    PutU16(b, 22);                           // cbSize
    PutU16(b, f.bitsPerSample);              // valid bits
    PutU32(b, f.channels == 2 ? 0x3 : 0x4);  // front left and right, or front centre
    PutU16(b, subFormat);
    for (std::uint8_t v :
         {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80, 0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}) {
        b.push_back(v);
    }
    return {"fmt ", b};
}

// `frames` frames whose bytes count up from 1, so that tests see which bytes
// were taken.
inline Bytes Frames(const audio::PcmFormat& f, std::size_t frames) {
    Bytes b(frames * f.FrameBytes());
    for (std::size_t i = 0; i < b.size(); ++i) {
        b[i] = static_cast<std::uint8_t>(i + 1);
    }
    return b;
}

inline Bytes SimpleWav(const audio::PcmFormat& f, const Bytes& samples) {
    return Riff({PcmFormatChunk(f), {"data", samples}});
}

}  // namespace lumivane::test
