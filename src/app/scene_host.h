#pragma once
// The one object that holds the running scene: the document it plays, its
// playback on the graphics device, the scene clock (which stands still while
// the player is suspended or its frames pause) and the frame count. Main
// thread only; the device must outlive it.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "app/scene_playback.h"
#include "app/start_timeline.h"
#include "platform/gfx/device.h"

namespace lumivane {

class DS_Desktop;

enum class HostState { Running, Suspended };

class SceneHost {
  public:
    // Keeps a copy of the document, so that a resumed player can load it again.
    SceneHost(gfx::Device& device, std::span<const std::uint8_t> document);
    ~SceneHost();
    SceneHost(const SceneHost&) = delete;
    SceneHost& operator=(const SceneHost&) = delete;

    // Loads the document and starts up its first slide; throws FormatError
    // for a damaged document. `now` is the loop's clock in seconds; the
    // steps are marked on `timeline` when one is given.
    void Start(double now, StartTimeline* timeline = nullptr);
    // Starts up one more slide (its pictures and objects), for the time
    // between frames; false once every slide has, or while suspended. A
    // slide still waiting when it is shown starts up then.
    bool StartNextSlide() { return playback_ && playback_->StartNextSlide(); }
    // 0 stretch, 1 fit, 2 fill; kept for a scene loaded again on resume.
    void SetPicturePosition(std::int32_t mode);
    // The desktop icon overlay's filter: linear (2) with smoothing on, point (1) with it off.
    void SetIconSmoothing(bool on) { iconFilter_ = on ? 2 : 1; }
    int iconFilter() const { return iconFilter_; }
    // The desktop icon view drawn over every frame while it shows its icons; null for none.
    // It must outlive the host or be set back to null first.
    void SetDesktop(DS_Desktop* desktop) { desktop_ = desktop; }
    // Frame move, render and present. A lost device is reset first; while
    // that fails the frame is skipped. Nothing happens while suspended.
    void RenderFrame(double now);
    // The back buffer follows a new window size.
    void Resize(std::uint32_t width, std::uint32_t height);
    // Suspend destroys the scene and stops the clock; resume loads the
    // document again and lets the clock run on from where it stopped.
    void Suspend(double now);
    void Resume(double now);
    // While frames pause (nothing of the wallpaper can be seen, or on battery) the clock
    // holds too, so that slides and animations go on where they stopped.
    void PauseClock(bool paused, double now);

    HostState state() const { return state_; }
    // The scene's music list; null while no scene is loaded.
    const std::vector<DS_AudioFile>* audioFiles() const {
        return playback_ ? &playback_->root().audioFiles : nullptr;
    }
    std::uint64_t frames() const { return frames_; }
    // The scene clock: seconds played, without the suspended or paused time.
    double ClockAt(double now) const;

  private:
    void Load(StartTimeline* timeline = nullptr);
    bool ClockStopped() const { return state_ == HostState::Suspended || clockPaused_; }
    // Call after a change that may stop or start the clock; `wasStopped` is before it.
    void ClockChanged(bool wasStopped, double now);

    gfx::Device& device_;
    std::vector<std::uint8_t> document_;
    std::unique_ptr<ScenePlayback> playback_;
    std::int32_t picturePosition_ = 1;
    int iconFilter_ = 1;
    DS_Desktop* desktop_ = nullptr;
    HostState state_ = HostState::Running;
    std::uint64_t frames_ = 0;
    bool clockPaused_ = false;
    double clockStart_ = 0;  // loop time of scene time 0
    double stoppedAt_ = 0;   // loop time the clock stopped at
};

}  // namespace lumivane
