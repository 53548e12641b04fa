/*
 * Wraps one ScenePlayback together with the state that must outlive it: the document bytes, the
 * picture position and a scene clock that stands still while the host is suspended or paused.
 * Start and Resume build the playback through Load, Suspend drops it, and RenderFrame drives it
 * with the clock time.
 */
#include "app/scene_host.h"

#include "desktop/desktop_icon_view.h"
#include "scene/scene_document.h"

namespace lumivane {

SceneHost::SceneHost(gfx::Device& device, std::span<const std::uint8_t> document)
    : device_(device), document_(document.begin(), document.end()) {}

SceneHost::~SceneHost() = default;

void SceneHost::Load(StartTimeline* timeline) {
    LoadedSceneDocument loaded = LoadSceneDocument(document_);
    if (timeline != nullptr) {
        timeline->Mark("document");
    }
    playback_ = std::make_unique<ScenePlayback>(device_, std::move(loaded.document),
                                                ScenePlayback::SlideStartUp::First, timeline);
    // The position is applied again on every load, so a scene loaded again on resume keeps the
    // last position.
    playback_->SetPicturePosition(picturePosition_);
}

void SceneHost::Start(double now, StartTimeline* timeline) {
    // Set before Load, so scene time 0 is the loop time that Start was called with.
    clockStart_ = now;
    Load(timeline);
}

void SceneHost::SetPicturePosition(std::int32_t mode) {
    picturePosition_ = mode;
    if (playback_) {
        playback_->SetPicturePosition(mode);
    }
}

double SceneHost::ClockAt(double now) const {
    // While the clock is stopped it reads the stop time, so it stands still.
    return (ClockStopped() ? stoppedAt_ : now) - clockStart_;
}

void SceneHost::ClockChanged(bool wasStopped, double now) {
    const bool stopped = ClockStopped();
    if (stopped && !wasStopped) {
        stoppedAt_ = now;
    } else if (!stopped && wasStopped) {
        // Shifts the start by the stopped span. For example, stopped at 10 and resumed at 15, a
        // start of 2 becomes 7, so ClockAt(15) gives 8, the same as at 10.
        clockStart_ += now - stoppedAt_;
    }
}

void SceneHost::PauseClock(bool paused, double now) {
    const bool wasStopped = ClockStopped();
    clockPaused_ = paused;
    ClockChanged(wasStopped, now);
}

void SceneHost::RenderFrame(double now) {
    if (state_ == HostState::Suspended || !playback_) {
        return;
    }
    // A device that is not Ok is reset with 0, 0 first, and the frame is skipped while that reset
    // fails.
    if (device_.status() != gfx::DeviceStatus::Ok && !playback_->ResetDevice(0, 0)) {
        return;
    }
    playback_->FrameMove(ClockAt(now));
    const OverlayPicture* icons =
        desktop_ != nullptr && desktop_->shown() ? &desktop_->Paint() : nullptr;
    if (playback_->FrameRender(icons, static_cast<std::uint32_t>(iconFilter_))) {
        device_.present();
        // Only frames that were rendered and presented are counted.
        ++frames_;
    }
}

void SceneHost::Resize(std::uint32_t width, std::uint32_t height) {
    if (playback_) {
        playback_->ResetDevice(width, height);
    } else {
        // With no scene loaded, only the device itself needs the new size.
        device_.reset(width, height);
    }
}

void SceneHost::Suspend(double now) {
    if (state_ == HostState::Suspended) {
        return;
    }
    playback_.reset();
    // Read before the state changes, so ClockChanged sees the transition.
    const bool wasStopped = ClockStopped();
    state_ = HostState::Suspended;
    ClockChanged(wasStopped, now);
}

void SceneHost::Resume(double now) {
    if (state_ != HostState::Suspended) {
        return;
    }
    const bool wasStopped = ClockStopped();
    state_ = HostState::Running;
    ClockChanged(wasStopped, now);
    Load();
}

}  // namespace lumivane
