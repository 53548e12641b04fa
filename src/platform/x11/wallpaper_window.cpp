#include "platform/x11/wallpaper_window.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <vector>

#include "platform/x11/desktop_window_properties.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/stacking_order.h"
#include "platform/x11/x_error_trap.h"

namespace lumivane::x11 {

namespace {
ScreenRect OuterRect(int x, int y, int width, int height, int border) {
    return ScreenRect{x, y, static_cast<unsigned>(width + 2 * border),
                      static_cast<unsigned>(height + 2 * border)};
}

std::string DisplayLabel(const char* displayName) {
    const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
    return name != nullptr && name[0] != '\0' ? name : "";
}
}  // namespace

class WallpaperWindow::Impl {
  public:
    explicit Impl(Display* display) : display_(display) {}

    ~Impl() {
        if (window_ != 0)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    bool Init(std::string* error) {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        atoms_ = InternDesktopAtoms(display_);
        randr_.Init(display_, root_);
        // Structure: the screen's size. Substructure: the stacking order of
        // the root's children. Property: a new window manager.
        XSelectInput(display_, root_,
                     StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
        rect_ = PrimaryRect(randr_.Query(), ScreenWidth(), ScreenHeight());

        XErrorTrap trap(display_);
        XSetWindowAttributes attributes{};
        // No background: exposed parts keep their old picture until the next
        // frame instead of flashing black.
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        attributes.event_mask = StructureNotifyMask | ExposureMask;
        window_ = XCreateWindow(display_, root_, rect_.x, rect_.y, rect_.width, rect_.height, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
        WriteDesktopWindowProperties(display_, window_, atoms_, rect_);
        if (trap.Failed()) {
            char text[256] = {};
            XGetErrorText(display_, trap.errorCode(), text, sizeof text);
            *error = "Cannot create the wallpaper window on X display \"" +
                     DisplayLabel(DisplayString(display_)) + "\": the X server refused it (" +
                     text + "). Close some programs or restart the X session, then try again.";
            if (window_ != 0)
                XDestroyWindow(display_, window_);
            window_ = 0;
            return false;
        }
        topLevel_ = window_;
        ReadStackingOrder();
        return true;
    }

    Display* display() const { return display_; }
    Window window() const { return window_; }
    ScreenRect rect() const { return rect_; }
    bool visible() const { return visible_; }

    void Show() {
        if (visible_)
            return;
        WriteStateProperties(display_, window_, atoms_);
        XMapWindow(display_, window_);
        XLowerWindow(display_, window_);
        XFlush(display_);
        visible_ = true;
        lowerRequested_ = true;
    }

    void Hide() {
        if (!visible_)
            return;
        // Unmap plus the synthetic UnmapNotify that tells a window manager.
        XWithdrawWindow(display_, window_, screen_);
        XFlush(display_);
        visible_ = false;
    }

    void KeepBelow() {
        if (!visible_ || lowerRequested_ || !stacking_.HidesAnything(topLevel_))
            return;
        XLowerWindow(display_, window_);
        XFlush(display_);
        lowerRequested_ = true;
    }

    WindowChanges ProcessEvents() {
        WindowChanges changes;
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            Handle(event, changes);
        }
        if (windowManagerAppeared_) {
            windowManagerAppeared_ = false;
            WriteDesktopWindowProperties(display_, window_, atoms_, rect_);
            if (visible_) {
                RequestDesktopStates(display_, root_, window_, atoms_);
                XLowerWindow(display_, window_);
            }
            XFlush(display_);
        }
        if (monitorsChanged_) {
            monitorsChanged_ = false;
            FollowPrimaryMonitor(changes);
        }
        return changes;
    }

  private:
    unsigned ScreenWidth() const { return static_cast<unsigned>(DisplayWidth(display_, screen_)); }
    unsigned ScreenHeight() const {
        return static_cast<unsigned>(DisplayHeight(display_, screen_));
    }

    void ReadStackingOrder() {
        XErrorTrap trap(display_);  // children may vanish while we ask
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<StackingOrder::Entry> entries;
        if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
            entries.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display_, children[i], &a)) {
                    entries.push_back({children[i],
                                       OuterRect(a.x, a.y, a.width, a.height, a.border_width),
                                       a.map_state != IsUnmapped});
                }
            }
            XFree(children);
        }
        stacking_.Reset(std::move(entries));
    }

    // The child of the root that holds the window: the window itself, or the
    // frame a reparenting window manager put it in. 0 when it vanished.
    Window FindTopLevel(Window window) {
        XErrorTrap trap(display_);
        for (;;) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
                return 0;
            if (children != nullptr)
                XFree(children);
            if (parent == root_ || parent == 0)
                return window;
            window = parent;
        }
    }

    void ArriveAtRoot(Window window) {
        XErrorTrap trap(display_);
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, window, &a)) {
            stacking_.Add({window, OuterRect(a.x, a.y, a.width, a.height, a.border_width),
                           a.map_state != IsUnmapped});
        }
    }

    void Handle(XEvent& event, WindowChanges& changes) {
        if (randr_.IsChangeEvent(event)) {
            XRRUpdateConfiguration(&event);
            monitorsChanged_ = true;
            return;
        }
        // Synthetic events (ICCCM withdraw notices) repeat what the server
        // reports itself; only the server's own describe the stacking.
        const bool fromServer = !event.xany.send_event;
        switch (event.type) {
            case ConfigureNotify: {
                const XConfigureEvent& e = event.xconfigure;
                if (e.window == root_) {
                    XRRUpdateConfiguration(&event);  // the screen's new size
                    monitorsChanged_ = true;
                } else if (e.event == root_ && fromServer) {
                    stacking_.SetRect(e.window,
                                      OuterRect(e.x, e.y, e.width, e.height, e.border_width));
                    stacking_.PlaceAbove(e.window, e.above);
                    lowerRequested_ = false;
                }
                break;
            }
            case CreateNotify: {
                const XCreateWindowEvent& e = event.xcreatewindow;
                if (e.parent == root_) {
                    stacking_.Add(
                        {e.window, OuterRect(e.x, e.y, e.width, e.height, e.border_width), false});
                }
                break;
            }
            case DestroyNotify:
                if (event.xdestroywindow.event == root_)
                    stacking_.Remove(event.xdestroywindow.window);
                break;
            case MapNotify:
                if (event.xmap.event == root_ && fromServer) {
                    stacking_.SetMapped(event.xmap.window, true);
                    lowerRequested_ = false;
                }
                break;
            case UnmapNotify:
                if (event.xunmap.event == root_ && fromServer)
                    stacking_.SetMapped(event.xunmap.window, false);
                break;
            case ReparentNotify: {
                const XReparentEvent& e = event.xreparent;
                if (e.event == root_) {
                    if (e.parent == root_)
                        ArriveAtRoot(e.window);
                    else
                        stacking_.Remove(e.window);
                    lowerRequested_ = false;
                } else if (e.window == window_) {
                    const Window top = e.parent == root_ ? window_ : FindTopLevel(window_);
                    topLevel_ = top != 0 ? top : window_;
                    lowerRequested_ = false;
                }
                break;
            }
            case CirculateNotify:
                if (event.xcirculate.event == root_) {
                    if (event.xcirculate.place == PlaceOnTop)
                        stacking_.RaiseToTop(event.xcirculate.window);
                    else
                        stacking_.PlaceAbove(event.xcirculate.window, 0);
                    lowerRequested_ = false;
                }
                break;
            case GravityNotify:
                if (event.xgravity.event == root_)
                    stacking_.Move(event.xgravity.window, event.xgravity.x, event.xgravity.y);
                break;
            case PropertyNotify:
                if (event.xproperty.window == root_ &&
                    event.xproperty.atom == atoms_.supportingWmCheck &&
                    event.xproperty.state == PropertyNewValue) {
                    windowManagerAppeared_ = true;
                    lowerRequested_ = false;
                }
                break;
            case Expose:
                if (event.xexpose.window == window_)
                    changes.exposed = true;
                break;
            default:
                break;
        }
    }

    void FollowPrimaryMonitor(WindowChanges& changes) {
        const ScreenRect next = PrimaryRect(randr_.Query(), ScreenWidth(), ScreenHeight());
        if (next == rect_)
            return;
        rect_ = next;
        WriteSizeHints(display_, window_, rect_);
        XMoveResizeWindow(display_, window_, rect_.x, rect_.y, rect_.width, rect_.height);
        // The owner resizes its drawing surface next; the server must know
        // the new size by then. Monitor changes are rare, so one round trip.
        XSync(display_, False);
        changes.resized = true;
    }

    Display* display_;
    int screen_ = 0;
    Window root_ = 0;
    Window window_ = 0;
    Window topLevel_ = 0;  // the root's child holding window_
    DesktopAtoms atoms_{};
    RandRMonitors randr_;
    StackingOrder stacking_;
    ScreenRect rect_;
    bool visible_ = false;
    bool lowerRequested_ = false;  // until the stacking order changes again
    bool monitorsChanged_ = false;
    bool windowManagerAppeared_ = false;
};

std::unique_ptr<WallpaperWindow> WallpaperWindow::Create(std::string* error,
                                                         const char* displayName) {
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    const std::string label = DisplayLabel(displayName);
    if (label.empty()) {
        *error =
            "No X display: DISPLAY is not set. Start the player inside an X11 desktop session "
            "(or set DISPLAY to a running X server).";
        return nullptr;
    }
    Display* display = XOpenDisplay(displayName);
    if (display == nullptr) {
        *error = "Cannot open X display \"" + label +
                 "\". Check that the X server is running and that this user may connect to it "
                 "(DISPLAY and XAUTHORITY).";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>(display);
    if (!impl->Init(error))
        return nullptr;
    return std::make_unique<WallpaperWindow>(PassKey{}, std::move(impl));
}

WallpaperWindow::WallpaperWindow(PassKey, std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}
WallpaperWindow::~WallpaperWindow() = default;

void* WallpaperWindow::xlibDisplay() const {
    return impl_->display();
}
unsigned long WallpaperWindow::xid() const {
    return impl_->window();
}
ScreenRect WallpaperWindow::rect() const {
    return impl_->rect();
}
void WallpaperWindow::Show() {
    impl_->Show();
}
void WallpaperWindow::Hide() {
    impl_->Hide();
}
bool WallpaperWindow::visible() const {
    return impl_->visible();
}
void WallpaperWindow::KeepBelow() {
    impl_->KeepBelow();
}
int WallpaperWindow::connectionFd() const {
    return ConnectionNumber(impl_->display());
}
WindowChanges WallpaperWindow::ProcessEvents() {
    return impl_->ProcessEvents();
}

}  // namespace lumivane::x11
