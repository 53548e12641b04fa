// Sound items in a playing slideshow, heard through OpenAL Soft's wave-file
// writer: a looping sound sounds exactly while its slide shows, a sound of the
// random mode plays at the first frame and then after each interval. Frames
// come in real time, since the writer writes in real time.

#include <gtest/gtest.h>

#include <chrono>
#include <thread>
#include <vector>

#include "params/scene_random.h"
#include "platform/audio/test_audio.h"
#include "sound/sound_object.h"
#include "sound_scene.h"

namespace lumivane {
namespace {

using test::Bytes;
using test::MakeSlide;
using test::MakeSoundItem;
using test::Recording;
using test::SoundScene;
using test::Tone;
using test::WaveOutput;

constexpr audio::PcmFormat kMono16{1, 22050, 16};

// A WAV of a 440 Hz tone at half of full scale, `seconds` long.
Bytes ToneWav(double seconds) {
    return test::SimpleWav(kMono16, Tone(kMono16, seconds, {0.5}));
}

// Opens the output, installs it as the scene's sound device, lets `play`
// run with the seconds since then and gives back what the output wrote.
template <class Play>
Recording Record(Play&& play) {
    WaveOutput::Use();
    {
        audio::SoundDevice device;
        EXPECT_TRUE(device.available());
        ScopedSoundDevice installed(&device);
        const auto start = std::chrono::steady_clock::now();
        play([start] {
            return std::chrono::duration<float>(std::chrono::steady_clock::now() - start).count();
        });
    }
    return WaveOutput::Use().Read();
}

// Frames every 20 ms for `seconds` from the first; answers the times of the
// slide switches (the first frame included) and, last, the time of the last
// frame. Times count from the opening of the output, as the recording does.
std::vector<float> PlayFrames(DS_SlideShow_Light& show, float seconds,
                              const std::function<float()>& now) {
    std::vector<float> times;
    std::shared_ptr<DS_SlideContainer> shown;
    const float end = now() + seconds;
    float t = now();
    for (; t < end; t = now()) {
        show.FrameMove(t);
        if (show.currentSlide != shown) {
            shown = show.currentSlide;
            times.push_back(t);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    times.push_back(t);
    return times;
}

// Two slides of one second each show A, B, A. The sound sounds during the
// slides that hold it, and is silent during the others, from the start on.
TEST(SoundItems, LoopingSoundSoundsExactlyWhileItsSlideShows) {
    const struct {
        const char* what;
        int slideWithSound;
        bool damaged;
        bool heard[3];  // during A, B, A
    } cases[] = {
        {"on the first slide", 0, false, {true, false, true}},
        {"on the second slide", 1, false, {false, true, false}},
        {"a WAV without data on the first slide", 0, true, {false, false, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<float> starts;
        const Recording out = Record([&](const std::function<float()>& now) {
            SoundScene scene;
            const Bytes wav =
                c.damaged ? test::Riff({test::PcmFormatChunk(kMono16)}) : ToneWav(0.1);
            const FileLinkKey key = scene.AddWav(u"loop.wav", wav);
            scene.Install();
            DS_SlideShow_Light show;
            show.slides = {MakeSlide(0, 1, 0), MakeSlide(0, 1, 0)};
            show.slides[static_cast<std::size_t>(c.slideWithSound)]->sounds.push_back(
                MakeSoundItem(key, 0));
            show.StartScene();
            starts = PlayFrames(show, 2.7f, now);
        });
        ASSERT_EQ(starts.size(), 4u) << "slides A, B, A, then the end";
        for (std::size_t i = 0; i < 3; ++i) {
            // Away from the switches, where the output may lag by a mixing period.
            const double rms = out.Rms(0, starts[i] + 0.15, starts[i + 1] - 0.1);
            if (c.heard[i]) {
                EXPECT_NEAR(rms, 0.5 / std::sqrt(2.0), 0.02) << "slide " << i;
            } else {
                EXPECT_LT(rms, 0.001) << "slide " << i;
            }
        }
    }
}

// minInterval = maxInterval = 2: plays at the first frame, then at the first
// frame more than 2 s after each play, once each time.
TEST(SoundItems, RandomModeSoundPlaysAtTheFirstFrameAndAfterEachInterval) {
    std::vector<float> starts;
    const Recording out = Record([&](const std::function<float()>& now) {
        SoundScene scene;
        const FileLinkKey key = scene.AddWav(u"chirp.wav", ToneWav(0.15));
        scene.Install();
        DS_SlideShow_Light show;
        show.slides = {MakeSlide(0, 60, 0)};
        show.slides[0]->sounds.push_back(MakeSoundItem(key, 1, 2, 2));
        show.StartScene();
        starts = PlayFrames(show, 4.6f, now);
    });
    const auto plays = out.Segments(0);
    ASSERT_EQ(plays.size(), 3u) << "at about 0, 2 and 4 s of a 4.6 s run";
    EXPECT_NEAR(plays[0].first, starts[0], 0.15) << "the first play comes with the first frame";
    for (std::size_t i = 0; i < plays.size(); ++i) {
        EXPECT_NEAR(plays[i].second - plays[i].first, 0.15, 0.03) << "played once, " << i;
        if (i > 0) {
            const double interval = plays[i].first - plays[i - 1].first;
            EXPECT_GT(interval, 1.9) << i;
            EXPECT_LT(interval, 2.25) << i;
        }
    }
}

// The next play time is t + minInterval + r / 32767 * (maxInterval -
// minInterval), with r the scene generator's next value; the interval is drawn
// even when nothing can play, and nothing is drawn before that time.
TEST(SoundItems, NextPlayTimeComesFromTheSceneGenerator) {
    const struct {
        std::uint32_t minInterval, maxInterval;
    } cases[] = {{2, 2}, {1, 5}, {0, 30}, {5, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.minInterval) + " ... " + std::to_string(c.maxInterval));
        auto item = MakeSoundItem({u"none.wav", 1}, 1, c.minInterval, c.maxInterval);
        const auto object = item->CreateObject();  // no sound device: silent
        auto& control = static_cast<DS_WAV_Constructor&>(*object->constructor());
        SceneSrand(11);
        std::uint32_t state = 11;
        const auto next = [&state] {
            state = state * 214013u + 2531011u;
            return static_cast<float>((state >> 16) & 0x7FFF);
        };
        object->Update(0.0f);
        EXPECT_EQ(control.nextPlayTime, 0.0f) << "plays only once t is past the next play time";
        object->Update(0.5f);
        const float min = static_cast<float>(c.minInterval);
        const float max = static_cast<float>(c.maxInterval);
        const float expected = 0.5f + (min + next() / 32767.0f * (max - min));
        EXPECT_FLOAT_EQ(control.nextPlayTime, expected);
        object->Update(expected - 0.01f);
        EXPECT_FLOAT_EQ(control.nextPlayTime, expected) << "not yet";
        EXPECT_EQ(static_cast<float>(SceneRand()), next()) << "one draw per play";
    }
}

TEST(SoundItems, SoundObjectFollowsTheSlidesCalls) {
    auto item = MakeSoundItem({u"none.wav", 1}, 1, 2, 2);
    const auto object = item->CreateObject();
    auto& sound = dynamic_cast<DS_Sound&>(*object);
    auto& control = static_cast<DS_WAV_Constructor&>(sound.control());
    EXPECT_NE(&control, item.get()) << "the object owns a copy";
    EXPECT_TRUE(sound.active());
    sound.SetActive(false);
    sound.Update(10.0f);
    EXPECT_EQ(control.nextPlayTime, 0.0f) << "an inactive sound is not ticked";
    sound.SetActive(true);
    sound.Update(10.0f);
    EXPECT_EQ(control.nextPlayTime, 12.0f);
}

}  // namespace
}  // namespace lumivane
