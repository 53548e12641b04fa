/*
 * Picks where to play. An explicit X11 or Wayland choice wins outright. With Auto, a set
 * WAYLAND_DISPLAY gives Wayland even when DISPLAY is also set; otherwise DISPLAY gives X11, and
 * neither gives None.
 */
#include "app/backend_choice.h"

namespace lumivane {

namespace {
bool IsSet(const char* value) {
    return value != nullptr && value[0] != '\0';
}
}  // namespace

SessionBackend ChooseBackend(BackendChoice choice, const char* display,
                             const char* waylandDisplay) {
    switch (choice) {
        case BackendChoice::X11:
            return SessionBackend::X11;
        case BackendChoice::Wayland:
            return SessionBackend::Wayland;
        case BackendChoice::Auto:
            break;
    }
    if (IsSet(waylandDisplay)) {
        return SessionBackend::Wayland;
    }
    return IsSet(display) ? SessionBackend::X11 : SessionBackend::None;
}

}  // namespace lumivane
