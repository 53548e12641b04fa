// The sound code with no audio output at all: OpenAL Soft finds no backend
// and GStreamer has no plugins (so no playbin and no audio sink). A scene
// with sound items and music plays on silently, prints nothing unless
// diagnostics are on, and then says what is missing.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "app/player_sound.h"
#include "platform/audio/test_audio.h"
#include "platform/system/diagnostics.h"
#include "sound_scene.h"

namespace lumivane {
namespace {

namespace fs = std::filesystem;

// What the process writes to standard error while it lives.
class CapturedStderr {
  public:
    CapturedStderr() : file_(test::ProcessTempDir() / "stderr.txt") {
        std::fflush(stderr);
        saved_ = dup(2);
        const int fd = open(file_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~CapturedStderr() { Release(); }
    CapturedStderr(const CapturedStderr&) = delete;
    CapturedStderr& operator=(const CapturedStderr&) = delete;

    std::string Text() {
        Release();
        std::ifstream in(file_);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

  private:
    void Release() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    fs::path file_;
    int saved_ = -1;
};

class NoAudioOutput : public ::testing::Test {
  protected:
    // Read by OpenAL Soft and GStreamer when first used, which no test of this
    // program does before this.
    void SetUp() override {
        const fs::path none = test::ProcessTempDir() / "no-plugins";
        fs::create_directories(none);
        setenv("ALSOFT_DRIVERS", "null-nonexistent", 1);
        setenv("GST_PLUGIN_SYSTEM_PATH_1_0", none.c_str(), 1);
        setenv("GST_PLUGIN_PATH_1_0", none.c_str(), 1);
        setenv("GST_REGISTRY_1_0", (test::ProcessTempDir() / "registry.bin").c_str(), 1);
        SetDiagnostics(false);
    }
    void TearDown() override { SetDiagnostics(false); }

    // A player with sound, two slides with a looping and a random sound, and
    // music, played for a few frames across a slide switch, suspended,
    // resumed and ended.
    static void PlayScene() {
        PlayerSound sound;
        sound.SetVolume(80, false);
        sound.Start();
        EXPECT_FALSE(sound.device()->available());
        EXPECT_FALSE(sound.music()->available());
        {
            test::SoundScene scene;
            const auto key =
                scene.AddWav(u"tone.wav", test::SimpleWav({1, 8000, 8}, test::Bytes(800, 0x80)));
            scene.Install();
            DS_SlideShow_Light show;
            show.slides = {test::MakeSlide(0, 1, 0), test::MakeSlide(0, 1, 0)};
            show.slides[0]->sounds.push_back(test::MakeSoundItem(key, 0));
            show.slides[1]->sounds.push_back(test::MakeSoundItem(key, 1, 0, 1));
            show.StartScene();
            ByteVector song{'O', 'g', 'g', 'S'};
            DS_AudioFile music;
            music.file.name = u"C:\\Music\\song.ogg";
            music.file.data = song;
            sound.StartMusic({music});
            EXPECT_FALSE(sound.playlist()->playing());
            for (float t = 0; t < 3; t += 0.1f) {
                show.FrameMove(t);
            }
            test::RunMainLoopFor(0.1);
            sound.SetVolume(0, true);
            sound.Stop();
        }
        sound.Start();
        sound.Stop();
    }
};

TEST_F(NoAudioOutput, SceneAndMusicPlayOnSilentlyAndQuietly) {
    CapturedStderr captured;
    PlayScene();
    EXPECT_EQ(captured.Text(), "");
}

TEST_F(NoAudioOutput, DiagnosticsSayWhatIsMissing) {
    SetDiagnostics(true);
    CapturedStderr captured;
    PlayScene();
    const std::string text = captured.Text();
    EXPECT_NE(text.find("no sound: the audio output cannot be opened"), std::string::npos) << text;
    EXPECT_NE(text.find("no music: GStreamer's playbin is missing"), std::string::npos) << text;
}

}  // namespace
}  // namespace lumivane
