/*
 * Picks the wallpaper's rectangle from a monitor list and tests two rectangles for overlap, both
 * as plain arithmetic on ScreenRect.
 */
#include "platform/x11/primary_monitor.h"

#include <cstdint>

namespace lumivane::x11 {

ScreenRect PrimaryRect(std::span<const ScreenRect> monitors, unsigned screenWidth,
                       unsigned screenHeight) {
    for (const ScreenRect& monitor : monitors) {
        // Monitors at the origin with a zero size are skipped. If none qualifies, the full screen
        // is returned, even when the screen's own size is zero.
        if (monitor.x == 0 && monitor.y == 0 && monitor.width > 0 && monitor.height > 0)
            return monitor;
    }
    return ScreenRect{0, 0, screenWidth, screenHeight};
}

bool Overlaps(const ScreenRect& a, const ScreenRect& b) {
    // 64-bit so that a window near INT_MAX with a large size cannot wrap.
    const auto before = [](int start, unsigned length, int other) {
        return int64_t{start} + int64_t{length} <= int64_t{other};
    };
    // An empty rectangle shares no pixel with anything, including itself.
    if (a.width == 0 || a.height == 0 || b.width == 0 || b.height == 0)
        return false;
    // Half-open separating-axis test on both axes. Example: a at x 0 with width 100 and b at x 100
    // do not overlap, because 0 + 100 <= 100.
    return !before(a.x, a.width, b.x) && !before(b.x, b.width, a.x) &&
           !before(a.y, a.height, b.y) && !before(b.y, b.height, a.y);
}

}  // namespace lumivane::x11
