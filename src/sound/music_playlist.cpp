/*
 * Keeps a ring over a list of paths: Start resets the position and the failure count and plays the
 * first file, and each player event then starts the next one. OnEvent counts failures in a row and
 * stops the ring once their number reaches the number of files.
 */
#include "sound/music_playlist.h"

#include <string>
#include <utility>

#include "platform/system/diagnostics.h"

namespace lumivane {

MusicPlaylist::MusicPlaylist(audio::MusicPlayer& player) : player_(player) {
    player_.SetEventHandler([this](audio::MusicEvent event) { OnEvent(event); });
}

MusicPlaylist::~MusicPlaylist() {
    // The handler is cleared before Stop so that the player no longer calls OnEvent on a playlist
    // that is being destroyed.
    player_.SetEventHandler({});
    Stop();
}

void MusicPlaylist::Start(std::vector<std::filesystem::path> files) {
    Stop();
    files_ = std::move(files);
    next_ = 0;
    failures_ = 0;
    // When the player is not available, playing_ stays false, so any event that arrives is
    // ignored.
    if (!files_.empty() && player_.available()) {
        playing_ = true;
        PlayNext();
    }
}

void MusicPlaylist::Stop() {
    if (playing_) {
        player_.Stop();
        playing_ = false;
    }
}

void MusicPlaylist::PlayNext() {
    const std::filesystem::path& file = files_[next_];
    // next_ wraps to 0 after the last file. With three files, playing index 2 sets next_ back to
    // 0.
    next_ = next_ + 1 < files_.size() ? next_ + 1 : 0;
    player_.Play(file);
}

void MusicPlaylist::OnEvent(audio::MusicEvent event) {
    if (!playing_) {
        return;
    }
    if (event == audio::MusicEvent::kEndOfStream) {
        failures_ = 0;
    } else if (++failures_ >= files_.size()) {
        Diagnose("no music: none of the " + std::to_string(files_.size()) +
                 " music files can be played");
        Stop();
        return;
    }
    PlayNext();
}

}  // namespace lumivane
