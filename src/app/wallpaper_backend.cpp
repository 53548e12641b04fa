#include "app/wallpaper_backend.h"

#include <cstdlib>

namespace lumivane {

std::unique_ptr<WallpaperBackend> OpenWallpaperBackend(BackendChoice choice, int monitorMode,
                                                       std::string* error) {
    switch (ChooseBackend(choice, std::getenv("DISPLAY"), std::getenv("WAYLAND_DISPLAY"))) {
        case SessionBackend::X11:
            return OpenX11Backend(monitorMode, error);
        case SessionBackend::Wayland:
            return OpenWaylandBackend(monitorMode, error);
        case SessionBackend::None:
            break;
    }
    *error =
        "no display: start Lumivane in a desktop session (WAYLAND_DISPLAY or DISPLAY names the "
        "display to play on)";
    return nullptr;
}

}  // namespace lumivane
