/*
 * Wraps RandR queries for the monitor list and the refresh rate. Init records the display and
 * root, requires RandR 1.2 or newer and subscribes to its change events; IsChangeEvent recognises
 * those events by the stored event base. Query and RefreshHz each make fresh round trips and
 * return an empty list or 0 when the extension is absent. Init must run before any other call,
 * because every other method reads the state it stores.
 */
#include "platform/x11/randr_monitors.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace lumivane::x11 {

void RandRMonitors::Init(Display* display, Window root) {
    display_ = display;
    root_ = root;
    int errorBase = 0;
    // Any failed query, or a version below 1.2, leaves present_ false, so every other method then
    // answers empty or 0.
    present_ = XRRQueryExtension(display, &eventBase_, &errorBase) &&
               XRRQueryVersion(display, &major_, &minor_) &&
               (major_ > 1 || (major_ == 1 && minor_ >= 2));
    if (present_) {
        XRRSelectInput(
            display, root,
            RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    }
}

bool RandRMonitors::IsChangeEvent(const XEvent& event) const {
    // CRTC and output changes both arrive as RRNotify with a subtype, so one comparison covers
    // them; screen changes have their own event type.
    return present_ &&
           (event.type == eventBase_ + RRScreenChangeNotify || event.type == eventBase_ + RRNotify);
}

std::vector<Monitor> RandRMonitors::Query() const {
    std::vector<Monitor> monitors;
    if (!present_)
        return monitors;
    // Major version 1 with minor 5 or above, or any later major version, has the monitor list; the
    // True argument asks for active monitors only.
    if (major_ > 1 || minor_ >= 5) {
        int count = 0;
        if (XRRMonitorInfo* list = XRRGetMonitors(display_, root_, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = list[i];
                // Negative sizes are clamped to 0, and LayOutWallpaper later drops those empty
                // monitors.
                monitors.push_back({{m.x, m.y, static_cast<unsigned>(std::max(m.width, 0)),
                                     static_cast<unsigned>(std::max(m.height, 0))},
                                    m.primary != 0});
            }
            XRRFreeMonitors(list);
            // If XRRGetMonitors returns null, the code falls through to the CRTC path below
            // instead.
            return monitors;
        }
    }
    // The 1.2 to 1.4 path: each CRTC with a mode counts as one monitor, marked primary when it
    // drives the primary output.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr)
        return monitors;
    const RROutput primary = XRRGetOutputPrimary(display_, root_);
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // A CRTC without a mode is disabled, so it is skipped but still freed.
        if (crtc->mode != None) {
            const bool isPrimary =
                std::find(crtc->outputs, crtc->outputs + crtc->noutput, primary) !=
                crtc->outputs + crtc->noutput;
            monitors.push_back({{crtc->x, crtc->y, crtc->width, crtc->height}, isPrimary});
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return monitors;
}

double RandRMonitors::RefreshHz() const {
    if (!present_)
        return 0;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr)
        return 0;
    // 0 means nothing found yet. Keeping the lowest rate means the result never exceeds the rate
    // of any active display.
    double lowest = 0;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        // The loop condition skips disabled CRTCs. Modes with a zero total are skipped because
        // they would divide by zero.
        for (int m = 0; m < resources->nmode && crtc->mode != None; ++m) {
            const XRRModeInfo& mode = resources->modes[m];
            if (mode.id != crtc->mode || mode.hTotal == 0 || mode.vTotal == 0)
                continue;
            // The refresh rate is the pixel clock divided by the pixels per frame. Example: a dot
            // clock of 148,500,000 with hTotal 2200 and vTotal 1125 gives 148500000 / 2475000 = 60
            // Hz.
            const double hz = static_cast<double>(mode.dotClock) /
                              (static_cast<double>(mode.hTotal) * mode.vTotal);
            if (hz > 0 && (lowest == 0 || hz < lowest))
                lowest = hz;
        }
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return lowest;
}

}  // namespace lumivane::x11
