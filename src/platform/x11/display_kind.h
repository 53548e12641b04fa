#pragma once
// Which desktop the player runs in, so that it can pick a window backend or
// tell the user why there is none. May connect to the X server briefly.

namespace lumivane::x11 {

enum class DisplayKind {
    X11,          // the X display opens (also Xwayland inside a Wayland session)
    WaylandOnly,  // WAYLAND_DISPLAY is set but no X display opens
    NoDisplay,    // neither: no graphical session
};

// Decides from the two variables' values (null or empty means unset).
DisplayKind DetectDisplay(const char* display, const char* waylandDisplay);
// Decides from $DISPLAY and $WAYLAND_DISPLAY.
DisplayKind DetectDisplay();

}  // namespace lumivane::x11
