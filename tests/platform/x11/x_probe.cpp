/*
 * Test helpers that ask the X server directly, through a given connection, so results never depend
 * on queued events. They read window properties as 32-bit values, atom names or text, and give
 * root-relative geometry, the stacking index of a window's top-level ancestor and its map state.
 * They also create plain windows and poll a condition with a pump until a deadline. SetMonitor
 * reconfigures the first RandR output and CRTC together with the screen size.
 */
#include "x_probe.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <chrono>
#include <thread>

namespace lumivane::x11::test {

namespace {
// Owns one XGetWindowProperty result and frees its data; copying is deleted so the data is freed
// only once.
struct Property {
    Atom type = None;
    int format = 0;
    unsigned long count = 0;
    unsigned char* data = nullptr;

    Property(Display* display, Window window, const char* name) {
        unsigned long after = 0;
        // The length counts 32-bit units: up to 1024 of them, or 4096 bytes of text. A missing
        // property leaves type None, format 0 and data null.
        XGetWindowProperty(display, window, XInternAtom(display, name, False), 0, 1024, False,
                           AnyPropertyType, &type, &format, &count, &after, &data);
    }
    ~Property() {
        if (data != nullptr)
            XFree(data);
    }
    Property(const Property&) = delete;
    Property& operator=(const Property&) = delete;
};

// The root's child that holds window.
Window TopLevel(Display* display, Window window) {
    const Window root = DefaultRootWindow(display);
    for (;;) {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // A failed query, such as one for a destroyed window, gives 0.
        if (!XQueryTree(display, window, &rootReturn, &parent, &children, &count))
            return 0;
        if (children != nullptr)
            XFree(children);
        // The walk stops just below the root; a parent of 0 means window is the root itself.
        if (parent == root || parent == 0)
            return window;
        window = parent;
    }
}
}  // namespace

std::vector<unsigned long> Values32(Display* display, Window window, const char* property) {
    Property p(display, window, property);
    std::vector<unsigned long> values;
    // Any other format, or a missing property, gives an empty vector.
    if (p.format == 32) {
        // Xlib hands 32-bit items over as sign-extended longs.
        const auto* items = reinterpret_cast<const unsigned long*>(p.data);
        for (unsigned long i = 0; i < p.count; ++i)
            values.push_back(items[i] & 0xFFFFFFFFul);
    }
    return values;
}

std::vector<std::string> AtomNames(Display* display, Window window, const char* property) {
    std::vector<std::string> names;
    for (unsigned long atom : Values32(display, window, property)) {
        char* name = XGetAtomName(display, atom);
        // An atom the server cannot name shows as "?", so the list keeps one entry per value.
        names.emplace_back(name != nullptr ? name : "?");
        if (name != nullptr)
            XFree(name);
    }
    return names;
}

std::string Text(Display* display, Window window, const char* property, std::string* type) {
    Property p(display, window, property);
    if (type != nullptr) {
        // type is filled even when the data is not 8-bit text; an absent property gives an empty
        // type.
        char* name = p.type != None ? XGetAtomName(display, p.type) : nullptr;
        *type = name != nullptr ? name : "";
        if (name != nullptr)
            XFree(name);
    }
    if (p.format != 8 || p.data == nullptr)
        return {};
    // For format 8, count is a byte count, so the text is taken by length and not up to a zero
    // byte.
    return std::string(reinterpret_cast<const char*>(p.data), p.count);
}

ScreenRect RootRect(Display* display, Window window) {
    Window root = 0, child = 0;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    // A failed query gives a zero rect.
    if (!XGetGeometry(display, window, &root, &x, &y, &width, &height, &border, &depth))
        return {};
    // XGetGeometry's x and y are relative to the parent, which under a window manager is a frame.
    // Translating the origin to the root gives screen coordinates.
    XTranslateCoordinates(display, window, root, 0, 0, &x, &y, &child);
    return ScreenRect{x, y, width, height};
}

int StackPosition(Display* display, Window window) {
    const Window top = TopLevel(display, window);
    Window rootReturn = 0, parent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    // XQueryTree lists the root's children bottom to top, so a higher index means higher in the
    // stack.
    if (top == 0 ||
        !XQueryTree(display, DefaultRootWindow(display), &rootReturn, &parent, &children, &count))
        return -1;
    int position = -1;
    for (unsigned i = 0; i < count; ++i) {
        if (children[i] == top)
            position = static_cast<int>(i);
    }
    if (children != nullptr)
        XFree(children);
    return position;
}

bool IsShown(Display* display, Window window) {
    XWindowAttributes attributes;
    // IsViewable also needs every ancestor mapped, not only the window itself.
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

Window CreateNormalWindow(Display* display, const ScreenRect& rect) {
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), rect.x, rect.y, rect.width, rect.height, 0,
        BlackPixel(display, screen), WhitePixel(display, screen));
    XStoreName(display, window, "normal");
    // The sync makes the window exist on the server before another connection learns its id.
    XSync(display, False);
    return window;
}

bool WaitUntil(const std::function<bool()>& condition, const std::function<void()>& pump,
               double seconds) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    for (;;) {
        // The pump runs before every check, and the condition is tried before the deadline is
        // looked at, so even a past deadline gives one try.
        if (pump)
            pump();
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void SetMonitor(Display* display, const ScreenRect& monitor, unsigned screenWidth,
                unsigned screenHeight) {
    const Window root = DefaultRootWindow(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    // Modes are found by name, such as "1024x768", so a size made by an earlier call is reused
    // instead of created again.
    const std::string name = std::to_string(monitor.width) + "x" + std::to_string(monitor.height);
    RRMode mode = None;
    for (int i = 0; i < resources->nmode; ++i) {
        if (resources->modes[i].name == name)
            mode = resources->modes[i].id;
    }
    if (mode == None) {
        XRRModeInfo info{};
        info.width = monitor.width;
        info.height = monitor.height;
        info.hTotal = monitor.width;
        info.vTotal = monitor.height;
        // With hTotal and vTotal equal to the size, this clock gives 60 refreshes a second:
        // 60*1024*768 = 47185920 for 1024x768.
        info.dotClock = 60ul * monitor.width * monitor.height;
        info.name = const_cast<char*>(name.c_str());
        info.nameLength = static_cast<unsigned>(name.size());
        mode = XRRCreateMode(display, root, &info);
        // Only the first output and the first CRTC are ever touched.
        XRRAddOutputMode(display, resources->outputs[0], mode);
    }
    // With integer division, 1280 pixels give 1280*254/960 = 338 mm.
    const auto setScreen = [&] {
        // Millimetres at 96 dots per inch.
        XRRSetScreenSize(display, root, static_cast<int>(screenWidth),
                         static_cast<int>(screenHeight), static_cast<int>(screenWidth * 254 / 960),
                         static_cast<int>(screenHeight * 254 / 960));
    };
    const auto setCrtc = [&] {
        XRRSetCrtcConfig(display, resources, resources->crtcs[0], CurrentTime, monitor.x, monitor.y,
                         mode, RR_Rotate_0, resources->outputs, 1);
    };
    // The screen always has to hold the monitor: grow it first, shrink it last.
    const ScreenRect screen = RootRect(display, root);
    // Going from 800x600 to 1280x1024 grows, so the screen is resized before the CRTC; the reverse
    // sets the smaller CRTC first.
    const bool grows = screenWidth > screen.width || screenHeight > screen.height;
    if (grows) {
        setScreen();
        setCrtc();
    } else {
        setCrtc();
        setScreen();
    }
    XRRFreeScreenResources(resources);
    // Every change reaches the server before the caller starts waiting for the wallpaper to
    // follow.
    XSync(display, False);
}

}  // namespace lumivane::x11::test
