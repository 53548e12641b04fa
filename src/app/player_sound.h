#pragma once
// The player's sound: the sound device for scene sounds (installed as the
// process-wide one), the music list, the master and music levels from the
// settings, and the private directory embedded music is written to.
//
// One per process, main thread only: construct it before other threads start
// (it quiets the audio libraries through the environment), Start() it on the
// thread whose main loop delivers music events. Nothing fails: without an
// output, a sound server or a decoder, sound is off (said only by Diagnose).

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "document/scene_services.h"
#include "platform/audio/music_player.h"
#include "platform/audio/sound_device.h"
#include "platform/system/private_temp_dir.h"
#include "slideshow/audio_file.h"
#include "sound/music_playlist.h"

namespace lumivane {

struct PlayerSoundOptions {
    // The music's audio output as a GStreamer element description; empty: the
    // desktop's default output (tests use a fake one).
    std::string musicOutput;
};

class PlayerSound {
  public:
    explicit PlayerSound(PlayerSoundOptions options = {});
    // Stops, removes the process-wide sound device and the temporary directory.
    ~PlayerSound();
    PlayerSound(const PlayerSound&) = delete;
    PlayerSound& operator=(const PlayerSound&) = delete;

    // The first call opens the sound device (the primary buffer plays) and
    // the music player and installs the device as the process-wide one; a
    // call after Stop() lets the output play again. Either way the last
    // levels given to SetVolume are applied.
    void Start();
    // Volume 0 ... 100 and mute, from the settings: sets the master and the
    // music level together, at once (also before Start, for later).
    void SetVolume(int volume, bool mute);
    // Plays the scene's music list from its first file, forever; an empty
    // list plays nothing. Call after the scene has started. Music stays
    // silent until SetVolume has been called once.
    void StartMusic(const std::vector<DS_AudioFile>& files);
    // For suspend and exit: the master level goes to full and the output
    // stops, then the music stops.
    void Stop();
    // While nothing of the wallpaper can be seen: the music holds where it is.
    void PauseMusic(bool paused);

    // What plays, for tests and diagnostics; null before Start().
    audio::SoundDevice* device() const { return device_.get(); }
    audio::MusicPlayer* music() const { return music_.get(); }
    const MusicPlaylist* playlist() const { return playlist_.get(); }
    // The master and music levels the settings ask for.
    std::int32_t masterLevel() const { return masterLevel_; }
    std::int32_t musicLevel() const { return musicLevel_; }
    const PrivateTempDir& temporaryFiles() const { return temp_; }
    // For an exit that skips the destructors (the display was lost).
    void RemoveTemporaryFiles() { temp_.Remove(); }

  private:
    void ApplyLevels();

    PlayerSoundOptions options_;
    PrivateTempDir temp_;  // outlives the music that plays from it
    std::unique_ptr<audio::SoundDevice> device_;
    std::unique_ptr<audio::MusicPlayer> music_;
    std::unique_ptr<MusicPlaylist> playlist_;
    std::optional<ScopedSoundDevice> installed_;
    std::int32_t masterLevel_ = 0;
    std::int32_t musicLevel_ = -10000;
};

}  // namespace lumivane
