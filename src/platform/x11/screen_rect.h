#pragma once
// Rectangles of the screen in pixels (root window coordinates) and the two questions the
// wallpaper asks of them. Pure functions, no X server needed.

#include <span>

namespace lumivane::x11 {

struct ScreenRect {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;

    bool empty() const { return width == 0 || height == 0; }
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// True when the two rectangles share at least one pixel.
bool Overlaps(const ScreenRect& a, const ScreenRect& b);

// True when the rectangles in `cover` together hide every pixel of `area` (an empty area is
// covered). Gives up, answering false, when the uncovered rest falls into more pieces than it
// keeps track of, so a pathological window layout costs at most that and counts as visible.
bool Covers(std::span<const ScreenRect> cover, const ScreenRect& area);

}  // namespace lumivane::x11
