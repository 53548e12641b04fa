#pragma once
// The wallpaper on X11: one window of EWMH desktop type that covers the
// primary monitor (the monitor at the screen's origin, else the whole
// screen), stays below all other windows and never takes input or focus.
//
// Contract: owns its own Xlib connection and the window; use it from one
// thread. Create fails (null and a message) when the display does not open or
// the window cannot be made; losing the X server later ends the process, as
// Xlib does by default. The window starts hidden: Show() maps it.
//
// Event loop: watch connectionFd() for input and call ProcessEvents() then,
// and once before each frame, because calls of the OpenGL context on the same
// connection may read events off the socket into Xlib's queue, where a file
// descriptor watch does not see them. With nothing pending, ProcessEvents()
// is one non-blocking read and sends nothing to the server.
//
// Staying below: window managers keep a desktop-type window below the others;
// without one (or with one that ignores the type) the window lowers itself.
// It follows the stacking order of the root window's children from their
// SubstructureNotify events (create, destroy, map, unmap, configure with its
// sibling, circulate, reparent), read once with XQueryTree at start. So
// KeepBelow(), called after each frame, answers "does the wallpaper hide any
// mapped window?" from memory; only then it sends one XLowerWindow (with a
// window manager, a restack request it handles), and not again until the
// stacking order changes.
//
// A new window manager (the root's _NET_SUPPORTING_WM_CHECK set again) gets
// the window's properties written anew and, while the window is shown, the
// EWMH _NET_WM_STATE/_NET_WM_DESKTOP requests, since a manager that adopts a
// mapped window only follows state changes it is asked for.

#include <memory>
#include <string>

#include "platform/x11/primary_monitor.h"

namespace lumivane::x11 {

// What ProcessEvents() found.
struct WindowChanges {
    bool resized = false;  // rect() changed: reset the graphics device to its size
    bool exposed = false;  // part of the window lost its picture: draw soon
};

class WallpaperWindow {
  public:
    // displayName null means $DISPLAY. Null, with a message for the user in
    // *error, when the display does not open or the window cannot be made.
    static std::unique_ptr<WallpaperWindow> Create(std::string* error,
                                                   const char* displayName = nullptr);
    ~WallpaperWindow();  // destroys the window and closes the display
    WallpaperWindow(const WallpaperWindow&) = delete;
    WallpaperWindow& operator=(const WallpaperWindow&) = delete;

    // The Xlib Display*, for the OpenGL context (createX11WindowContext).
    void* xlibDisplay() const;
    unsigned long xid() const;
    ScreenRect rect() const;

    void Show();
    void Hide();
    bool visible() const;

    // After each frame; usually no request at all (see above).
    void KeepBelow();

    int connectionFd() const;
    // Handles every pending event without blocking.
    WindowChanges ProcessEvents();

  private:
    class Impl;
    struct PassKey {  // only Create makes windows
        explicit PassKey() = default;
    };

  public:
    WallpaperWindow(PassKey, std::unique_ptr<Impl> impl);

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::x11
