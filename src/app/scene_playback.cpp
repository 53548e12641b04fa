/*
 * Holds a loaded scene on a graphics device: its root, a cache, and the resources made through
 * that cache. FrameRender clears the frame and draws the root and then an optional desktop icon
 * overlay. ResetDevice and the destructor free device objects in the same order: overlay, root,
 * resources.
 */
#include "app/scene_playback.h"

namespace lumivane {

ScenePlayback::ScenePlayback(gfx::Device& device, SceneDocument document, SlideStartUp startUp,
                             StartTimeline* timeline)
    : device_(device),
      root_(std::move(document.root)),
      cache_(device),
      resources_(std::move(document.resources), device, cache_),
      services_(SceneServices{&device, &resources_}) {
    SetDeviceState();
    if (startUp == SlideStartUp::All) {
        root_.StartScene();
    } else {
        root_.StartFirstSlide();
    }
    if (timeline != nullptr) {
        timeline->Mark("slides");
    }
}

ScenePlayback::~ScenePlayback() {
    iconOverlay_.Release();
    root_.OnLostDevice();
    resources_.ReleaseDeviceObjects();
}

void ScenePlayback::SetDeviceState() {
    // The frame is opaque: alpha stays as the clear leaves it.
    device_.setRenderState(gfx::RenderState::ColorWriteEnable,
                           gfx::colorWrite::Red | gfx::colorWrite::Green | gfx::colorWrite::Blue);
}

void ScenePlayback::SetPicturePosition(std::int32_t mode) {
    root_.SetPicturePosition(mode);
}

void ScenePlayback::FrameMove(SceneTime time) {
    root_.FrameMove(time);
}

bool ScenePlayback::FrameRender(const OverlayPicture* icons, std::uint32_t iconFilter) {
    // False means nothing was drawn, and the caller does not present.
    if (device_.status() != gfx::DeviceStatus::Ok || !device_.beginScene()) {
        return false;
    }
    device_.clear(gfx::clearFlags::Target | gfx::clearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    root_.Render(0);
    if (icons != nullptr) {
        iconOverlay_.Draw(device_, root_, *icons, iconFilter);
    }
    device_.endScene();
    return true;
}

bool ScenePlayback::ResetDevice(std::uint32_t width, std::uint32_t height) {
    iconOverlay_.Release();
    root_.OnLostDevice();
    resources_.ReleaseDeviceObjects();
    // On failure the device objects stay released. The next ResetDevice call releases again and
    // tries the reset once more.
    if (!device_.reset(width, height)) {
        return false;
    }
    // The color write mask is set again after each successful reset, as in the constructor.
    SetDeviceState();
    root_.OnResetDevice();
    return true;
}

}  // namespace lumivane
