// Reading WAV files: the formats the sound device plays, chunks in any order
// among others, pad bytes, files cut short, and files to refuse.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "sound/wav_file.h"
#include "wav_bytes.h"

namespace lumivane {
namespace {

using test::Bytes;
using test::Chunk;
using test::ExtensibleFormatChunk;
using test::Frames;
using test::PcmFormatChunk;
using test::Riff;

constexpr audio::PcmFormat kMono8{1, 11025, 8};
constexpr audio::PcmFormat kStereo8{2, 8000, 8};
constexpr audio::PcmFormat kMono16Format{1, 22050, 16};
constexpr audio::PcmFormat kStereo16{2, 44100, 16};

bool SameFormat(const audio::PcmFormat& a, const audio::PcmFormat& b) {
    return a.channels == b.channels && a.sampleRate == b.sampleRate &&
           a.bitsPerSample == b.bitsPerSample;
}

TEST(WavFile, ReadsFormatAndSamples) {
    const Bytes odd = Frames(kMono8, 7);  // 7 bytes: a pad byte follows
    // A LIST body of 16 bytes, an even size, so no pad byte follows it, and none of its bytes may
    // turn up among the samples.
    const Bytes info{'I', 'N', 'F', 'O', 'I', 'N', 'A', 'M', 3, 0, 0, 0, 'a', 'b', 'c', 0};
    const Bytes fourteen = Frames(kMono16Format, 7);  // three stereo frames and half of one
    const struct {
        const char* what;
        Bytes file;
        audio::PcmFormat format;
        Bytes samples;
    } cases[] = {
        {"8-bit mono", Riff({PcmFormatChunk(kMono8), {"data", Frames(kMono8, 10)}}), kMono8,
         Frames(kMono8, 10)},
        {"8-bit stereo", Riff({PcmFormatChunk(kStereo8), {"data", Frames(kStereo8, 10)}}), kStereo8,
         Frames(kStereo8, 10)},
        {"16-bit mono", Riff({PcmFormatChunk(kMono16Format), {"data", Frames(kMono16Format, 10)}}), kMono16Format,
         Frames(kMono16Format, 10)},
        {"16-bit stereo, 18-byte format",
         Riff({PcmFormatChunk(kStereo16, true), {"data", Frames(kStereo16, 10)}}), kStereo16,
         Frames(kStereo16, 10)},
        {"extensible PCM", Riff({ExtensibleFormatChunk(kStereo16), {"data", Frames(kStereo16, 4)}}),
         kStereo16, Frames(kStereo16, 4)},
        {"LIST chunk before data",
         Riff({PcmFormatChunk(kMono16Format), {"LIST", info}, {"data", Frames(kMono16Format, 5)}}), kMono16Format,
         Frames(kMono16Format, 5)},
        {"data before fmt, fact chunk between",
         Riff({{"data", Frames(kMono16Format, 5)}, {"fact", {5, 0, 0, 0}}, PcmFormatChunk(kMono16Format)}),
         kMono16Format, Frames(kMono16Format, 5)},
        {"odd-sized chunk and its pad byte before data",
         Riff({PcmFormatChunk(kMono8), {"junk", odd}, {"data", odd}}), kMono8, odd},
        {"odd-sized data, then a chunk after the pad byte",
         Riff({PcmFormatChunk(kMono8), {"data", odd}, {"LIST", info}}), kMono8, odd},
        {"part of a frame at the end is left out",
         Riff({PcmFormatChunk(kStereo16), {"data", fourteen}}), kStereo16,
         Bytes(fourteen.begin(), fourteen.begin() + 12)},
        {"wrong RIFF size", Riff({PcmFormatChunk(kMono16Format), {"data", Frames(kMono16Format, 5)}}, 4),
         kMono16Format, Frames(kMono16Format, 5)},
    };
    // Each file must parse, including the last case, whose RIFF size of 4 covers only the form
    // type, so the reader has to go by the chunks actually present rather than by the declared
    // size.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        const std::optional<WavSound> wav = ParseWav(c.file, &why);
        // A failing parse explains itself through why, which is printed with the failure.
        ASSERT_TRUE(wav) << why;
        EXPECT_TRUE(SameFormat(wav->format, c.format));
        // The samples are compared byte for byte; the counting pattern from Frames shows whether a
        // header, pad or foreign chunk byte slipped in, or whether a trailing partial frame was
        // kept.
        EXPECT_EQ(Bytes(wav->samples.begin(), wav->samples.end()), c.samples);
    }
}

TEST(WavFile, FileCutShortKeepsTheSamplesItHas) {
    const Bytes whole = Riff({PcmFormatChunk(kMono16Format), {"data", Frames(kMono16Format, 100)}});
    // The whole file is 12 bytes of RIFF header, 24 of format chunk, 8 of data header and 200 of
    // samples, 244 in all; cutting 51 leaves 193, so 149 sample bytes remain, which is 74.5 frames
    // of 2 bytes, while the data header still announces 200.
    const Bytes cut(whole.begin(), whole.end() - 51);  // 74.5 frames left
    const std::optional<WavSound> wav = ParseWav(cut);
    ASSERT_TRUE(wav);
    // 74 whole frames of 2 bytes are kept, and the odd byte of the half frame is dropped, as with
    // the partial frame in the cases above.
    EXPECT_EQ(wav->samples.size(), 74u * 2);
}

TEST(WavFile, RefusesWhatItCannotPlay) {
    // Four 16-bit mono frames, 8 bytes, used as the data of most refused files and as a LIST body
    // where the data chunk is missing.
    const Bytes samples = Frames(kMono16Format, 4);
    Chunk badAlign = PcmFormatChunk(kStereo16);
    // Byte 12 is the low byte of the block align field, after the format tag, channels, sample
    // rate and byte rate; the matching value for this format is 4.
    badAlign.body[12] = 3;  // block align 3 for 16-bit stereo
    Chunk mulaw = PcmFormatChunk(kMono8);
    // Byte 0 is the low byte of the format tag, which PcmFormatChunk writes as 1 for PCM.
    mulaw.body[0] = 7;
    Chunk shortExtensible = ExtensibleFormatChunk(kMono16Format);
    // The 40-byte chunk announces 22 extension bytes, so cutting it to 30 ends it inside the
    // sub-format GUID.
    shortExtensible.body.resize(30);
    const struct {
        const char* what;
        Bytes file;
        std::string reason;  // part of the reason given
    } cases[] = {
        {"empty", {}, "not a WAV file"},
        {"RIFF of another form",
         [] {
             Bytes b = Riff({PcmFormatChunk(kMono16Format), {"data", Frames(kMono16Format, 4)}});
             // Byte 8 starts the form type after the four-letter RIFF id and its 4-byte size, so
             // the file stays a RIFF but is no longer of WAVE form.
             b[8] = 'A';
             return b;
         }(),
         "not a WAV file"},
        {"no data chunk", Riff({PcmFormatChunk(kMono16Format), {"LIST", samples}}), "no \"data\""},
        {"no fmt chunk", Riff({{"data", samples}}), "no \"fmt \""},
        {"format chunk cut short", Riff({{"fmt ", Bytes(14, 1)}, {"data", samples}}), "cut short"},
        {"empty data", Riff({PcmFormatChunk(kMono16Format), {"data", {}}}), "no samples"},
        {"24 bits", Riff({PcmFormatChunk({1, 44100, 24}), {"data", Frames(kMono16Format, 6)}}),
         "8 or 16 bits"},
        {"six channels", Riff({PcmFormatChunk({6, 44100, 16}), {"data", Frames(kMono16Format, 12)}}),
         "mono or stereo"},
        {"mu-law", Riff({mulaw, {"data", samples}}), "not PCM"},
        {"extensible floating point",
         Riff({ExtensibleFormatChunk(kStereo16, 3), {"data", samples}}), "not PCM"},
        {"extensible cut short", Riff({shortExtensible, {"data", samples}}), "cut short"},
        {"block align that does not match", Riff({badAlign, {"data", samples}}), "block size"},
        {"data chunk header cut",
         [] {
             Bytes b = Riff({PcmFormatChunk(kMono16Format)});
             // Three bytes after the format chunk are too few for the 8-byte header of another
             // chunk, and the RIFF size written by Riff does not count them.
             b.insert(b.end(), {'d', 'a', 't'});
             return b;
         }(),
         "no \"data\""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string why;
        EXPECT_FALSE(ParseWav(c.file, &why));
        // The reason is matched as a substring, so only the quoted phrase is fixed and the rest of
        // the message may change.
        EXPECT_NE(why.find(c.reason), std::string::npos) << why;
    }
}

}  // namespace
}  // namespace lumivane
