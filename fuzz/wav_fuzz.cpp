// Feeds arbitrary bytes to the WAV reader. A file it accepts must describe a
// format the sound device plays and hand back whole frames that lie inside
// the input; anything else must be refused with a reason. A crash, a
// sanitizer report or an inconsistent answer is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "sound/wav_file.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivane;
    const std::span<const std::uint8_t> bytes(data, size);
    std::string why;
    const auto wav = ParseWav(bytes, &why);
    if (!wav) {
        if (why.empty()) {
            std::abort();
        }
        return 0;
    }
    const std::uint32_t frame = wav->format.FrameBytes();
    const bool consistent = wav->format.Playable() && frame > 0 && !wav->samples.empty() &&
                            wav->samples.size() % frame == 0 && wav->samples.data() >= data &&
                            wav->samples.data() + wav->samples.size() <= data + size;
    if (!consistent) {
        std::abort();
    }
    // Every sample byte is readable.
    unsigned sum = 0;
    for (std::uint8_t b : wav->samples) {
        sum += b;
    }
    return sum == 0xFFFFFFFFu ? 1 : 0;
}
