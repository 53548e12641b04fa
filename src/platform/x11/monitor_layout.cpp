/*
 * Computes where the wallpaper window sits and how its scene reaches each monitor. LayOutWallpaper
 * drops zero-size monitors and falls back to one screen-sized monitor when none remain. It picks a
 * primary through Primary, then fills the window, shown, presentAt, scene size and icon area
 * according to the mode; BoundingBox and Within supply the spanning window and the window-relative
 * rectangles. WindowToScene reads the resulting presentAt areas and scene size to map a window
 * point back into scene pixels.
 */
#include "platform/x11/monitor_layout.h"

#include <algorithm>
#include <cstdint>

namespace lumivane::x11 {

namespace {

// Searched in order: a monitor flagged primary, then one at the root origin, then the first. The
// span must not be empty, since front() is the last resort; LayOutWallpaper always passes at least
// one monitor.
const Monitor& Primary(std::span<const Monitor> monitors) {
    for (const Monitor& m : monitors) {
        if (m.primary)
            return m;
    }
    for (const Monitor& m : monitors) {
        if (m.rect.x == 0 && m.rect.y == 0)
            return m;
    }
    return monitors.front();
}

ScreenRect BoundingBox(std::span<const Monitor> monitors) {
    // Extents are kept in 64 bits so x + width cannot overflow int. Example: monitors
    // (0,0,1920x1080) and (1920,0,1280x1024) give left 0, top 0, right 3200 and bottom 1080, so
    // the box is 3200x1080.
    std::int64_t left = INT32_MAX, top = INT32_MAX, right = INT32_MIN, bottom = INT32_MIN;
    for (const Monitor& m : monitors) {
        left = std::min<std::int64_t>(left, m.rect.x);
        top = std::min<std::int64_t>(top, m.rect.y);
        right = std::max<std::int64_t>(right, std::int64_t{m.rect.x} + m.rect.width);
        bottom = std::max<std::int64_t>(bottom, std::int64_t{m.rect.y} + m.rect.height);
    }
    return {static_cast<int>(left), static_cast<int>(top), static_cast<unsigned>(right - left),
            static_cast<unsigned>(bottom - top)};
}

ScreenRect Within(const ScreenRect& rect, const ScreenRect& window) {
    return {rect.x - window.x, rect.y - window.y, rect.width, rect.height};
}

}  // namespace

bool WindowToScene(const WallpaperLayout& layout, int x, int y, int* sceneX, int* sceneY) {
    for (const ScreenRect& area : layout.presentAt) {
        // Half-open hit test, with the offsets compared in 64 bits against the unsigned sizes.
        // Example: area (1920,0,1280x1024) and scene 1920x1080; the point (2560,512) maps to
        // (640*1920/1280, 512*1080/1024) = (960, 540). The first area that contains the point
        // wins.
        if (x >= area.x && y >= area.y && x - area.x < static_cast<std::int64_t>(area.width) &&
            y - area.y < static_cast<std::int64_t>(area.height)) {
            *sceneX = static_cast<int>(std::int64_t{x - area.x} * layout.sceneWidth / area.width);
            *sceneY =
                static_cast<int>(std::int64_t{y - area.y} * layout.sceneHeight / area.height);
            return true;
        }
    }
    // No area contains the point, for example a gap between monitors; sceneX and sceneY are left
    // untouched.
    return false;
}

WallpaperLayout LayOutWallpaper(std::span<const Monitor> monitors, MonitorMode mode,
                                unsigned screenWidth, unsigned screenHeight) {
    std::vector<Monitor> usable;
    for (const Monitor& m : monitors) {
        if (!m.rect.empty())
            usable.push_back(m);
    }
    // The fallback monitor is flagged primary and made at least 1x1, so it is not empty and still
    // passes the same rules as a real monitor.
    if (usable.empty())
        usable.push_back({{0, 0, std::max(screenWidth, 1u), std::max(screenHeight, 1u)}, true});
    const Monitor& primary = Primary(usable);

    WallpaperLayout layout;
    // In primary mode, or with a single monitor, the window is exactly the primary's rectangle and
    // shows on that monitor alone.
    if (mode == MonitorMode::kPrimary || usable.size() == 1) {
        layout.window = primary.rect;
        layout.shown = {primary.rect};
    } else {
        layout.window = BoundingBox(usable);
        for (const Monitor& m : usable)
            layout.shown.push_back(m.rect);
    }
    // Duplicate mode with several monitors: the scene is drawn once at the primary's size and
    // presented once per monitor, each area offset into window coordinates. In every other case a
    // single present area fills the window and the scene has the window's size.
    if (mode == MonitorMode::kDuplicate && layout.shown.size() > 1) {
        layout.sceneWidth = primary.rect.width;
        layout.sceneHeight = primary.rect.height;
        for (const ScreenRect& m : layout.shown)
            layout.presentAt.push_back(Within(m, layout.window));
    } else {
        layout.sceneWidth = layout.window.width;
        layout.sceneHeight = layout.window.height;
        layout.presentAt = {{0, 0, layout.window.width, layout.window.height}};
    }
    // Only span mode with several monitors confines the icons to the primary's part of the window;
    // in every other case the icons get the whole scene.
    const bool spans = mode == MonitorMode::kSpan && layout.shown.size() > 1;
    layout.iconArea = spans ? Within(primary.rect, layout.window)
                            : ScreenRect{0, 0, layout.sceneWidth, layout.sceneHeight};
    return layout;
}

}  // namespace lumivane::x11
