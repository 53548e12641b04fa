// Sound buffers as heard at the output: OpenAL Soft writes what it mixes into
// a WAV file, and each side of it is measured against the level the volume,
// pan and master level ask for.

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <thread>

#include "platform/audio/sound_device.h"
#include "test_audio.h"

namespace lumivane::audio {
namespace {

using test::Recording;
using test::Tone;
using test::WaveOutput;

constexpr PcmFormat kMono16{1, 22050, 16};
constexpr PcmFormat kStereo16{2, 44100, 16};
constexpr PcmFormat kMono8{1, 11025, 8};
constexpr PcmFormat kStereo8{2, 8000, 8};

void Sleep(double seconds) {
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

class SoundOutput : public ::testing::Test {
  protected:
    void SetUp() override { WaveOutput::Use(); }

    // Opens the output, lets `play` run on it and gives back what it wrote.
    static Recording Record(const std::function<void(SoundDevice&)>& play) {
        {
            SoundDevice device;
            EXPECT_TRUE(device.available()) << "the wave writer does not open";
            play(device);
        }
        return WaveOutput::Use().Read();
    }
};

// The amplitude each side has while a looping tone plays, relative to full
// scale; 8-bit samples of 127 steps are 127/128 of full scale.
TEST_F(SoundOutput, VolumePanAndMasterLevelSetEachSide) {
    const struct {
        const char* what;
        PcmFormat format;
        std::vector<double> input;  // amplitude per channel
        std::int32_t volume, pan, master;
        double left, right;  // expected amplitude at the output
    } cases[] = {
        {"16-bit mono at full level", kMono16, {0.5}, 0, 0, 0, 0.5, 0.5},
        {"8-bit mono at full level", kMono8, {0.5}, 0, 0, 0, 0.5 * 127 / 128, 0.5 * 127 / 128},
        {"16-bit stereo keeps its sides", kStereo16, {0.5, 0.25}, 0, 0, 0, 0.5, 0.25},
        {"8-bit stereo keeps its sides", kStereo8, {0, 0.5}, 0, 0, 0, 0, 0.5 * 127 / 128},
        {"volume -6 dB", kMono16, {0.5}, -600, 0, 0, 0.5 * 0.501, 0.5 * 0.501},
        {"volume -10000 is silence", kMono16, {0.5}, -10000, 0, 0, 0, 0},
        {"pan -10000 is left only", kMono16, {0.5}, 0, -10000, 0, 0.5, 0},
        {"pan 10000 is right only", kMono16, {0.5}, 0, 10000, 0, 0, 0.5},
        {"pan 2000 lowers the left side 20 dB", kStereo16, {0.5, 0.5}, 0, 2000, 0, 0.05, 0.5},
        {"volume and pan add up", kMono16, {0.5}, -600, -600, 0, 0.5 * 0.501, 0.5 * 0.251},
        {"master -20 dB", kMono16, {0.5}, 0, 0, -2000, 0.05, 0.05},
        {"master -10000 is silence", kMono16, {0.5}, 0, 0, -10000, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Recording out = Record([&](SoundDevice& device) {
            device.SetMasterVolume(c.master);
            SoundBuffer sound = device.CreateBuffer(c.format, Tone(c.format, 0.1, c.input));
            ASSERT_FALSE(sound.empty());
            sound.SetVolume(c.volume);
            sound.SetPan(c.pan);
            sound.Play(true);
            Sleep(0.35);
        });
        // From the first sound on either side to the last, the tone loops;
        // before and after (opening and closing the output) there is silence.
        if (c.left == 0 && c.right == 0) {
            EXPECT_EQ(out.Peak(0), 0.0f);
            EXPECT_EQ(out.Peak(1), 0.0f);
            continue;
        }
        auto heard = out.Segments(0, 0.0005);
        const auto right = out.Segments(1, 0.0005);
        heard.insert(heard.end(), right.begin(), right.end());
        ASSERT_FALSE(heard.empty());
        double start = heard.front().first;
        double end = heard.front().second;
        for (const auto& [from, to] : heard) {
            start = std::min(start, from);
            end = std::max(end, to);
        }
        start += 0.02;
        end -= 0.02;
        ASSERT_GT(end - start, 0.1) << "too little was played";
        EXPECT_NEAR(out.Rms(0, start, end) * std::sqrt(2.0), c.left, 0.03 * c.left + 1e-4);
        EXPECT_NEAR(out.Rms(1, start, end) * std::sqrt(2.0), c.right, 0.03 * c.right + 1e-4);
    }
}

// A stereo sound whose first half sounds on the left and second half on the
// right shows where each play starts: it plays a while, stops, waits and plays
// again, with or without a rewind between.
TEST_F(SoundOutput, StopKeepsThePositionAndRewindGoesBackToTheStart) {
    std::vector<std::uint8_t> samples = Tone(kStereo16, 0.3, {0.5, 0});
    const std::vector<std::uint8_t> second = Tone(kStereo16, 0.3, {0, 0.5});
    samples.insert(samples.end(), second.begin(), second.end());
    for (const bool rewind : {false, true}) {
        SCOPED_TRACE(rewind ? "with rewind" : "without rewind");
        const Recording out = Record([&](SoundDevice& device) {
            SoundBuffer sound = device.CreateBuffer(kStereo16, samples);
            sound.Play(false);
            Sleep(0.1);
            sound.Stop();
            EXPECT_FALSE(sound.IsPlaying());
            Sleep(0.15);
            if (rewind) {
                EXPECT_TRUE(sound.Rewind());
            }
            sound.Play(false);
            Sleep(0.8);
            EXPECT_FALSE(sound.IsPlaying()) << "a sound played once ends by itself";
        });
        const auto left = out.Segments(0, 0.02, 0.02);
        const auto right = out.Segments(1, 0.02, 0.02);
        ASSERT_EQ(left.size(), 2u) << "two plays, a pause between";
        ASSERT_EQ(right.size(), 1u) << "the second half is heard once, at the end";
        const double firstPlay = left[0].second - left[0].first;
        const double secondLeft = left[1].second - left[1].first;
        EXPECT_NEAR(secondLeft, rewind ? 0.3 : 0.3 - firstPlay, 0.02);
        EXPECT_NEAR(right[0].second - right[0].first, 0.3, 0.02);
        EXPECT_NEAR(right[0].first, left[1].second, 0.02) << "the halves follow each other";
    }
}

// While the output is stopped nothing is mixed: the wave writer, which writes
// in real time, writes nothing more. (It cannot show the resumed output: it
// finishes its file when stopped.)
TEST_F(SoundOutput, StoppedOutputMixesNothing) {
    const Recording out = Record([&](SoundDevice& device) {
        SoundBuffer sound = device.CreateBuffer(kMono16, Tone(kMono16, 0.1, {0.5}));
        sound.Play(true);
        Sleep(0.3);
        device.Stop();
        EXPECT_FALSE(device.running());
        Sleep(0.7);
        EXPECT_TRUE(sound.IsPlaying()) << "buffers keep their state while the output stops";
    });
    EXPECT_GT(out.Rms(0, 0.15, 0.25), 0.3) << "it played before the stop";
    EXPECT_LT(out.seconds(), 0.6) << "the output wrote while it was stopped";
}

TEST_F(SoundOutput, UnplayableFormatsGiveEmptyBuffers) {
    SoundDevice device;
    const std::vector<std::uint8_t> samples(64, 0);
    EXPECT_TRUE(device.CreateBuffer({3, 44100, 16}, samples).empty()) << "three channels";
    EXPECT_TRUE(device.CreateBuffer({1, 44100, 24}, samples).empty()) << "24 bits";
    EXPECT_TRUE(device.CreateBuffer({1, 0, 16}, samples).empty()) << "no rate";
    EXPECT_TRUE(device.CreateBuffer(kStereo16, std::span(samples).first(3)).empty())
        << "less than a frame";
    SoundBuffer empty;
    EXPECT_FALSE(empty.Rewind());
    empty.Play(true);
    EXPECT_FALSE(empty.IsPlaying());
}

}  // namespace
}  // namespace lumivane::audio
