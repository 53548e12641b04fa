#pragma once
// An ordinary top-level window on X11 for previewing a scene: it has a title,
// can be moved, resized and closed like any other window, and closes on
// Escape or Q as well.
//
// Contract: owns its own Xlib connection and the window; use it from one
// thread. Watch connectionFd() for input and call ProcessEvents() then and
// once before each frame (an OpenGL context on the same connection may read
// events into Xlib's queue, where the descriptor watch does not see them).

#include <cstdint>
#include <memory>
#include <string>

namespace lumivane::x11 {

// What ProcessEvents() found.
struct PreviewEvents {
    bool resized = false;  // width() or height() changed
    bool closed = false;   // the window manager's close button, Escape or Q
};

class PreviewWindow {
  public:
    // A mapped window of width x height on $DISPLAY titled `title`. Null, with
    // a message for the user in *error, when the display does not open.
    static std::unique_ptr<PreviewWindow> Create(const std::string& title, std::uint32_t width,
                                                 std::uint32_t height, std::string* error);
    ~PreviewWindow();  // destroys the window and closes the display
    PreviewWindow(const PreviewWindow&) = delete;
    PreviewWindow& operator=(const PreviewWindow&) = delete;

    // The Xlib Display*, for the OpenGL context (createX11WindowContext).
    void* xlibDisplay() const;
    unsigned long xid() const;
    int connectionFd() const;
    std::uint32_t width() const;
    std::uint32_t height() const;

    // Handles every pending event without blocking.
    PreviewEvents ProcessEvents();

  private:
    struct Impl;
    explicit PreviewWindow(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::x11
