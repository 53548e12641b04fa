#pragma once
// Music files played one at a time on the default audio output (GStreamer's
// playbin underneath; video and subtitles are left out). Only the parsers and
// decoders of WAV, Vorbis, Opus, FLAC and MP3 are used: a file in another
// format gives an error event, whatever plugins are installed. The end of a
// file and a failed file are reported as events on the GLib main context that
// was the thread's default when the player was made, so they arrive inside
// that thread's main loop, never from another thread.
//
// Main thread only. Nothing here fails loudly: without GStreamer's playbin or
// an audio output the player is off and every call does nothing (reported
// only through Diagnose); a file that cannot be decoded gives an error event.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

namespace lumivane::audio {

enum class MusicEvent {
    kEndOfStream,  // the file played to its end
    kError,        // the file cannot be played (missing decoder, damaged data, no output)
};

struct MusicPlayerOptions {
    // The audio output as a GStreamer element description, e.g. "fakesink
    // sync=false" for tests; empty: the desktop's default output.
    std::string audioSink;
};

class MusicPlayer {
  public:
    using EventHandler = std::function<void(MusicEvent)>;

    explicit MusicPlayer(const MusicPlayerOptions& options = {});
    ~MusicPlayer();
    MusicPlayer(const MusicPlayer&) = delete;
    MusicPlayer& operator=(const MusicPlayer&) = delete;

    bool available() const { return impl_ != nullptr; }

    // Stops what plays and starts `file` from its beginning. Events of the
    // file played before are dropped; a file that cannot start gives one
    // error event, never a second one for the same start.
    void Play(const std::filesystem::path& file);
    // Stops; no event follows.
    void Stop();
    // Holds the file that plays where it is, and lets it go on; nothing when idle.
    void SetPaused(bool paused);

    // Hundredths of a decibel, clamped to -10000 (silence) ... 0 (full);
    // takes effect at once, also while a file plays.
    void SetVolume(std::int32_t level);
    std::int32_t volume() const { return volume_; }
    // The linear volume the pipeline actually has, 0 ... 1 (0 when off).
    double PipelineVolume() const;
    // The file the pipeline is playing, empty when idle or off.
    std::filesystem::path CurrentFile() const;

    // Called on the main context for every event; replaces the previous one.
    void SetEventHandler(EventHandler handler) { handler_ = std::move(handler); }

  private:
    struct Impl;
    void OnEvent(MusicEvent event);

    std::unique_ptr<Impl> impl_;
    EventHandler handler_;
    std::int32_t volume_ = 0;
};

}  // namespace lumivane::audio
