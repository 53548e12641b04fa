#pragma once
// The properties that make a window the desktop background for EWMH window
// managers (desktop type; below, sticky, no taskbar or pager entry; on all
// desktops; no focus; no decorations), and the client messages that ask a
// running window manager for the same states. All calls are one-way requests.

#include <X11/Xlib.h>

#include "platform/x11/screen_rect.h"

namespace lumivane::x11 {

struct DesktopAtoms {
    Atom wmType;
    Atom wmTypeDesktop;
    Atom wmState;
    Atom stateBelow;
    Atom stateSticky;
    Atom stateSkipTaskbar;
    Atom stateSkipPager;
    Atom wmDesktop;
    Atom wmName;
    Atom utf8String;
    Atom wmPid;
    Atom motifHints;
    Atom supportingWmCheck;
};

// One round trip for all names.
DesktopAtoms InternDesktopAtoms(Display* display);

// Every property the window manager reads when it manages the window.
void WriteDesktopWindowProperties(Display* display, Window window, const DesktopAtoms& atoms,
                                  const ScreenRect& rect);
// The requested position and size, so that a window manager keeps them.
void WriteSizeHints(Display* display, Window window, const ScreenRect& rect);
// _NET_WM_STATE and _NET_WM_DESKTOP alone: window managers remove them when
// a window is withdrawn, so they are written again before each map.
void WriteStateProperties(Display* display, Window window, const DesktopAtoms& atoms);
// WM_HINTS with the input hint: true while the desktop icons take the keyboard.
void SetInputHint(Display* display, Window window, bool input);
// Asks the window manager, through the root window, to add the states and to
// show the mapped window on all desktops.
void RequestDesktopStates(Display* display, Window root, Window window, const DesktopAtoms& atoms);

}  // namespace lumivane::x11
