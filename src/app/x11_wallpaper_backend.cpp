// The wallpaper on X11: the EWMH desktop window and an EGL context on it.

#include <string>

#include "app/wallpaper_backend.h"
#include "platform/x11/connection_loss.h"
#include "platform/x11/wallpaper_window.h"

namespace lumivane {

namespace {

// A layout change also sets `seen`, so the player checks unseen() again whenever the scene size or
// the frame targets move.
BackendChanges Changes(const x11::WindowChanges& changes) {
    return {.layout = changes.layout, .seen = changes.seen || changes.layout};
}

// Owns the WallpaperWindow and the GL context made on that window's Xlib display and window id.
// Unlike the Wayland backend, it hosts the desktop icons and passes input and drop handlers on to
// the window.
class X11Backend final : public WallpaperBackend {
  public:
    explicit X11Backend(std::unique_ptr<x11::WallpaperWindow> window) : window_(std::move(window)) {
        context_ = gfx::createX11WindowContext(window_->xlibDisplay(), window_->xid());
    }
    // An empty function stops the display-loss exit, so a display lost after this backend is gone
    // no longer runs the cleanup given to it.
    ~X11Backend() override { x11::ExitWhenTheDisplayIsLost({}); }

    gfx::GlContext* context() override { return context_.get(); }
    uint32_t sceneWidth() const override { return window_->layout().sceneWidth; }
    uint32_t sceneHeight() const override { return window_->layout().sceneHeight; }
    // Each ScreenRect (x, y, width, height) becomes an edge rectangle on surface 0 with an empty
    // source: {x=1920, y=0, w=1920, h=1080} becomes target {1920, 0, 3840, 1080}.
    std::vector<gfx::PresentArea> presentAreas() const override {
        std::vector<gfx::PresentArea> areas;
        for (const x11::ScreenRect& r : window_->layout().presentAt) {
            areas.push_back({.surface = 0,
                             .source = {},
                             .target = {r.x, r.y, r.x + static_cast<std::int32_t>(r.width),
                                        r.y + static_cast<std::int32_t>(r.height)}});
        }
        return areas;
    }
    std::string describe() const override {
        // Gives, for example, "a 3840 x 1080 X11 window on 2 monitor(s)", using the window's size
        // and the number of present areas.
        return "a " + std::to_string(window_->rect().width) + " x " +
               std::to_string(window_->rect().height) + " X11 window on " +
               std::to_string(window_->layout().presentAt.size()) + " monitor(s)";
    }

    BackendChanges SetMonitorMode(int mode) override {
        return Changes(window_->SetMonitorMode(static_cast<x11::MonitorMode>(mode)));
    }
    double refreshHz() const override { return window_->refreshHz(); }
    // Show and Hide report no change themselves, so any change in visibility or layout reaches the
    // player through ProcessEvents().
    BackendChanges Show() override {
        window_->Show();
        return {};
    }
    BackendChanges Hide() override {
        window_->Hide();
        return {};
    }
    // Nothing can be seen when the window is covered or the screen is blanked.
    bool unseen() const override { return window_->covered() || window_->blanked(); }
    // Always true: this backend waits for no per-frame signal before drawing.
    bool ReadyForFrame() const override { return true; }

    // True because the X11 window takes input, so the icon overlay, its input handlers and its
    // drop handlers are set up only on this backend.
    bool hostsDesktopIcons() const override { return true; }
    gfx::Rect iconArea() const override {
        const x11::ScreenRect& r = window_->layout().iconArea;
        return {r.x, r.y, r.x + static_cast<std::int32_t>(r.width),
                r.y + static_cast<std::int32_t>(r.height)};
    }
    void SetInputHandlers(std::function<void(const PointerEvent&)> pointer,
                          std::function<void(const KeyEvent&)> key) override {
        window_->SetInputHandlers(std::move(pointer), std::move(key));
    }
    void SetDropHandlers(std::function<DropOutcome(const FileDrop&)> drop,
                         std::function<void(const std::string&)> problem) override {
        window_->SetDropHandlers(std::move(drop), std::move(problem));
    }

    int connectionFd() const override { return window_->connectionFd(); }
    BackendChanges ProcessEvents() override { return Changes(window_->ProcessEvents()); }
    // KeepInPlace runs after every frame and never reports a change.
    BackendChanges AfterFrame() override {
        window_->KeepInPlace();
        return {};
    }
    void ExitWhenTheDisplayIsLost(std::function<void()> cleanup) override {
        x11::ExitWhenTheDisplayIsLost(std::move(cleanup));
    }

  private:
    std::unique_ptr<x11::WallpaperWindow> window_;
    // context_ is declared after window_, so it is destroyed first, while the window it was made
    // on still exists.
    std::unique_ptr<gfx::GlContext> context_;
};

}  // namespace

// When Create fails it leaves its reason in *error and no context is made.
std::unique_ptr<WallpaperBackend> OpenX11Backend(int monitorMode, std::string* error) {
    auto window =
        x11::WallpaperWindow::Create(error, nullptr, static_cast<x11::MonitorMode>(monitorMode));
    if (!window) {
        return nullptr;
    }
    return std::make_unique<X11Backend>(std::move(window));
}

}  // namespace lumivane
