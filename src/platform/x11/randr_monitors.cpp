#include "platform/x11/randr_monitors.h"

#include <X11/extensions/Xrandr.h>

namespace lumivane::x11 {

void RandRMonitors::Init(Display* display, Window root) {
    display_ = display;
    root_ = root;
    int errorBase = 0;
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
    return present_ &&
           (event.type == eventBase_ + RRScreenChangeNotify || event.type == eventBase_ + RRNotify);
}

std::vector<ScreenRect> RandRMonitors::Query() const {
    std::vector<ScreenRect> rects;
    if (!present_)
        return rects;
    if (major_ > 1 || minor_ >= 5) {
        int count = 0;
        if (XRRMonitorInfo* monitors = XRRGetMonitors(display_, root_, True, &count)) {
            for (int i = 0; i < count; ++i) {
                const XRRMonitorInfo& m = monitors[i];
                rects.push_back(
                    {m.x, m.y, static_cast<unsigned>(m.width), static_cast<unsigned>(m.height)});
            }
            XRRFreeMonitors(monitors);
            return rects;
        }
    }
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display_, root_);
    if (resources == nullptr)
        return rects;
    for (int i = 0; i < resources->ncrtc; ++i) {
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(display_, resources, resources->crtcs[i]);
        if (crtc == nullptr)
            continue;
        if (crtc->mode != None)
            rects.push_back({crtc->x, crtc->y, crtc->width, crtc->height});
        XRRFreeCrtcInfo(crtc);
    }
    XRRFreeScreenResources(resources);
    return rects;
}

}  // namespace lumivane::x11
