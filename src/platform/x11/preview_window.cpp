/*
 * Implements the preview window. Create checks DISPLAY, opens its own Xlib connection, then
 * creates and maps a black top-level window with both title properties, a class hint and the
 * WM_DELETE_WINDOW protocol, and wraps all of this in Impl. ProcessEvents drains Xlib's queue
 * without blocking and lets Impl::Handle fold configure, close-message and key events into one
 * PreviewEvents. Impl owns the connection and the window and releases both in its destructor, the
 * window first.
 */
#include "platform/x11/preview_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <algorithm>
#include <cstdlib>

namespace lumivane::x11 {

// Holds the connection, the window, the delete-window atom to match in client messages, and the
// last known size that Handle compares each ConfigureNotify against.
struct PreviewWindow::Impl {
    Display* display = nullptr;
    Window window = 0;
    Atom deleteWindow = None;
    std::uint32_t width = 0;
    std::uint32_t height = 0;

    // The window is destroyed before the connection closes, because the destroy request goes
    // through that connection.
    ~Impl() {
        if (window != 0)
            XDestroyWindow(display, window);
        XCloseDisplay(display);
    }

    void Handle(XEvent& event, PreviewEvents& events) {
        switch (event.type) {
            case ConfigureNotify: {
                // Sizes are clamped to at least 1, so width() and height() are never zero. resized
                // is set only when the clamped size differs from the stored one, so a move without
                // a resize reports nothing.
                const auto w = static_cast<std::uint32_t>(std::max(event.xconfigure.width, 1));
                const auto h = static_cast<std::uint32_t>(std::max(event.xconfigure.height, 1));
                if (w != width || h != height) {
                    width = w;
                    height = h;
                    events.resized = true;
                }
                break;
            }
            case ClientMessage:
                // Only a 32-bit client message whose first datum is WM_DELETE_WINDOW counts as the
                // window manager's close button.
                if (event.xclient.format == 32 &&
                    static_cast<Atom>(event.xclient.data.l[0]) == deleteWindow) {
                    events.closed = true;
                }
                break;
            case KeyPress: {
                // Index 0 gives the keysym of the key's first column, so Shift+Q still arrives as
                // XK_q and closes the window.
                const KeySym key = XLookupKeysym(&event.xkey, 0);
                if (key == XK_Escape || key == XK_q) {
                    events.closed = true;
                }
                break;
            }
            default:
                break;
        }
    }
};

PreviewWindow::PreviewWindow(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

PreviewWindow::~PreviewWindow() = default;

std::unique_ptr<PreviewWindow> PreviewWindow::Create(const std::string& title, std::uint32_t width,
                                                     std::uint32_t height, std::string* error) {
    // DISPLAY is checked up front only to give a clearer message; XOpenDisplay(nullptr) reads the
    // same variable.
    const char* name = std::getenv("DISPLAY");
    if (name == nullptr || name[0] == '\0') {
        *error =
            "no X display: DISPLAY is not set; run the preview inside an X11 desktop "
            "session (or set DISPLAY to a running X server)";
        return nullptr;
    }
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr) {
        *error = std::string("cannot open X display \"") + name +
                 "\"; check that the X server is running and that this user may connect to it "
                 "(DISPLAY and XAUTHORITY)";
        return nullptr;
    }
    auto impl = std::make_unique<Impl>();
    impl->display = display;
    // A requested size of 0 becomes 1, because X refuses windows of zero size.
    impl->width = std::max(width, 1u);
    impl->height = std::max(height, 1u);
    const int screen = DefaultScreen(display);
    XSetWindowAttributes attributes{};
    attributes.background_pixel = BlackPixel(display, screen);
    // StructureNotify delivers the ConfigureNotify events that track resizes; KeyPress delivers
    // Escape and Q.
    attributes.event_mask = StructureNotifyMask | KeyPressMask;
    impl->window = XCreateWindow(display, RootWindow(display, screen), 0, 0, impl->width,
                                 impl->height, 0, CopyFromParent, InputOutput, CopyFromParent,
                                 CWBackPixel | CWEventMask, &attributes);

    // The title in both encodings, the class for window rules, and the close
    // button as a message rather than a killed connection.
    XStoreName(display, impl->window, title.c_str());
    // _NET_WM_NAME carries the title as UTF-8, with its byte length passed explicitly rather than
    // relying on a terminator.
    XChangeProperty(display, impl->window, XInternAtom(display, "_NET_WM_NAME", False),
                    XInternAtom(display, "UTF8_STRING", False), 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(title.data()),
                    static_cast<int>(title.size()));
    XClassHint classHint{const_cast<char*>("lumivane-scene"), const_cast<char*>("Lumivane")};
    XSetClassHint(display, impl->window, &classHint);
    // With WM_DELETE_WINDOW in WM_PROTOCOLS, the close button arrives as the ClientMessage that
    // Handle matches against this atom.
    impl->deleteWindow = XInternAtom(display, "WM_DELETE_WINDOW", False);
    XSetWMProtocols(display, impl->window, &impl->deleteWindow, 1);

    XMapWindow(display, impl->window);
    // Waits until the server has processed every request so far, so the window is created and its
    // map is requested by the time Create returns.
    XSync(display, False);
    // Plain new is used because the constructor is private, so make_unique cannot reach it.
    return std::unique_ptr<PreviewWindow>(new PreviewWindow(std::move(impl)));
}

void* PreviewWindow::xlibDisplay() const {
    return impl_->display;
}
unsigned long PreviewWindow::xid() const {
    return impl_->window;
}
int PreviewWindow::connectionFd() const {
    // The connection's socket becomes readable when the server sends data, but events that Xlib
    // has already queued do not make it readable; that is why ProcessEvents must also run before
    // each frame.
    return ConnectionNumber(impl_->display);
}
std::uint32_t PreviewWindow::width() const {
    return impl_->width;
}
std::uint32_t PreviewWindow::height() const {
    return impl_->height;
}

PreviewEvents PreviewWindow::ProcessEvents() {
    PreviewEvents events;
    // XPending flushes output and reads only what is already available, so the loop never blocks.
    // Several resizes handled in one call collapse into a single resized flag, and width() and
    // height() give the last size.
    while (XPending(impl_->display) > 0) {
        XEvent event;
        XNextEvent(impl_->display, &event);
        impl_->Handle(event, events);
    }
    return events;
}

}  // namespace lumivane::x11
