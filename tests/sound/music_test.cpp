// The music list and the player's sound: files play in turn forever through
// GStreamer with a fake output that plays in real time; embedded files are
// written into the player's private directory under safe names; the settings'
// volume and mute set the master and music levels, also while music plays.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "app/player_sound.h"
#include "platform/audio/levels.h"
#include "platform/audio/test_audio.h"
#include "platform/system/private_temp_dir.h"
#include "sound/music_files.h"
#include "sound/sound_levels.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;
using test::RunMainLoopFor;
using test::RunMainLoopUntil;
using test::SoxTone;

const PlayerSoundOptions kFakeOutput{"fakesink sync=true"};

DS_AudioFile OnDisk(const fs::path& path) {
    DS_AudioFile file;
    file.title = u"on disk";
    file.file.name = FromUtf8(path.string());
    return file;
}

DS_AudioFile Embedded(const std::u16string& storedPath, const ByteVector& bytes) {
    DS_AudioFile file;
    file.title = u"embedded";
    file.file.name = storedPath;
    file.file.data = bytes;
    file.file.size = static_cast<std::uint32_t>(bytes.size());
    return file;
}

ByteVector ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return ByteVector(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class PlayerSoundTest : public ::testing::Test {
  protected:
    void SetUp() override { test::WaveOutput::Use(); }

    // The files the music plays, in order, each time a new one starts, until
    // `count` have started.
    static std::vector<fs::path> Observe(const PlayerSound& sound, std::size_t count) {
        std::vector<fs::path> played;
        RunMainLoopUntil(
            [&] {
                const fs::path now = sound.music()->CurrentFile();
                if (!now.empty() && (played.empty() || played.back() != now)) {
                    played.push_back(now);
                }
                return played.size() >= count;
            },
            30);
        return played;
    }
};

// One file on disk and one embedded: 1, 2, 1, 2, 1, each to its end.
TEST_F(PlayerSoundTest, MusicListPlaysInTurnForever) {
    const fs::path one = SoxTone("one.wav", 0.3, 440);
    const fs::path two = SoxTone("two.ogg", 0.3, 660);
    PlayerSound sound(kFakeOutput);
    sound.Start();
    sound.StartMusic({OnDisk(one), Embedded(u"C:\\Music\\two.ogg", ReadBytes(two))});
    const fs::path written = sound.temporaryFiles().path() / "1" / "two.ogg";
    EXPECT_EQ(sound.playlist()->files(), (std::vector<fs::path>{one, written}));
    EXPECT_EQ(Observe(sound, 5), (std::vector<fs::path>{one, written, one, written, one}));
}

TEST_F(PlayerSoundTest, EmptyMusicListPlaysNothing) {
    PlayerSound sound(kFakeOutput);
    sound.Start();
    sound.StartMusic({});
    RunMainLoopFor(0.3);
    EXPECT_FALSE(sound.playlist()->playing());
    EXPECT_TRUE(sound.music()->CurrentFile().empty());
    EXPECT_TRUE(sound.temporaryFiles().path().empty()) << "nothing to write, no directory";
}

// A file that cannot be played is skipped; when none can, the music stops
// instead of trying forever.
TEST_F(PlayerSoundTest, FilesThatCannotPlayAreSkipped) {
    const fs::path good = SoxTone("good.wav", 0.2, 440);
    const fs::path bad = test::ProcessTempDir() / "bad.mp3";
    std::ofstream(bad, std::ios::binary) << std::string(2048, 'x');
    const fs::path worse = test::ProcessTempDir() / "worse.ogg";
    std::ofstream(worse, std::ios::binary) << "OggS but not really";

    PlayerSound sound(kFakeOutput);
    sound.Start();
    sound.StartMusic({OnDisk(bad), OnDisk(good)});
    std::size_t goodPlays = 0;
    fs::path last;
    RunMainLoopUntil(
        [&] {
            const fs::path now = sound.music()->CurrentFile();
            if (now != last && now == good) {
                ++goodPlays;
            }
            last = now;
            return goodPlays >= 2;
        },
        30);
    EXPECT_EQ(goodPlays, 2u) << "the good file plays again after the bad one";
    EXPECT_TRUE(sound.playlist()->playing());

    sound.StartMusic({OnDisk(bad), OnDisk(worse)});
    EXPECT_TRUE(RunMainLoopUntil([&] { return !sound.playlist()->playing(); }, 30));
    RunMainLoopFor(0.2);
    EXPECT_TRUE(sound.music()->CurrentFile().empty());
}

// Volume 0 ... 100 and mute give the master level (the primary buffer) and the
// music level; both reach the outputs when they change, while music plays.
TEST_F(PlayerSoundTest, VolumeAndMuteSetMasterAndMusicLevels) {
    const fs::path song = SoxTone("song.ogg", 5, 440);
    PlayerSound sound(kFakeOutput);
    sound.Start();
    EXPECT_EQ(sound.music()->volume(), -10000) << "music is silent until the settings apply";
    sound.StartMusic({OnDisk(song)});
    ASSERT_TRUE(RunMainLoopUntil([&] { return sound.music()->CurrentFile() == song; }, 20));
    const struct {
        int volume;
        bool mute;
        std::int32_t master, music;
    } cases[] = {
        {100, false, 0, 0},          {50, false, -2500, -2000}, {0, false, -5000, -4000},
        {100, true, -10000, -10000}, {1, false, -4950, -3960},  {99, false, -50, -40},
        {0, true, -10000, -10000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.volume) + (c.mute ? " muted" : ""));
        EXPECT_EQ(MasterLevel(c.volume, c.mute), c.master);
        EXPECT_EQ(MusicLevel(c.volume, c.mute), c.music);
        sound.SetVolume(c.volume, c.mute);
        EXPECT_EQ(sound.device()->masterVolume(), c.master);
        EXPECT_EQ(sound.music()->volume(), c.music);
        EXPECT_NEAR(sound.music()->PipelineVolume(), audio::AmplitudeOf(c.music), 1e-6);
    }
    EXPECT_EQ(sound.music()->CurrentFile(), song) << "the music plays on";
}

// Settings given before the start apply at the start; a stop (suspend, exit)
// sets the master level to full and stops output and music; the next start
// brings the settings' level back; the end removes the directory and the
// process-wide device.
TEST_F(PlayerSoundTest, StartStopAndEnd) {
    fs::path directory;
    {
        PlayerSound sound(kFakeOutput);
        sound.SetVolume(50, false);
        sound.Start();
        EXPECT_EQ(CurrentSoundDevice(), sound.device());
        EXPECT_EQ(sound.device()->masterVolume(), -2500);
        EXPECT_EQ(sound.music()->volume(), -2000);
        sound.StartMusic({Embedded(u"song.wav", ReadBytes(SoxTone("s.wav", 5, 440)))});
        directory = sound.temporaryFiles().path();
        ASSERT_TRUE(fs::is_regular_file(directory / "0" / "song.wav"));

        sound.Stop();
        EXPECT_EQ(sound.device()->masterVolume(), 0);
        EXPECT_FALSE(sound.device()->running());
        EXPECT_FALSE(sound.playlist()->playing());
        RunMainLoopFor(0.2);
        EXPECT_TRUE(sound.music()->CurrentFile().empty());

        sound.Start();
        EXPECT_TRUE(sound.device()->running());
        EXPECT_EQ(sound.device()->masterVolume(), -2500);
    }
    EXPECT_EQ(CurrentSoundDevice(), nullptr);
    EXPECT_FALSE(fs::exists(directory)) << "the private directory goes with the player";
}

TEST(MusicFiles, EmbeddedFileNameIsTheLastPartOfTheStoredPath) {
    const struct {
        std::u16string stored;
        std::optional<std::string> name;
    } cases[] = {
        {u"C:\\Music\\song.mp3", "song.mp3"},
        {u"song.ogg", "song.ogg"},
        {u"..\\..\\x", "x"},
        {u"a/../../b", "b"},
        {u"/etc/passwd", "passwd"},
        {u"mixed/dir\\name.wav", "name.wav"},
        {u"Musik\\L\u00e4rm.ogg", "L\u00e4rm.ogg"},
        {u"", std::nullopt},
        {u"C:\\Music\\", std::nullopt},
        {u"dir/.", std::nullopt},
        {u"..", std::nullopt},
        {u"a\\..", std::nullopt},
        {std::u16string(u"..\0x", 4), std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EmbeddedFileName(c.stored), c.name) << ToUtf8(c.stored);
    }
}

// Stored paths cannot place a file outside the private directory; a stored
// path that is a regular file on disk is played from there; other things on
// disk (a FIFO, a directory) are not opened.
TEST(MusicFiles, EmbeddedBytesLandInThePrivateDirectory) {
    const fs::path outside = test::ProcessTempDir() / "outside";
    fs::create_directories(outside / "inner");
    ASSERT_EQ(mkfifo((outside / "pipe.ogg").c_str(), 0600), 0);
    const fs::path onDisk = outside / "disk.ogg";
    std::ofstream(onDisk) << "on disk";
    const ByteVector bytes{'m', 'u', 's', 'i', 'c'};
    const ByteVector other{'o', 't', 'h', 'e', 'r'};
    const std::string up = (outside / "inner").string() + "/../../";

    PrivateTempDir temp("lumivane-music-test-");
    const std::vector<fs::path> files = PrepareMusicFiles(
        {
            Embedded(u"..\\..\\x.ogg", bytes),
            Embedded(FromUtf8(up + "a/../../b.ogg"), bytes),
            Embedded(u"..", bytes),
            Embedded(u"C:\\dir\\", bytes),
            Embedded(FromUtf8((outside / "pipe.ogg").string()), bytes),
            Embedded(FromUtf8(onDisk.string()), bytes),
            Embedded(FromUtf8((outside / "inner").string()), bytes),
            Embedded(u"D:\\other\\x.ogg", other),
            OnDisk(outside / "missing.ogg"),
        },
        temp);
    const fs::path dir = temp.path();
    ASSERT_FALSE(dir.empty());
    struct stat info {};
    ASSERT_EQ(stat(dir.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);
    EXPECT_EQ(info.st_uid, getuid());

    const std::vector<fs::path> expected = {
        dir / "0" / "x.ogg", dir / "1" / "b.ogg", dir / "4" / "pipe.ogg", onDisk,
        dir / "6" / "inner", dir / "7" / "x.ogg",
    };
    EXPECT_EQ(files, expected);
    for (const fs::path& file : expected) {
        if (file != onDisk) {
            EXPECT_EQ(ReadBytes(file), file.parent_path().filename() == "7" ? other : bytes)
                << file;
        }
    }
    EXPECT_FALSE(fs::exists(outside / "b.ogg"));
    EXPECT_FALSE(fs::exists(outside.parent_path() / "x.ogg"));
    EXPECT_EQ(ReadBytes(onDisk), (ByteVector{'o', 'n', ' ', 'd', 'i', 's', 'k'}));
    temp.Remove();
    EXPECT_FALSE(fs::exists(dir));
}

// A music entry whose name reads like a list position does not meet the
// folder of a duplicate name, whichever comes first.
TEST(MusicFiles, NamesNeverMeetTheFoldersOfDuplicates) {
    const ByteVector first{'1', 's', 't'}, second{'2', 'n', 'd'}, third{'3', 'r', 'd'};
    for (const auto& names : {std::vector<std::u16string>{u"a.ogg", u"a.ogg", u"1"},
                              std::vector<std::u16string>{u"2", u"a.ogg", u"a.ogg"}}) {
        PrivateTempDir temp("lumivane-music-test-");
        const std::vector<fs::path> files = PrepareMusicFiles(
            {Embedded(names[0], first), Embedded(names[1], second), Embedded(names[2], third)},
            temp);
        ASSERT_EQ(files.size(), 3u) << ToUtf8(names[2]);
        EXPECT_EQ(ReadBytes(files[0]), first);
        EXPECT_EQ(ReadBytes(files[1]), second);
        EXPECT_EQ(ReadBytes(files[2]), third);
    }
}

}  // namespace
}  // namespace lumivane
