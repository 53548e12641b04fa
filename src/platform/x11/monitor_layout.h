#pragma once
// Where the wallpaper goes on the screen's monitors, and how its scene is drawn there:
//   span       one scene across all monitors (a window over their bounding box);
//   duplicate  the same scene on each monitor, drawn once at the primary monitor's size and
//              shown scaled on every monitor;
//   primary    the primary monitor only.
// The primary monitor is the one RandR marks primary, else the one at the screen's origin,
// else the first. Monitors of zero size are left out; with none left the whole screen is one
// monitor. Pure functions, no X server needed.

#include <span>

#include <vector>

#include "platform/x11/screen_rect.h"

namespace lumivane::x11 {

struct Monitor {
    ScreenRect rect;
    bool primary = false;
    friend bool operator==(const Monitor&, const Monitor&) = default;
};

// The values of the "Monitors" setting.
enum class MonitorMode { kSpan = 0, kDuplicate = 1, kPrimary = 2 };

struct WallpaperLayout {
    ScreenRect window;                   // the wallpaper window, root coordinates
    std::vector<ScreenRect> shown;       // the monitors it shows on, root coordinates
    std::vector<ScreenRect> presentAt;   // where each frame goes, window coordinates
    unsigned sceneWidth = 0;             // the size the scene is drawn at
    unsigned sceneHeight = 0;
    // Where the desktop icons go, in the scene's pixels: the primary monitor's part.
    ScreenRect iconArea;
    friend bool operator==(const WallpaperLayout&, const WallpaperLayout&) = default;
};

// A point of the window in the scene's pixels, through the area that shows it; false when no
// area does (a gap between monitors).
bool WindowToScene(const WallpaperLayout& layout, int x, int y, int* sceneX, int* sceneY);

WallpaperLayout LayOutWallpaper(std::span<const Monitor> monitors, MonitorMode mode,
                                unsigned screenWidth, unsigned screenHeight);

}  // namespace lumivane::x11
