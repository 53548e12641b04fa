#pragma once
// The wallpaper on X11: one window of EWMH desktop type over the monitors it
// shows on (see monitor_layout.h), above the desktop manager's own desktop
// windows (file managers that draw the desktop), below all other windows,
// taking input and focus only while the desktop icons are shown on it.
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
// Staying in place: window managers keep desktop-type windows below the
// others. The window follows the stacking order of the root window's
// children from their SubstructureNotify events (create, destroy, map, unmap,
// configure with its sibling, circulate, reparent), read once with XQueryTree
// at start; a window is looked at (its type, or its client's in a frame) when
// it is mapped. So KeepInPlace(), called after each frame, answers "is a
// desktop window above the wallpaper, or a normal one below it?" from memory;
// only then it asks once to be stacked directly above the topmost desktop
// window (or lowered when there is none), and not again until the stacking
// order changes. A desktop manager that starts or restarts later is followed.
//
// Unseen: from the same order, the window knows when the mapped opaque
// windows above it together hide every monitor it shows on (covered()), and
// from the MIT-SCREEN-SAVER extension when the X server blanks the screen
// (blanked()). Both change only on events.
//
// A new window manager (the root's _NET_SUPPORTING_WM_CHECK set again) gets
// the window's properties written anew and, while the window is shown, the
// EWMH _NET_WM_STATE/_NET_WM_DESKTOP requests, since a manager that adopts a
// mapped window only follows state changes it is asked for.

#include <functional>
#include <memory>
#include <string>

#include "platform/system/input_events.h"
#include "platform/x11/monitor_layout.h"

namespace lumivane::x11 {

// What ProcessEvents() found.
struct WindowChanges {
    bool layout = false;   // layout() changed: the scene's size or where frames go
    bool exposed = false;  // part of the window lost its picture: draw soon
    bool seen = false;     // covered() or blanked() changed
};

class WallpaperWindow {
  public:
    // displayName null means $DISPLAY. Null, with a message for the user in
    // *error, when the display does not open or the window cannot be made.
    static std::unique_ptr<WallpaperWindow> Create(std::string* error,
                                                   const char* displayName = nullptr,
                                                   MonitorMode mode = MonitorMode::kDuplicate);
    ~WallpaperWindow();  // destroys the window and closes the display
    WallpaperWindow(const WallpaperWindow&) = delete;
    WallpaperWindow& operator=(const WallpaperWindow&) = delete;

    // The Xlib Display*, for the OpenGL context (createX11WindowContext).
    void* xlibDisplay() const;
    unsigned long xid() const;
    ScreenRect rect() const;  // layout().window
    const WallpaperLayout& layout() const;
    // Lays the window out anew over the monitors (one round trip when it moves).
    WindowChanges SetMonitorMode(MonitorMode mode);
    // The lowest refresh rate of the displays, 0 when unknown.
    double refreshHz() const;

    void Show();
    void Hide();
    bool visible() const;
    // Nothing of the wallpaper can be seen: windows cover every monitor it
    // shows on, or the screen saver has blanked the screen.
    bool covered() const;
    bool blanked() const;

    // After each frame; usually no request at all (see above).
    void KeepInPlace();

    // Mouse and keyboard for the desktop icons, in the scene's pixels, handed over from
    // ProcessEvents(). While handlers are set the window takes input and the keyboard focus
    // when clicked; empty handlers give the window back its "no input" hint.
    void SetInputHandlers(std::function<void(const PointerEvent&)> pointer,
                          std::function<void(const KeyEvent&)> key);

    // Files other programs drop on the window (XDND), with the drop point in the scene's
    // pixels; `problem` gets what could not be taken, for the user. Empty handlers refuse drops.
    void SetDropHandlers(std::function<DropOutcome(const FileDrop&)> drop,
                         std::function<void(const std::string&)> problem);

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
