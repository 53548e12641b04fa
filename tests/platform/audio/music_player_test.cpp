// The music player on GStreamer with a fake audio output: events arrive on the
// main loop of the thread that made the player, volume changes reach the
// pipeline while it plays, and a stopped or replaced file sends nothing more.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <thread>
#include <vector>

#include "platform/audio/music_player.h"
#include "test_audio.h"

namespace lumivane::audio {
namespace {

using test::RunMainLoopFor;
using test::RunMainLoopUntil;
using test::SoxTone;

// As fast as it decodes, or in real time like a sound card.
const MusicPlayerOptions kFastOutput{"fakesink sync=false"};
const MusicPlayerOptions kRealTimeOutput{"fakesink sync=true"};

struct EventLog {
    std::vector<MusicEvent> events;
    std::vector<std::thread::id> threads;

    void Attach(MusicPlayer& player) {
        player.SetEventHandler([this](MusicEvent event) {
            events.push_back(event);
            threads.push_back(std::this_thread::get_id());
        });
    }
};

TEST(MusicPlayer, EndOfFileArrivesOnTheMainLoopOfItsThread) {
    const auto file = SoxTone("end.wav", 0.2, 440);
    MusicPlayer player(kFastOutput);
    ASSERT_TRUE(player.available());
    EventLog log;
    log.Attach(player);
    player.Play(file);
    EXPECT_TRUE(log.events.empty()) << "no event before the loop runs";
    ASSERT_TRUE(RunMainLoopUntil([&] { return !log.events.empty(); }, 20));
    RunMainLoopFor(0.2);
    EXPECT_EQ(log.events, std::vector<MusicEvent>{MusicEvent::kEndOfStream});
    EXPECT_EQ(log.threads.front(), std::this_thread::get_id());
}

TEST(MusicPlayer, VolumeChangesReachThePipelineWhilePlaying) {
    const auto file = SoxTone("long.ogg", 3, 440);
    MusicPlayer player(kRealTimeOutput);
    player.Play(file);
    ASSERT_TRUE(RunMainLoopUntil([&] { return player.CurrentFile() == file; }, 20));
    const struct {
        std::int32_t level;
        double linear;
    } cases[] = {{0, 1.0}, {-2000, 0.1}, {-600, 0.501}, {-10000, 0.0}, {-20000, 0.0}, {500, 1.0}};
    for (const auto& c : cases) {
        player.SetVolume(c.level);
        EXPECT_NEAR(player.PipelineVolume(), c.linear, 0.001) << c.level;
    }
    EXPECT_EQ(player.CurrentFile(), file) << "the file plays on";
}

// Files that cannot be played give exactly one error each, on the main loop.
TEST(MusicPlayer, FileThatCannotPlayGivesOneError) {
    const std::filesystem::path garbage = test::ProcessTempDir() / "garbage.mp3";
    std::ofstream(garbage, std::ios::binary) << std::string(4096, 'x');
    const std::filesystem::path missing = test::ProcessTempDir() / "missing.ogg";
    for (const auto& file : {garbage, missing}) {
        SCOPED_TRACE(file.string());
        MusicPlayer player(kFastOutput);
        EventLog log;
        log.Attach(player);
        player.Play(file);
        ASSERT_TRUE(RunMainLoopUntil([&] { return !log.events.empty(); }, 20));
        RunMainLoopFor(0.3);
        EXPECT_EQ(log.events, std::vector<MusicEvent>{MusicEvent::kError});
    }
}

// What a file posted before it was stopped or replaced is dropped: a late end
// of the old file must not skip the new one.
// Files from scenes are decoded only by the allowed formats' elements: WAV, Vorbis and FLAC
// play to their end; Sun audio and a mu-law WAV, which installed plugins would decode, do not.
TEST(MusicPlayer, OnlyTheAllowedDecodersPlay) {
    const struct {
        const char* name;
        const char* sox_options;
        MusicEvent expected;
    } cases[] = {
        {"allowed.wav", "", MusicEvent::kEndOfStream},
        {"allowed.ogg", "", MusicEvent::kEndOfStream},
        {"allowed.flac", "", MusicEvent::kEndOfStream},
        {"sun.au", "", MusicEvent::kError},
        {"mulaw.wav", "-e u-law -b 8", MusicEvent::kError},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::filesystem::path file = test::ProcessTempDir() / c.name;
        const std::string command = std::string("sox -n -r 8000 -c 1 ") + c.sox_options + " '" +
                                    file.string() + "' synth 0.2 sine 440 2>/dev/null";
        ASSERT_EQ(std::system(command.c_str()), 0) << command;
        MusicPlayer player(kFastOutput);
        EventLog log;
        log.Attach(player);
        player.Play(file);
        ASSERT_TRUE(RunMainLoopUntil([&] { return !log.events.empty(); }, 20));
        EXPECT_EQ(log.events.front(), c.expected);
    }
}

TEST(MusicPlayer, StoppedOrReplacedFileSendsNothingMore) {
    const auto shortFile = SoxTone("short.wav", 0.05, 440);
    const auto longFile = SoxTone("long.wav", 3, 440);
    MusicPlayer player(kFastOutput);
    EventLog log;
    log.Attach(player);
    player.Play(shortFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // its end is posted by now
    player.Stop();
    RunMainLoopFor(0.3);
    EXPECT_TRUE(log.events.empty()) << "stopped";
    EXPECT_TRUE(player.CurrentFile().empty());

    MusicPlayer realTime(kRealTimeOutput);
    log.Attach(realTime);
    realTime.Play(shortFile);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    realTime.Play(longFile);
    RunMainLoopFor(0.3);
    EXPECT_TRUE(log.events.empty()) << "replaced";
    EXPECT_EQ(realTime.CurrentFile(), longFile);
}

TEST(MusicPlayer, OutputThatCannotBeMadeLeavesMusicOff) {
    MusicPlayer player(MusicPlayerOptions{"no-such-audio-output"});
    EXPECT_FALSE(player.available());
    EventLog log;
    log.Attach(player);
    player.Play(SoxTone("off.wav", 0.05, 440));
    player.SetVolume(-2000);
    RunMainLoopFor(0.2);
    EXPECT_TRUE(log.events.empty());
    EXPECT_TRUE(player.CurrentFile().empty());
    EXPECT_EQ(player.volume(), -2000);
}

}  // namespace
}  // namespace lumivane::audio
