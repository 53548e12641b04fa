#pragma once
// Which outputs a full-screen window covers, from the compositor's list of
// toplevel windows (the wlroots foreign-toplevel protocol; sway, Hyprland,
// river, labwc, Wayfire have it). A window counts while it is full screen,
// activated and not minimized, on every output it has entered; a window's
// changes count when the compositor says they are complete ("done").
// The protocol does not say which workspace a window is on: a full-screen
// window on a workspace that is not shown still reports its output (sway), but
// it loses "activated" when its workspace is left, so only the activated one
// counts. A full-screen window on an output whose focus went to another output
// is then not counted; frame callbacks, which compositors stop for covered
// surfaces, still tell that output is hidden. Without the protocol nothing is
// ever covered, and frame callbacks alone tell what is hidden.
//
// Contract: events arrive on the display's default queue; use from the thread
// that dispatches it. Outputs are compared by their wl_output proxies.

#include <functional>
#include <memory>

struct wl_output;
struct wl_registry;

namespace lumivane::wayland {

class FullscreenWatch {
  public:
    // Binds the manager global `name` of `version`; onChange runs after a
    // window's complete change that may alter covers().
    FullscreenWatch(wl_registry* registry, uint32_t name, uint32_t version,
                    std::function<void()> onChange);
    ~FullscreenWatch();
    FullscreenWatch(const FullscreenWatch&) = delete;
    FullscreenWatch& operator=(const FullscreenWatch&) = delete;

    bool covers(const wl_output* output) const;
    // An output went away: windows forget it.
    void ForgetOutput(const wl_output* output);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::wayland
