#pragma once
// The wallpaper on Wayland: on every output a surface of the layer-shell
// protocol's background layer, anchored to all edges, exclusive zone -1
// (under panels), no keyboard focus and no input, drawn with EGL
// (wayland-egl). Outputs come and go at run time; each surface's buffer has
// the output's pixel size (fractional-scale-v1 with a viewport where the
// compositor offers it, else the output's integer scale).
//
// Contract: owns its own connection to the compositor ($WAYLAND_DISPLAY), the
// surfaces and one OpenGL context (context()) that presents into them (see
// gfx::GlContext::selectSurface; surfaces are named by their output's global
// name). Use it from one thread. Create fails (null and a message for the
// user) when the compositor cannot be reached, offers no layer-shell (GNOME)
// or gives no OpenGL 3.3. Surfaces exist while shown (Show/Hide).
//
// Frames: a surface takes a frame only when the compositor has asked for one
// (its frame callback of the last frame arrived), so nothing is drawn for an
// output the compositor does not show. unseen() holds when no shown output
// has asked for a frame for a while, or full-screen windows cover all of them
// (FullscreenWatch). The event loop watches connectionFd() and calls
// ProcessEvents() then, before each frame and after it (EGL reads events
// while it swaps). Losing the compositor ends the process (see
// ExitWhenTheCompositorIsLost).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/gfx/gl_context.h"
#include "platform/gfx/types.h"
#include "platform/wayland/output_layout.h"

namespace lumivane::wayland {

struct WallpaperChanges {
    bool layout = false;  // layout() changed: the scene's size or where frames go
    bool seen = false;    // unseen() changed
};

struct WallpaperLayout {
    uint32_t sceneWidth = 1;
    uint32_t sceneHeight = 1;
    std::vector<gfx::PresentArea> presentAt;  // one per surface that can show frames
    std::vector<std::string> outputs;         // their outputs' names, in the same order
    friend bool operator==(const WallpaperLayout&, const WallpaperLayout&) = default;
};

class WallpaperSurfaces {
  public:
    // Null, with a message for the user in *error, when there is no wallpaper
    // to be had on this compositor. Starts hidden.
    static std::unique_ptr<WallpaperSurfaces> Create(std::string* error,
                                                     OutputMode mode = OutputMode::kDuplicate);
    ~WallpaperSurfaces();
    WallpaperSurfaces(const WallpaperSurfaces&) = delete;
    WallpaperSurfaces& operator=(const WallpaperSurfaces&) = delete;

    gfx::GlContext& context();
    const WallpaperLayout& layout() const;
    WallpaperChanges SetMonitorMode(OutputMode mode);
    // The lowest refresh rate of the shown outputs, 0 when unknown.
    double refreshHz() const;

    WallpaperChanges Show();
    WallpaperChanges Hide();
    bool unseen() const;
    // Some surface takes a frame now.
    bool ReadyForFrame() const;

    int connectionFd() const;
    // Handles every pending event without blocking, and sends what is queued.
    WallpaperChanges ProcessEvents();
    // What runs when the connection is lost, before the message and exit(1):
    // remove temporary files; it must not touch Wayland or GTK.
    void ExitWhenTheCompositorIsLost(std::function<void()> cleanup);

    class Impl;

  private:
    explicit WallpaperSurfaces(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::wayland
