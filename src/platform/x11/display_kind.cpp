/*
 * Decides whether an X display, only a Wayland session or no graphical session is available, by
 * opening the X display briefly and else checking the Wayland variable.
 */
#include "platform/x11/display_kind.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace lumivane::x11 {

namespace {
bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}
}  // namespace

DisplayKind DetectDisplay(const char* display, const char* waylandDisplay) {
    if (IsSet(display)) {
        // The connection only proves that the display opens and is closed at once; an X display
        // that opens wins even when Wayland is also set.
        if (Display* connection = XOpenDisplay(display)) {
            XCloseDisplay(connection);
            return DisplayKind::X11;
        }
    }
    return IsSet(waylandDisplay) ? DisplayKind::WaylandOnly : DisplayKind::NoDisplay;
}

DisplayKind DetectDisplay() {
    return DetectDisplay(std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"));
}

}  // namespace lumivane::x11
