/*
 * Creates and runs the wallpaper window on X11: one Xlib connection, a window laid out over the
 * monitors, and a local copy of the root's stacking order. Impl::Init subscribes to root
 * structure, substructure, property, RandR and screen-saver events, creates the window, and reads
 * the initial stacking order and refresh rate. ProcessEvents drains the queue into Handle, which
 * updates StackingOrder and the monitor and blank state and forwards input. Afterwards it acts on
 * the flags Handle set: rewriting properties for a new window manager, laying out again after a
 * monitor change, and recomputing covered_.
 */
#include "platform/x11/wallpaper_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <X11/extensions/Xrandr.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdlib>
#include <vector>

#include "platform/x11/atom_list.h"
#include "platform/x11/desktop_window_properties.h"
#include "platform/x11/randr_monitors.h"
#include "platform/x11/stacking_order.h"
#include "platform/x11/x_error_trap.h"
#include "platform/x11/xdnd.h"

namespace lumivane::x11 {

namespace {
// X reports geometry without the border, so the outer size adds it on both sides. Example: 100x50
// with border 2 gives 104x54.
ScreenRect OuterRect(int x, int y, int width, int height, int border) {
    return ScreenRect{x, y, static_cast<unsigned>(width + 2 * border),
                      static_cast<unsigned>(height + 2 * border)};
}

// Always selected on the wallpaper window. The input masks are added only while an input handler
// is set.
constexpr long kBaseEvents = StructureNotifyMask | ExposureMask;
constexpr long kInputEvents =
    ButtonPressMask | ButtonReleaseMask | PointerMotionMask | KeyPressMask | LeaveWindowMask;

// Maps the X Shift and Control bits to the player's modifier flags; every other modifier is
// dropped.
unsigned Modifiers(unsigned state) {
    return ((state & ShiftMask) != 0 ? modifier::Shift : 0u) |
           ((state & ControlMask) != 0 ? modifier::Control : 0u);
}

// Keypad keys map like their main counterparts. Control letters and Shift+F10 are checked only
// after the fixed keys, and anything else is Other, which Handle does not forward.
Key KeyOf(KeySym sym, unsigned state) {
    switch (sym) {
        case XK_Left:
        case XK_KP_Left:
            return Key::Left;
        case XK_Right:
        case XK_KP_Right:
            return Key::Right;
        case XK_Up:
        case XK_KP_Up:
            return Key::Up;
        case XK_Down:
        case XK_KP_Down:
            return Key::Down;
        case XK_Home:
        case XK_KP_Home:
            return Key::Home;
        case XK_End:
        case XK_KP_End:
            return Key::End;
        case XK_Return:
        case XK_KP_Enter:
            return Key::Enter;
        case XK_Escape:
            return Key::Escape;
        case XK_Delete:
        case XK_KP_Delete:
            return Key::Delete;
        case XK_F2:
            return Key::F2;
        case XK_Menu:
            return Key::Menu;
        default:
            break;
    }
    // Both letter cases are listed, so a Control shortcut matches whichever case the keysym comes
    // in.
    if ((state & ControlMask) != 0) {
        switch (sym) {
            case XK_a:
            case XK_A:
                return Key::SelectAll;
            case XK_c:
            case XK_C:
                return Key::Copy;
            case XK_v:
            case XK_V:
                return Key::Paste;
            default:
                break;
        }
    }
    if (sym == XK_F10 && (state & ShiftMask) != 0) {
        return Key::Menu;
    }
    return Key::Other;
}

// An explicit name wins over DISPLAY. An unset or empty value gives the empty string, which Create
// treats as no display.
std::string DisplayLabel(const char* displayName) {
    const char* name = displayName != nullptr ? displayName : std::getenv("DISPLAY");
    return name != nullptr && name[0] != '\0' ? name : "";
}
}  // namespace

class WallpaperWindow::Impl {
  public:
    Impl(Display* display, MonitorMode mode) : display_(display), mode_(mode) {}

    // window_ is 0 after a failed Init has already destroyed it, so only a live window is
    // destroyed here; the display is always closed.
    ~Impl() {
        if (window_ != 0)
            XDestroyWindow(display_, window_);
        XCloseDisplay(display_);
    }

    // Runs once, right after construction. On false the window is already gone and *error holds a
    // message for the user.
    bool Init(std::string* error) {
        screen_ = DefaultScreen(display_);
        root_ = RootWindow(display_, screen_);
        atoms_ = InternDesktopAtoms(display_);
        randr_.Init(display_, root_);
        // Structure: the screen's size. Substructure: the stacking order of
        // the root's children. Property: a new window manager.
        XSelectInput(display_, root_,
                     StructureNotifyMask | SubstructureNotifyMask | PropertyChangeMask);
        int errorBase = 0;
        // Without the screen-saver extension the event base is -1, which Handle reads as no
        // screen-saver events.
        if (XScreenSaverQueryExtension(display_, &screenSaverEvent_, &errorBase)) {
            XScreenSaverSelectInput(display_, root_, ScreenSaverNotifyMask);
        } else {
            screenSaverEvent_ = -1;
        }
        // The layout needs RandR, initialised above, and decides the rectangle the window is
        // created at.
        layout_ = LayOut();
        const ScreenRect& rect = layout_.window;

        // Errors from the creation and property requests below are collected and checked through
        // trap.Failed(), so Init can fail with a message.
        XErrorTrap trap(display_);
        XSetWindowAttributes attributes{};
        // No background: exposed parts keep their old picture until the next
        // frame instead of flashing black.
        attributes.background_pixmap = None;
        attributes.border_pixel = 0;
        // Only the base events at first; SetInputHandlers adds the input masks when a handler
        // arrives.
        attributes.event_mask = kBaseEvents;
        window_ = XCreateWindow(display_, root_, rect.x, rect.y, rect.width, rect.height, 0,
                                CopyFromParent, InputOutput, CopyFromParent,
                                CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
        WriteDesktopWindowProperties(display_, window_, atoms_, rect);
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
        // Until a window manager reparents it, the window is its own child of the root.
        topLevel_ = window_;
        xdnd_ = std::make_unique<XdndTarget>(display_, window_);
        // The stacking order is read after the window exists, so the wallpaper's own entry is part
        // of it from the start.
        ReadStackingOrder();
        refreshHz_ = randr_.RefreshHz();
        return true;
    }

    Display* display() const { return display_; }
    Window window() const { return window_; }
    const WallpaperLayout& layout() const { return layout_; }
    bool visible() const { return visible_; }
    bool covered() const { return covered_; }
    bool blanked() const { return blanked_; }
    double refreshHz() const { return refreshHz_; }

    // For the same mode nothing happens, and changes stays empty.
    void SetMonitorMode(MonitorMode mode, WindowChanges& changes) {
        if (mode == mode_)
            return;
        mode_ = mode;
        FollowMonitors(changes);
    }

    void Show() {
        if (visible_)
            return;
        // State properties are written before the map, so a window manager finds them when it
        // handles the map.
        WriteStateProperties(display_, window_, atoms_);
        XMapWindow(display_, window_);
        visible_ = true;
        // A fresh map lifts the restack block, so KeepInPlace may restack right away.
        restackRequested_ = false;
        KeepInPlace();
        XFlush(display_);
    }

    void Hide() {
        if (!visible_)
            return;
        // Unmap plus the synthetic UnmapNotify that tells a window manager.
        XWithdrawWindow(display_, window_, screen_);
        XFlush(display_);
        visible_ = false;
    }

    // Above the desktop manager's desktop windows, below everything else.
    void KeepInPlace() {
        // restackRequested_ blocks further requests until an event shows the stacking changed;
        // each stacking change clears it through StackingChanged.
        if (!visible_ || restackRequested_)
            return;
        const bool desktopAbove = stacking_.DesktopWindowAbove(topLevel_);
        // Already in place: no desktop window above it and nothing visible below it.
        if (!desktopAbove && !stacking_.HidesAnything(topLevel_))
            return;
        const Window desktop = stacking_.TopDesktopWindow(topLevel_);
        if (desktop == 0) {
            // With no desktop window to sit on, the window simply goes to the bottom.
            XLowerWindow(display_, window_);
        } else {
            // Directly above the topmost desktop window. Without a window
            // manager the server does it; a window manager gets the request
            // and keeps its layers: a desktop-type window can go no higher
            // than the top of the desktop layer.
            XErrorTrap trap(display_);  // the sibling may be gone by now
            XWindowChanges above{};
            above.sibling = desktop;
            above.stack_mode = Above;
            if (WindowManagerPresent()) {
                XReconfigureWMWindow(display_, window_, screen_, CWSibling | CWStackMode,
                                     &above);
            } else if (topLevel_ == window_) {
                // Without a window manager, only a window that is itself a root child can be
                // stacked against a root-child sibling; a framed window is left as it is.
                XConfigureWindow(display_, window_, CWSibling | CWStackMode, &above);
            }
        }
        XFlush(display_);
        // Set whatever the outcome of the request, so repeated calls send nothing more until the
        // stacking order changes.
        restackRequested_ = true;
    }

    void SetInputHandlers(std::function<void(const PointerEvent&)> pointer,
                          std::function<void(const KeyEvent&)> key) {
        // Input is wanted while either handler is set. The event mask and the input hint change
        // only when that flips, but the handlers are always replaced.
        const bool wanted = pointer || key;
        pointer_ = std::move(pointer);
        key_ = std::move(key);
        if (wanted == takesInput_)
            return;
        takesInput_ = wanted;
        XSelectInput(display_, window_, wanted ? kBaseEvents | kInputEvents : kBaseEvents);
        SetInputHint(display_, window_, wanted);
        XFlush(display_);
    }

    void SetDropHandlers(std::function<DropOutcome(const FileDrop&)> drop,
                         std::function<void(const std::string&)> problem) {
        // An empty drop handler clears both handlers in the drop target, including the problem
        // handler.
        if (!drop) {
            xdnd_->SetHandlers({}, {});
            return;
        }
        xdnd_->SetHandlers(
            [this, drop = std::move(drop)](const FileDrop& files) {
                FileDrop inScene = files;
                // Drop coordinates arrive in window pixels and are turned into scene pixels; a
                // drop in a gap between monitors is reported at (0, 0).
                if (!WindowToScene(layout_, files.x, files.y, &inScene.x, &inScene.y))
                    inScene.x = inScene.y = 0;
                return drop(inScene);
            },
            std::move(problem));
    }

    WindowChanges ProcessEvents() {
        WindowChanges changes;
        // Drains everything Xlib has queued without blocking, including events that another user
        // of the connection has read into the queue.
        while (XPending(display_) > 0) {
            XEvent event;
            XNextEvent(display_, &event);
            Handle(event, changes);
        }
        // The work flagged by Handle is done once, after the queue is empty, however many events
        // asked for it.
        if (windowManagerAppeared_) {
            windowManagerAppeared_ = false;
            // Properties and the input hint are written again for the new window manager. A
            // visible window also asks again for its desktop states and restacks with the block
            // lifted.
            WriteDesktopWindowProperties(display_, window_, atoms_, layout_.window);
            if (takesInput_)
                SetInputHint(display_, window_, true);
            if (visible_) {
                RequestDesktopStates(display_, root_, window_, atoms_);
                restackRequested_ = false;
                KeepInPlace();
            }
            XFlush(display_);
        }
        if (monitorsChanged_) {
            monitorsChanged_ = false;
            FollowMonitors(changes);
        }
        if (stackingChanged_) {
            stackingChanged_ = false;
            // Coverage is checked only against the monitors actually shown, and changes.seen is
            // set only when the answer flips.
            const bool covered = stacking_.Covered(topLevel_, layout_.shown);
            if (covered != covered_) {
                covered_ = covered;
                changes.seen = true;
            }
        }
        return changes;
    }

  private:
    unsigned ScreenWidth() const { return static_cast<unsigned>(DisplayWidth(display_, screen_)); }
    unsigned ScreenHeight() const {
        return static_cast<unsigned>(DisplayHeight(display_, screen_));
    }

    // Children can be destroyed between XQueryTree and XGetWindowAttributes; the trap absorbs
    // those errors and such windows are left out.
    void ReadStackingOrder() {
        XErrorTrap trap(display_);  // children may vanish while we ask
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        std::vector<StackingOrder::Entry> entries;
        // XQueryTree lists the children bottom first, the order Reset expects.
        if (XQueryTree(display_, root_, &rootReturn, &parent, &children, &count)) {
            entries.reserve(count);
            for (unsigned i = 0; i < count; ++i) {
                XWindowAttributes a;
                if (XGetWindowAttributes(display_, children[i], &a)) {
                    StackingOrder::Entry entry{
                        children[i], OuterRect(a.x, a.y, a.width, a.height, a.border_width),
                        a.map_state != IsUnmapped};
                    // Only mapped windows are classified; unmapped ones keep the Entry defaults
                    // until their MapNotify.
                    if (entry.mapped)
                        Classify(entry, a);
                    entries.push_back(entry);
                }
            }
            XFree(children);
        }
        stacking_.Reset(std::move(entries));
        stackingChanged_ = true;
    }

    bool HasDesktopType(Window window) {
        return AtomListHas(display_, window, atoms_.wmType, atoms_.wmTypeDesktop, 16);
    }

    // A desktop-type window: the root's child itself, or the client window a
    // window manager's frame holds (one or two levels down).
    bool IsDesktopWindow(Window window, int depth) {
        // A depth of 2, as Classify passes, checks the window, its children and their children; at
        // depth 0 only the window itself is checked.
        if (HasDesktopType(window))
            return true;
        if (depth == 0)
            return false;
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        bool desktop = false;
        // A failed query, for example on a window that has vanished, answers false.
        if (XQueryTree(display_, window, &rootReturn, &parent, &children, &count)) {
            for (unsigned i = 0; i < count && !desktop; ++i)
                desktop = IsDesktopWindow(children[i], depth - 1);
            if (children != nullptr)
                XFree(children);
        }
        return desktop;
    }

    void Classify(StackingOrder::Entry& entry, const XWindowAttributes& a) {
        // Depth 32 is taken to mean an alpha channel. The wallpaper's own top-level and input-only
        // windows are never marked as desktop windows.
        entry.inputOnly = a.c_class == InputOnly;
        entry.translucent = a.depth == 32;
        entry.desktop = entry.id != topLevel_ && !entry.inputOnly && IsDesktopWindow(entry.id, 2);
    }

    // Reads what a newly mapped root child is: a few round trips per window
    // that appears, none per frame.
    void ClassifyMapped(Window window) {
        // The wallpaper's own top-level keeps the kind that ReparentNotify set for it.
        if (window == topLevel_)
            return;
        XErrorTrap trap(display_);
        XWindowAttributes a;
        if (!XGetWindowAttributes(display_, window, &a))
            return;
        // Only the kind fields of this entry are used; SetKind copies them onto the stored entry.
        StackingOrder::Entry entry{window, {}, true};
        Classify(entry, a);
        stacking_.SetKind(window, entry.desktop, entry.inputOnly, entry.translucent);
    }

    // The child of the root that holds the window: the window itself, or the
    // frame a reparenting window manager put it in. 0 when it vanished.
    Window FindTopLevel(Window window) {
        XErrorTrap trap(display_);
        // Walks up the parent links until the parent is the root. A failed query at any step means
        // the window is gone, and 0 is returned.
        for (;;) {
            Window rootReturn = 0, parent = 0;
            Window* children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display_, window, &rootReturn, &parent, &children, &count))
                return 0;
            if (children != nullptr)
                XFree(children);
            // A parent of 0 also ends the walk, with the current window as the answer.
            if (parent == root_ || parent == 0)
                return window;
            window = parent;
        }
    }

    // A window reparented to the root is added on top with its current geometry, and classified if
    // it is already mapped.
    void ArriveAtRoot(Window window) {
        XErrorTrap trap(display_);
        XWindowAttributes a;
        if (XGetWindowAttributes(display_, window, &a)) {
            StackingOrder::Entry entry{
                window, OuterRect(a.x, a.y, a.width, a.height, a.border_width),
                a.map_state != IsUnmapped};
            if (entry.mapped)
                Classify(entry, a);
            stacking_.Add(entry);
        }
    }

    void Handle(XEvent& event, WindowChanges& changes) {
        // Drag-and-drop messages are taken first and go no further.
        if (xdnd_->Handle(event))
            return;
        if (randr_.IsChangeEvent(event)) {
            // XRRUpdateConfiguration updates Xlib's idea of the screen size, which ScreenWidth and
            // ScreenHeight read during the next layout.
            XRRUpdateConfiguration(&event);
            monitorsChanged_ = true;
            return;
        }
        // A change in the blanking state sets changes.seen only when it differs from the stored
        // state.
        if (screenSaverEvent_ >= 0 && event.type == screenSaverEvent_ + ScreenSaverNotify) {
            const auto& notify = reinterpret_cast<const XScreenSaverNotifyEvent&>(event);
            const bool blanked = notify.state != ScreenSaverOff;
            if (blanked != blanked_) {
                blanked_ = blanked;
                changes.seen = true;
            }
            return;
        }
        // Synthetic events (ICCCM withdraw notices) repeat what the server
        // reports itself; only the server's own describe the stacking.
        const bool fromServer = !event.xany.send_event;
        switch (event.type) {
            case ConfigureNotify: {
                const XConfigureEvent& e = event.xconfigure;
                // The root's own ConfigureNotify is a change of screen size. A child's
                // ConfigureNotify carries its new geometry and the sibling it now sits directly
                // above.
                if (e.window == root_) {
                    XRRUpdateConfiguration(&event);  // the screen's new size
                    monitorsChanged_ = true;
                } else if (e.event == root_ && fromServer) {
                    stacking_.SetRect(e.window,
                                      OuterRect(e.x, e.y, e.width, e.height, e.border_width));
                    stacking_.PlaceAbove(e.window, e.above);
                    StackingChanged();
                }
                break;
            }
            case CreateNotify: {
                const XCreateWindowEvent& e = event.xcreatewindow;
                // A new root child is unmapped and on top, which is where X creates it.
                if (e.parent == root_) {
                    stacking_.Add(
                        {e.window, OuterRect(e.x, e.y, e.width, e.height, e.border_width), false});
                    StackingChanged();
                }
                break;
            }
            case DestroyNotify:
                if (event.xdestroywindow.event == root_) {
                    stacking_.Remove(event.xdestroywindow.window);
                    StackingChanged();
                }
                break;
            case MapNotify:
                // Newly mapped windows are classified here, because a window's kind is read only
                // while it is mapped.
                if (event.xmap.event == root_ && fromServer) {
                    stacking_.SetMapped(event.xmap.window, true);
                    ClassifyMapped(event.xmap.window);
                    StackingChanged();
                }
                break;
            case UnmapNotify:
                if (event.xunmap.event == root_ && fromServer) {
                    stacking_.SetMapped(event.xunmap.window, false);
                    StackingChanged();
                }
                break;
            case ReparentNotify: {
                const XReparentEvent& e = event.xreparent;
                if (e.event == root_) {
                    // A child moved under another window leaves the root's list; a window moved to
                    // the root arrives on top.
                    if (e.parent == root_)
                        ArriveAtRoot(e.window);
                    else
                        stacking_.Remove(e.window);
                    StackingChanged();
                } else if (e.window == window_) {
                    const Window top = e.parent == root_ ? window_ : FindTopLevel(window_);
                    topLevel_ = top != 0 ? top : window_;
                    stacking_.SetKind(topLevel_, false, false, false);
                    StackingChanged();
                }
                break;
            }
            case CirculateNotify:
                if (event.xcirculate.event == root_) {
                    // PlaceOnBottom is expressed as sibling 0, which PlaceAbove treats as the
                    // bottom.
                    if (event.xcirculate.place == PlaceOnTop)
                        stacking_.RaiseToTop(event.xcirculate.window);
                    else
                        stacking_.PlaceAbove(event.xcirculate.window, 0);
                    StackingChanged();
                }
                break;
            case GravityNotify:
                if (event.xgravity.event == root_) {
                    // A gravity move changes only the position; the size stays the same.
                    stacking_.Move(event.xgravity.window, event.xgravity.x, event.xgravity.y);
                    StackingChanged();
                }
                break;
            case PropertyNotify:
                // A new value of this root property announces a window manager. The follow-up
                // waits until ProcessEvents has drained the queue.
                if (event.xproperty.window == root_ &&
                    event.xproperty.atom == atoms_.supportingWmCheck &&
                    event.xproperty.state == PropertyNewValue) {
                    windowManagerAppeared_ = true;
                    restackRequested_ = false;
                }
                break;
            case Expose:
                if (event.xexpose.window == window_)
                    changes.exposed = true;
                break;
            case ButtonPress:
            case ButtonRelease:
                // Only buttons 1 to 3 are passed on; higher numbers, such as wheel buttons, are
                // ignored.
                if (event.xbutton.window == window_ && event.xbutton.button <= Button3) {
                    const XButtonEvent& b = event.xbutton;
                    if (event.type == ButtonPress) {
                        // Keys go to the icons after a click, as on a desktop.
                        XErrorTrap trap(display_);
                        // The trap absorbs an error if the server refuses the focus request.
                        XSetInputFocus(display_, window_, RevertToPointerRoot, b.time);
                    }
                    Pointer(event.type == ButtonPress ? PointerEvent::Kind::Press
                                                      : PointerEvent::Kind::Release,
                            b.x, b.y, static_cast<int>(b.button), b.state, b.time);
                }
                break;
            case MotionNotify:
                if (event.xmotion.window == window_) {
                    // Only the latest of a burst of motion matters.
                    XEvent next;
                    // Queued motion for this window is replaced by the newest motion, while other
                    // event types keep their order in the queue.
                    while (XCheckTypedWindowEvent(display_, window_, MotionNotify, &next))
                        event = next;
                    const XMotionEvent& m = event.xmotion;
                    Pointer(PointerEvent::Kind::Motion, m.x, m.y, 0, m.state, m.time);
                }
                break;
            case LeaveNotify:
                if (event.xcrossing.window == window_)
                    Pointer(PointerEvent::Kind::Leave, event.xcrossing.x, event.xcrossing.y, 0,
                            event.xcrossing.state, event.xcrossing.time);
                break;
            case KeyPress:
                if (event.xkey.window == window_ && key_) {
                    // The keysym of the key's first column is looked up; the modifier state
                    // travels separately in the event.
                    const KeySym sym = XLookupKeysym(&event.xkey, 0);
                    const Key key = KeyOf(sym, event.xkey.state);
                    if (key != Key::Other)
                        key_(KeyEvent{key, Modifiers(event.xkey.state),
                                     static_cast<std::uint32_t>(event.xkey.time)});
                }
                break;
            default:
                break;
        }
    }

    void Pointer(PointerEvent::Kind kind, int x, int y, int button, unsigned state, Time time) {
        if (!pointer_)
            return;
        PointerEvent e{kind, 0, 0, button, Modifiers(state), static_cast<std::uint32_t>(time)};
        // Points in gaps between monitors are dropped, except releases and leaves, which pass
        // through at (0, 0) so that a press always gets its end.
        if (!WindowToScene(layout_, x, y, &e.x, &e.y) && kind != PointerEvent::Kind::Release &&
            kind != PointerEvent::Kind::Leave)
            return;
        pointer_(e);
    }

    void StackingChanged() {
        // Any stacking change lifts the restack block and asks ProcessEvents for a new coverage
        // check.
        restackRequested_ = false;
        stackingChanged_ = true;
    }

    bool WindowManagerPresent() const {
        Atom type = None;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        // A window manager counts as present when the root's check property holds exactly one
        // window id.
        const bool present = XGetWindowProperty(display_, root_, atoms_.supportingWmCheck, 0, 1,
                                                False, XA_WINDOW, &type, &format, &count, &after,
                                                &data) == Success &&
                             count == 1;
        if (data != nullptr)
            XFree(data);
        return present;
    }

    WallpaperLayout LayOut() const {
        // Each call makes RandR round trips; it runs at Init and after monitor or mode changes.
        return LayOutWallpaper(randr_.Query(), mode_, ScreenWidth(), ScreenHeight());
    }

    void FollowMonitors(WindowChanges& changes) {
        refreshHz_ = randr_.RefreshHz();
        WallpaperLayout next = LayOut();
        // An equal layout reports no change, but the refresh rate read above is still kept.
        if (next == layout_)
            return;
        // Only a new window rectangle requires moving the window. A change of scene size or
        // present areas alone just marks the layout as changed.
        const bool moved = next.window != layout_.window;
        layout_ = std::move(next);
        stackingChanged_ = true;  // the areas to look at changed
        changes.layout = true;
        if (!moved)
            return;
        const ScreenRect& rect = layout_.window;
        // The size hints are rewritten before the move, so a window manager sees the new geometry
        // in them.
        WriteSizeHints(display_, window_, rect);
        XMoveResizeWindow(display_, window_, rect.x, rect.y, rect.width, rect.height);
        // The owner resizes its drawing surface next; the server must know
        // the new size by then. Monitor changes are rare, so one round trip.
        XSync(display_, False);
    }

    Display* display_;
    int screen_ = 0;
    Window root_ = 0;
    Window window_ = 0;
    Window topLevel_ = 0;  // the root's child holding window_
    DesktopAtoms atoms_{};
    RandRMonitors randr_;
    StackingOrder stacking_;
    MonitorMode mode_;
    WallpaperLayout layout_;
    double refreshHz_ = 0;
    // Stays -1 when the screen-saver extension is missing, which turns off the check in Handle.
    int screenSaverEvent_ = -1;
    // Mirrors Show and Hide, not the server's actual map state.
    bool visible_ = false;
    bool covered_ = false;
    bool blanked_ = false;
    bool restackRequested_ = false;  // until the stacking order changes again
    bool stackingChanged_ = false;
    bool monitorsChanged_ = false;
    bool windowManagerAppeared_ = false;
    // Whether the input masks are currently selected; SetInputHandlers compares against it.
    bool takesInput_ = false;
    std::function<void(const PointerEvent&)> pointer_;
    std::function<void(const KeyEvent&)> key_;
    std::unique_ptr<XdndTarget> xdnd_;
};

std::unique_ptr<WallpaperWindow> WallpaperWindow::Create(std::string* error,
                                                         const char* displayName,
                                                         MonitorMode mode) {
    // A null error pointer is replaced by a local string, so messages can always be assigned.
    std::string ignored;
    if (error == nullptr)
        error = &ignored;
    // Checked before XOpenDisplay, so a missing DISPLAY gets its own message.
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
    auto impl = std::make_unique<Impl>(display, mode);
    // On failure the Impl destructor closes the display; Init has already destroyed the window.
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
    return impl_->layout().window;
}
const WallpaperLayout& WallpaperWindow::layout() const {
    return impl_->layout();
}
// Returns what changed; nothing is set when the mode is the same as before.
WindowChanges WallpaperWindow::SetMonitorMode(MonitorMode mode) {
    WindowChanges changes;
    impl_->SetMonitorMode(mode, changes);
    return changes;
}
bool WallpaperWindow::covered() const {
    return impl_->covered();
}
bool WallpaperWindow::blanked() const {
    return impl_->blanked();
}
double WallpaperWindow::refreshHz() const {
    return impl_->refreshHz();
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
void WallpaperWindow::KeepInPlace() {
    impl_->KeepInPlace();
}
void WallpaperWindow::SetInputHandlers(std::function<void(const PointerEvent&)> pointer,
                                       std::function<void(const KeyEvent&)> key) {
    impl_->SetInputHandlers(std::move(pointer), std::move(key));
}
void WallpaperWindow::SetDropHandlers(std::function<DropOutcome(const FileDrop&)> drop,
                                      std::function<void(const std::string&)> problem) {
    impl_->SetDropHandlers(std::move(drop), std::move(problem));
}
int WallpaperWindow::connectionFd() const {
    // The connection's socket, for the caller to watch; events already in Xlib's queue do not make
    // it readable.
    return ConnectionNumber(impl_->display());
}
WindowChanges WallpaperWindow::ProcessEvents() {
    return impl_->ProcessEvents();
}

}  // namespace lumivane::x11
