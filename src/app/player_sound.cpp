/*
 * Owns the sound device, the music player and its playlist. They are created together on the first
 * Start and kept through later Stop and Start calls. Volume levels are stored first and pushed by
 * ApplyLevels whenever the objects exist, so a volume set before Start still takes effect.
 */
#include "app/player_sound.h"

#include <utility>

#include "platform/audio/library_logs.h"
#include "sound/music_files.h"
#include "sound/sound_levels.h"

namespace lumivane {

PlayerSound::PlayerSound(PlayerSoundOptions options) : options_(std::move(options)) {
    audio::QuietAudioLibraries();
}

// installed_ holds device_.get(), so it is released first, then the playlist before the music
// player it refers to.
PlayerSound::~PlayerSound() {
    Stop();
    installed_.reset();
    playlist_.reset();
    music_.reset();
}

void PlayerSound::Start() {
    // Created only once; later calls reuse them.
    if (!device_) {
        device_ = std::make_unique<audio::SoundDevice>();
        music_ = std::make_unique<audio::MusicPlayer>(
            audio::MusicPlayerOptions{.audioSink = options_.musicOutput});
        playlist_ = std::make_unique<MusicPlaylist>(*music_);
        installed_.emplace(device_.get());
    }
    device_->Start();
    // Pushes the stored levels to a newly made or restarted device.
    ApplyLevels();
}

void PlayerSound::SetVolume(int volume, bool mute) {
    masterLevel_ = MasterLevel(volume, mute);
    musicLevel_ = MusicLevel(volume, mute);
    ApplyLevels();
}

void PlayerSound::ApplyLevels() {
    if (device_) {
        device_->SetMasterVolume(masterLevel_);
    }
    if (music_) {
        music_->SetVolume(musicLevel_);
    }
}

void PlayerSound::StartMusic(const std::vector<DS_AudioFile>& files) {
    // Before the first Start there is no playlist, and music is ignored.
    if (!playlist_) {
        return;
    }
    playlist_->Stop();
    playlist_->Start(PrepareMusicFiles(files, temp_));
}

void PlayerSound::PauseMusic(bool paused) {
    if (music_) {
        music_->SetPaused(paused);
    }
}

void PlayerSound::Stop() {
    if (device_) {
        // The volume drops to zero before stopping; a later Start restores masterLevel_ through
        // ApplyLevels.
        device_->SetMasterVolume(0);
        device_->Stop();
    }
    if (playlist_) {
        playlist_->Stop();
    }
}

}  // namespace lumivane
