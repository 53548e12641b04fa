#pragma once
// The scene's music list played in order, forever: the end of each file
// starts the next one, and the last is followed by the first. A file that
// cannot be played is skipped; when every file has failed in a row the list
// stops. Events arrive through the music player on the main loop. Main
// thread only; the player must outlive the playlist.

#include <cstddef>
#include <filesystem>
#include <vector>

#include "platform/audio/music_player.h"

namespace lumivane {

class MusicPlaylist {
  public:
    explicit MusicPlaylist(audio::MusicPlayer& player);
    ~MusicPlaylist();
    MusicPlaylist(const MusicPlaylist&) = delete;
    MusicPlaylist& operator=(const MusicPlaylist&) = delete;

    // Plays `files` from the first; an empty list stops the music.
    void Start(std::vector<std::filesystem::path> files);
    void Stop();

    bool playing() const { return playing_; }
    const std::vector<std::filesystem::path>& files() const { return files_; }

  private:
    void PlayNext();
    void OnEvent(audio::MusicEvent event);

    audio::MusicPlayer& player_;
    std::vector<std::filesystem::path> files_;
    std::size_t next_ = 0;      // index of the file that plays after the current one
    std::size_t failures_ = 0;  // files that failed since the last one that played to its end
    bool playing_ = false;
};

}  // namespace lumivane
