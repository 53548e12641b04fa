#pragma once
// Catches the X errors of one display's requests while it lives, instead of
// Xlib's default handler, which ends the process. For the few requests that
// can race with other clients (a window destroyed between two requests).
// Costs a round trip at each end; one trap at a time, on one thread.

#include <X11/Xlib.h>

namespace lumivane::x11 {

class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits until the server has answered everything sent so far; true when
    // any request failed. The first failure's error code is errorCode().
    bool Failed();
    int errorCode() const;

  private:
    Display* display_;
    XErrorHandler previous_;
};

}  // namespace lumivane::x11
