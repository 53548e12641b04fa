/*
 * Passes the chosen session kind to the X11 or Wayland opener; for SessionBackend::None it returns
 * null and sets *error to kNoDisplay.
 */
#include "app/wallpaper_backend.h"

namespace lumivane {

std::unique_ptr<WallpaperBackend> OpenWallpaperBackend(SessionBackend backend, int monitorMode,
                                                       std::string* error) {
    switch (backend) {
        case SessionBackend::X11:
            return OpenX11Backend(monitorMode, error);
        case SessionBackend::Wayland:
            return OpenWaylandBackend(monitorMode, error);
        case SessionBackend::None:
            break;
    }
    *error = kNoDisplay;
    return nullptr;
}

}  // namespace lumivane
