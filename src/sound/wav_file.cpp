/*
 * Walks the RIFF chunks that follow the 12-byte header and keeps the first "fmt " body and the
 * first "data" body. It then checks the format tag, including the extensible sub-format, and the
 * channels, bits and block size. Finally it trims the data to whole frames. The returned samples
 * point into the caller's bytes, so those bytes must outlive the WavSound.
 */
#include "sound/wav_file.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace lumivane {

namespace {

constexpr std::uint16_t kFormatPcm = 0x0001;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;
// The sub-format GUID of extensible PCM after its first two bytes (the tag).
constexpr std::array<std::uint8_t, 14> kPcmGuidTail = {0x00, 0x00, 0x00, 0x00, 0x10, 0x00, 0x80,
                                                       0x00, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71};

std::uint16_t U16(const std::uint8_t* p) {
    // Little-endian: the bytes 0x10 0x00 give 16.
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

std::uint32_t U32(const std::uint8_t* p) {
    return std::uint32_t{p[0]} | (std::uint32_t{p[1]} << 8) | (std::uint32_t{p[2]} << 16) |
           (std::uint32_t{p[3]} << 24);
}

bool IsId(const std::uint8_t* p, const char (&id)[5]) {
    return std::memcmp(p, id, 4) == 0;
}

// When why is null, the reason is dropped and only nullopt is returned.
std::optional<WavSound> Reject(std::string* why, const char* reason) {
    if (why != nullptr) {
        *why = reason;
    }
    return std::nullopt;
}

}  // namespace

std::optional<WavSound> ParseWav(std::span<const std::uint8_t> bytes, std::string* why) {
    if (bytes.size() < 12 || !IsId(bytes.data(), "RIFF") || !IsId(bytes.data() + 8, "WAVE")) {
        return Reject(why, "not a WAV file (no RIFF form of type WAVE)");
    }
    // The RIFF size is often wrong in files written by streaming tools: the
    // chunks are read up to the end of the bytes.
    std::span<const std::uint8_t> format;
    std::span<const std::uint8_t> data;
    bool haveFormat = false;
    bool haveData = false;
    std::size_t pos = 12;
    // A chunk is read only while a whole 8-byte header remains. pos never passes the end, because
    // next is checked before it is taken.
    while (bytes.size() - pos >= 8) {
        const std::uint8_t* header = bytes.data() + pos;
        const std::size_t size = U32(header + 4);
        const std::size_t start = pos + 8;
        // A body is clamped to the bytes present. A "data" chunk that claims 1000 bytes with 600
        // left gets a 600-byte body.
        const std::size_t length = std::min(size, bytes.size() - start);
        const std::span<const std::uint8_t> body = bytes.subspan(start, length);
        // Only the first chunk of each kind is kept; later duplicates are skipped like unknown
        // chunks.
        if (!haveFormat && IsId(header, "fmt ")) {
            format = body;
            haveFormat = true;
        } else if (!haveData && IsId(header, "data")) {
            data = body;
            haveData = true;
        }
        if (length < size) {
            break;  // cut short: this was the last chunk
        }
        // An odd-sized chunk is followed by a pad byte.
        const std::size_t next = start + size + (size & 1);
        if (next > bytes.size()) {
            break;
        }
        pos = next;
    }
    if (!haveFormat) {
        return Reject(why, "the WAV file has no \"fmt \" chunk");
    }
    if (!haveData) {
        return Reject(why, "the WAV file has no \"data\" chunk");
    }
    // The first 16 bytes hold tag, channels, rate, byte rate, block align and bits.
    if (format.size() < 16) {
        return Reject(why, "the WAV file's format is cut short");
    }
    std::uint16_t tag = U16(format.data());
    if (tag == kFormatExtensible) {
        // cbSize (22 or more), valid bits, channel mask, sub-format GUID.
        if (format.size() < 40 || U16(format.data() + 16) < 22) {
            return Reject(why, "the WAV file's extensible format is cut short");
        }
        // The GUID follows cbSize, the valid bits at 18 and the channel mask at 20 ... 23.
        const std::uint8_t* guid = format.data() + 24;
        if (std::memcmp(guid + 2, kPcmGuidTail.data(), kPcmGuidTail.size()) != 0) {
            return Reject(why, "the WAV file's extensible format is not a known sub-format");
        }
        // The GUID's first two bytes replace the tag, so only a PCM sub-format passes the next
        // check.
        tag = U16(guid);
    }
    if (tag != kFormatPcm) {
        return Reject(why, "the WAV file's samples are not PCM (compressed or floating point)");
    }
    WavSound sound;
    sound.format.channels = U16(format.data() + 2);
    sound.format.sampleRate = U32(format.data() + 4);
    sound.format.bitsPerSample = U16(format.data() + 14);
    const std::uint16_t blockAlign = U16(format.data() + 12);
    if (!sound.format.Playable()) {
        return Reject(why, "the WAV file's samples are not 8 or 16 bits, mono or stereo");
    }
    if (blockAlign != sound.format.FrameBytes()) {
        return Reject(why, "the WAV file's block size does not match its channels and bits");
    }
    // With 4-byte frames and 1003 data bytes there are 250 frames; the trailing 3 bytes are
    // dropped.
    const std::size_t frames = data.size() / blockAlign;
    if (frames == 0) {
        return Reject(why, "the WAV file holds no samples");
    }
    sound.samples = data.first(frames * blockAlign);
    return sound;
}

}  // namespace lumivane
