#pragma once
// What a test reads back from the X server about a window, through its own
// connection, and the RandR changes it makes. Helpers for the window tests.

#include <X11/Xlib.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/x11/screen_rect.h"

namespace lumivane::x11::test {

// Names of the atoms in a 32-bit property (any type); empty when it is unset.
std::vector<std::string> AtomNames(Display* display, Window window, const char* property);
// The 32-bit values of a property; empty when it is unset.
std::vector<unsigned long> Values32(Display* display, Window window, const char* property);
// An 8-bit property's bytes as text, with the property's type name.
std::string Text(Display* display, Window window, const char* property, std::string* type);

// The window's rectangle in root coordinates.
ScreenRect RootRect(Display* display, Window window);
// Position of the root's child that holds window in the stacking order
// (0 is the bottom); -1 when the window is gone.
int StackPosition(Display* display, Window window);
bool IsShown(Display* display, Window window);

// A plain top-level window that a window manager would treat as normal.
Window CreateNormalWindow(Display* display, const ScreenRect& rect);

// Calls pump, then checks condition, until it holds or seconds pass.
bool WaitUntil(const std::function<bool()>& condition, const std::function<void()>& pump,
               double seconds = 20);

// Sets the screen to screenWidth x screenHeight with its only monitor at
// monitor (a CRTC showing a mode of that size), as `xrandr` would.
void SetMonitor(Display* display, const ScreenRect& monitor, unsigned screenWidth,
                unsigned screenHeight);

}  // namespace lumivane::x11::test
