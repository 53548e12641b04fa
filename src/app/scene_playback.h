#pragma once
// A loaded scene playing on a graphics device: the frame callbacks that the
// player and the tools drive. It builds the document's resources on the
// device, installs them with the device as the scene services, starts every
// slide, and then moves and draws one frame per call. Device loss is handled
// here: the scene lets its device resources go, the device is reset to the
// new size and the scene makes them again. One per process at a time, main
// thread only; the device must outlive it.

#include <cstdint>

#include "app/start_timeline.h"
#include "desktop/icon_overlay.h"
#include "document/document_resources.h"
#include "document/resource_cache.h"
#include "document/scene_services.h"
#include "params/scene_time.h"
#include "platform/gfx/device.h"
#include "scene/scene_document.h"

namespace lumivane {

class ScenePlayback {
  public:
    // Which slides start up (resources, runtime objects) when playback is made: all of
    // them, or the first, the others through StartNextSlide() or when they are shown.
    enum class SlideStartUp { All, First };

    // Marks its steps on `timeline` when one is given.
    ScenePlayback(gfx::Device& device, SceneDocument document,
                  SlideStartUp startUp = SlideStartUp::All, StartTimeline* timeline = nullptr);
    ~ScenePlayback();
    ScenePlayback(const ScenePlayback&) = delete;
    ScenePlayback& operator=(const ScenePlayback&) = delete;

    // 0 stretch, 1 fit, 2 fill, for every slide.
    void SetPicturePosition(std::int32_t mode);
    // Frame move at `time` seconds of the scene clock.
    void FrameMove(SceneTime time);
    // Begins the scene, clears to opaque black, draws the slide and its veil,
    // then the desktop icons when `icons` is given (filter: gfx::filter::Point or
    // Linear), and ends the scene; false (nothing drawn) while the device is lost.
    bool FrameRender(const OverlayPicture* icons = nullptr,
                     std::uint32_t iconFilter = gfx::filter::Point);
    // After a lost device or a new window size: releases, resets the device
    // to width x height (0 keeps the size) and restores. False while the
    // device cannot be reset yet; call again on a later frame.
    bool ResetDevice(std::uint32_t width, std::uint32_t height);

    // Starts up one slide that has not; false once every slide has.
    bool StartNextSlide() { return root_.StartNextSlide(); }

    DS_SlideShow_Light& root() { return root_; }
    DocumentResources& resources() { return resources_; }

  private:
    void SetDeviceState();

    gfx::Device& device_;
    DS_SlideShow_Light root_;
    ResourceCache cache_;
    DocumentResources resources_;
    ScopedSceneServices services_;
    IconOverlay iconOverlay_;
};

}  // namespace lumivane
