#pragma once
// Which part of the screen the wallpaper covers: the monitor whose rectangle
// starts at the screen's origin, or the whole screen when none does. Pure
// functions, no X server needed.

#include <span>

namespace lumivane::x11 {

struct ScreenRect {
    int x = 0;
    int y = 0;
    unsigned width = 0;
    unsigned height = 0;

    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// The first monitor at (0, 0) with a non-empty size; otherwise the whole
// screenWidth x screenHeight screen.
ScreenRect PrimaryRect(std::span<const ScreenRect> monitors, unsigned screenWidth,
                       unsigned screenHeight);

// True when the two rectangles share at least one pixel.
bool Overlaps(const ScreenRect& a, const ScreenRect& b);

}  // namespace lumivane::x11
