#pragma once
// Sound for tests without a sound card. OpenAL Soft writes what it mixes into
// a WAV file of the test process (its wave-file backend, 16-bit stereo at
// 44100 Hz), which the tests read back and measure; test tones and files are
// made here, in a private directory of the process.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio/pcm_format.h"
#include "platform/system/frame_loop.h"
#include "sound/wav_file.h"

namespace lumivane::test {

// A directory of this test process, removed at exit.
inline const std::filesystem::path& ProcessTempDir() {
    struct Dir {
        Dir() {
            std::string pattern = ::testing::TempDir() + "lumivane-audio-XXXXXX";
            if (mkdtemp(pattern.data()) != nullptr) {
                path = pattern;
            }
        }
        ~Dir() {
            std::error_code ignored;
            std::filesystem::remove_all(path, ignored);
        }
        std::filesystem::path path;
    };
    static const Dir dir;
    return dir.path;
}

// What the output played: one float per sample and channel, -1 ... 1.
struct Recording {
    static constexpr double kRate = 44100;
    std::vector<float> channel[2];  // left, right

    std::size_t frames() const { return channel[0].size(); }
    double seconds() const { return static_cast<double>(frames()) / kRate; }

    double Rms(int side, double from, double to) const {
        const auto& x = channel[side];
        const auto a = static_cast<std::size_t>(std::max(0.0, from) * kRate);
        const auto b = std::min(x.size(), static_cast<std::size_t>(std::max(0.0, to) * kRate));
        double sum = 0;
        for (std::size_t i = a; i < b; ++i) {
            sum += double{x[i]} * x[i];
        }
        return b > a ? std::sqrt(sum / static_cast<double>(b - a)) : 0.0;
    }
    double Peak(int side) const {
        float peak = 0;
        for (float v : channel[side]) {
            peak = std::max(peak, std::fabs(v));
        }
        return peak;
    }
    // Runs of sound on one side, as (start, end) seconds, in blocks of 5 ms
    // whose level is above `level`; gaps shorter than `bridge` are joined.
    std::vector<std::pair<double, double>> Segments(int side, double level = 0.02,
                                                    double bridge = 0.05) const {
        constexpr double kBlock = 0.005;
        std::vector<std::pair<double, double>> runs;
        for (double t = 0; t + kBlock <= seconds(); t += kBlock) {
            if (Rms(side, t, t + kBlock) < level) {
                continue;
            }
            if (!runs.empty() && t - runs.back().second <= bridge) {
                runs.back().second = t + kBlock;
            } else {
                runs.push_back({t, t + kBlock});
            }
        }
        return runs;
    }
};

// Points this process's OpenAL Soft at its wave-file writer. Call before the
// first sound device opens: OpenAL Soft reads its configuration once. Every
// device opened afterwards writes the same file, starting it afresh.
class WaveOutput {
  public:
    static const WaveOutput& Use() {
        static const WaveOutput output;
        return output;
    }

    // What the last device wrote, once it is closed (its buffers let go too).
    Recording Read() const {
        Recording recording;
        std::ifstream in(file_, std::ios::binary);
        const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                              std::istreambuf_iterator<char>()};
        const auto wav = ParseWav(bytes);
        EXPECT_TRUE(wav && wav->format.channels == 2 && wav->format.bitsPerSample == 16 &&
                    wav->format.sampleRate == Recording::kRate)
            << "the wave writer's output is not 16-bit stereo at 44100 Hz: " << file_;
        if (!wav) {
            return recording;
        }
        for (std::size_t i = 0; i + 4 <= wav->samples.size(); i += 4) {
            for (int side = 0; side < 2; ++side) {
                const std::uint8_t* p = wav->samples.data() + i + 2 * side;
                const auto value = static_cast<std::int16_t>(p[0] | (p[1] << 8));
                recording.channel[side].push_back(static_cast<float>(value) / 32768.0f);
            }
        }
        return recording;
    }

  private:
    WaveOutput() : file_(ProcessTempDir() / "output.wav") {
        const std::filesystem::path config = ProcessTempDir() / "alsoft.conf";
        std::ofstream(config) << "drivers = wave\n"
                                 "channels = stereo\n"
                                 "sample-type = int16\n"
                                 "frequency = 44100\n"
                                 "dither = false\n"
                                 "output-limiter = false\n"
                                 "[wave]\n"
                                 "file = "
                              << file_.string() << "\n";
        setenv("ALSOFT_CONF", config.c_str(), 1);
        setenv("ALSOFT_DRIVERS", "wave", 1);
    }

    std::filesystem::path file_;
};

// PCM samples of a sine tone: `amplitude` 0 ... 1 of full scale per channel
// (one value for mono), `seconds` long.
inline std::vector<std::uint8_t> Tone(const audio::PcmFormat& format, double seconds,
                                      std::vector<double> amplitude, double hz = 440) {
    const auto frames = static_cast<std::size_t>(seconds * format.sampleRate);
    std::vector<std::uint8_t> out;
    for (std::size_t f = 0; f < frames; ++f) {
        const double wave =
            std::sin(2 * 3.14159265358979 * hz * static_cast<double>(f) / format.sampleRate);
        for (std::size_t c = 0; c < format.channels; ++c) {
            const double v = amplitude[c] * wave;
            if (format.bitsPerSample == 8) {
                out.push_back(static_cast<std::uint8_t>(std::lround(128 + 127 * v)));
            } else {
                const auto s = static_cast<std::int16_t>(std::lround(32767 * v));
                out.push_back(static_cast<std::uint8_t>(s & 0xFF));
                out.push_back(static_cast<std::uint8_t>((s >> 8) & 0xFF));
            }
        }
    }
    return out;
}

// Runs the thread's main loop until `done` answers true (checked every few
// milliseconds) or `seconds` have passed; true when `done` was met.
inline bool RunMainLoopUntil(const std::function<bool()>& done, double seconds) {
    const double deadline = FrameLoop::Now() + seconds;
    bool met = false;
    FrameLoop* running = nullptr;
    FrameLoop loop([&] {
        met = done();
        if (met || FrameLoop::Now() > deadline) {
            running->Quit();
        }
    });
    running = &loop;
    loop.Arm(5);
    loop.Run();
    return met;
}

// Runs the main loop for `seconds`.
inline void RunMainLoopFor(double seconds) {
    RunMainLoopUntil([] { return false; }, seconds);
}

// A sound file made by sox in the process's directory: a `seconds` long sine
// tone of `hz`, in the format its name ends with (.wav, .ogg, ...).
inline std::filesystem::path SoxTone(const std::string& name, double seconds, int hz) {
    const std::filesystem::path path = ProcessTempDir() / name;
    const std::string command = "sox -n -r 44100 -c 2 '" + path.string() + "' synth " +
                                std::to_string(seconds) + " sine " + std::to_string(hz) +
                                " vol 0.5 2>/dev/null";
    EXPECT_EQ(std::system(command.c_str()), 0) << "sox is needed: " << command;
    return path;
}

}  // namespace lumivane::test
