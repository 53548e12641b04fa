#pragma once
// Which desktop the wallpaper plays on: --backend when given, else Wayland
// when WAYLAND_DISPLAY is set (Xwayland's DISPLAY too: an X window cannot
// stay below Wayland windows), else X11 when DISPLAY is set.

#include "app/command_line.h"

namespace lumivane {

enum class SessionBackend { X11, Wayland, None };

// From the variables' values; null or empty means unset.
SessionBackend ChooseBackend(BackendChoice choice, const char* display,
                             const char* waylandDisplay);

// What the user reads when the choice is None.
inline constexpr const char* kNoDisplay =
    "no display: start Lumivane in a desktop session (WAYLAND_DISPLAY or DISPLAY names the "
    "display to play on)";

}  // namespace lumivane
