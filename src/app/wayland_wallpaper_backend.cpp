// The wallpaper on Wayland: a background-layer surface on every output.

#include <string>

#include "app/wallpaper_backend.h"
#include "platform/wayland/wallpaper_surfaces.h"

namespace lumivane {

namespace {

// A layout change also sets `seen`, so the player checks unseen() again whenever the scene size or
// the frame targets move.
BackendChanges Changes(const wayland::WallpaperChanges& changes) {
    return {.layout = changes.layout, .seen = changes.seen || changes.layout};
}

// Forwards each call to the one WallpaperSurfaces it owns and keeps no other state. The icon and
// drop hooks keep the base defaults, so hostsDesktopIcons() is false here and any handlers passed
// in are ignored.
class WaylandBackend final : public WallpaperBackend {
  public:
    explicit WaylandBackend(std::unique_ptr<wayland::WallpaperSurfaces> surfaces)
        : surfaces_(std::move(surfaces)) {}

    // Returns the address of the context the surfaces own, so this override never returns null.
    gfx::GlContext* context() override { return &surfaces_->context(); }
    uint32_t sceneWidth() const override { return surfaces_->layout().sceneWidth; }
    uint32_t sceneHeight() const override { return surfaces_->layout().sceneHeight; }
    std::vector<gfx::PresentArea> presentAreas() const override {
        return surfaces_->layout().presentAt;
    }
    std::string describe() const override {
        std::string outputs;
        // Joins the output names with ", ": outputs "A" and "B" give "A, B". With none yet, the
        // text says "no output yet".
        for (const std::string& name : surfaces_->layout().outputs) {
            outputs += (outputs.empty() ? "" : ", ") + name;
        }
        return "Wayland background surfaces on " +
               (outputs.empty() ? std::string("no output yet") : outputs);
    }

    BackendChanges SetMonitorMode(int mode) override {
        // The int is cast unchanged, so the player's 0 span, 1 duplicate and 2 primary only must
        // match the numbering of wayland::OutputMode.
        return Changes(surfaces_->SetMonitorMode(static_cast<wayland::OutputMode>(mode)));
    }
    double refreshHz() const override { return surfaces_->refreshHz(); }
    BackendChanges Show() override { return Changes(surfaces_->Show()); }
    BackendChanges Hide() override { return Changes(surfaces_->Hide()); }
    bool unseen() const override { return surfaces_->unseen(); }
    bool ReadyForFrame() const override { return surfaces_->ReadyForFrame(); }

    int connectionFd() const override { return surfaces_->connectionFd(); }
    // AfterFrame() below runs this same processing, so a change found by either call is reported
    // the same way.
    BackendChanges ProcessEvents() override { return Changes(surfaces_->ProcessEvents()); }
    // EGL may have read events for us while it swapped.
    BackendChanges AfterFrame() override { return Changes(surfaces_->ProcessEvents()); }
    void ExitWhenTheDisplayIsLost(std::function<void()> cleanup) override {
        surfaces_->ExitWhenTheCompositorIsLost(std::move(cleanup));
    }

  private:
    std::unique_ptr<wayland::WallpaperSurfaces> surfaces_;
};

}  // namespace

// On failure, Create has already written the reason to *error, so this returns null and leaves
// *error as it is.
std::unique_ptr<WallpaperBackend> OpenWaylandBackend(int monitorMode, std::string* error) {
    auto surfaces =
        wayland::WallpaperSurfaces::Create(error, static_cast<wayland::OutputMode>(monitorMode));
    if (!surfaces) {
        return nullptr;
    }
    return std::make_unique<WaylandBackend>(std::move(surfaces));
}

}  // namespace lumivane
