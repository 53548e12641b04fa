#pragma once
// Monitors through RandR: the monitor list with its primary flag (RandR 1.5)
// or the active CRTCs with the primary output's (1.2 to 1.4), and the
// displays' refresh rate. Without RandR there are no monitors and no events.
// Queries are synchronous round trips; call them on changes only.

#include <X11/Xlib.h>

#include <vector>

#include "platform/x11/monitor_layout.h"

namespace lumivane::x11 {

class RandRMonitors {
  public:
    // Finds the extension and asks for its change events on root.
    void Init(Display* display, Window root);
    // True for the extension's screen, CRTC and output change events.
    bool IsChangeEvent(const XEvent& event) const;
    std::vector<Monitor> Query() const;
    // The lowest refresh rate of the active displays in hertz; 0 when no
    // display reports one (virtual servers such as Xvfb).
    double RefreshHz() const;

  private:
    Display* display_ = nullptr;
    Window root_ = 0;
    bool present_ = false;
    int eventBase_ = 0;
    int major_ = 0;
    int minor_ = 0;
};

}  // namespace lumivane::x11
