/*
 * Marks a window as the desktop background by writing EWMH and ICCCM properties and by sending the
 * matching _NET_WM_STATE and _NET_WM_DESKTOP client messages to the root window.
 * InternDesktopAtoms supplies the atoms every other call needs. WriteDesktopWindowProperties
 * writes the full set once and reuses WriteStateProperties, SetInputHint and WriteSizeHints, which
 * can also be called alone. Nothing waits for a reply; Xlib sends the requests when the display's
 * buffer is flushed.
 */
#include "platform/x11/desktop_window_properties.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <array>
#include <cstring>

namespace lumivane::x11 {

namespace {
constexpr char kTitle[] = "CorvexManager";
constexpr char kInstanceName[] = "lumivane";
constexpr char kClassName[] = "Lumivane";
constexpr long kAllDesktops = 0xFFFFFFFF;
// _MOTIF_WM_HINTS: flags, functions, decorations, input mode, status.
constexpr long kMotifDecorationsFlag = 1L << 1;

// Format-32 property data is passed to Xlib as an array of long, so callers build long arrays even
// for atoms.
void Set32(Display* display, Window window, Atom property, Atom type, const long* values,
           int count) {
    XChangeProperty(display, window, property, type, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(values), count);
}

// Window managers only receive these requests when they are sent to the root with both
// substructure masks; the window being changed goes in the event's window field.
void SendToRoot(Display* display, Window root, Window window, Atom message,
                const std::array<long, 5>& data) {
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = message;
    event.xclient.format = 32;
    // A format-32 client message carries exactly five longs.
    for (size_t i = 0; i < data.size(); ++i)
        event.xclient.data.l[i] = data[i];
    XSendEvent(display, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
}
}  // namespace

DesktopAtoms InternDesktopAtoms(Display* display) {
    // The order of these names must match the order of the DesktopAtoms fields, since the result
    // is built by position.
    std::array<const char*, 13> names = {"_NET_WM_WINDOW_TYPE",
                                         "_NET_WM_WINDOW_TYPE_DESKTOP",
                                         "_NET_WM_STATE",
                                         "_NET_WM_STATE_BELOW",
                                         "_NET_WM_STATE_STICKY",
                                         "_NET_WM_STATE_SKIP_TASKBAR",
                                         "_NET_WM_STATE_SKIP_PAGER",
                                         "_NET_WM_DESKTOP",
                                         "_NET_WM_NAME",
                                         "UTF8_STRING",
                                         "_NET_WM_PID",
                                         "_MOTIF_WM_HINTS",
                                         "_NET_SUPPORTING_WM_CHECK"};
    std::array<Atom, 13> atoms{};
    XInternAtoms(display, const_cast<char**>(names.data()), static_cast<int>(names.size()), False,
                 atoms.data());
    return DesktopAtoms{atoms[0], atoms[1], atoms[2], atoms[3],  atoms[4],  atoms[5], atoms[6],
                        atoms[7], atoms[8], atoms[9], atoms[10], atoms[11], atoms[12]};
}

void WriteSizeHints(Display* display, Window window, const ScreenRect& rect) {
    XSizeHints hints{};
    // Both the user-specified and the program-specified flags are set, so window managers that
    // honour only one kind still keep the rectangle.
    hints.flags = USPosition | USSize | PPosition | PSize;
    hints.x = rect.x;
    hints.y = rect.y;
    hints.width = static_cast<int>(rect.width);
    hints.height = static_cast<int>(rect.height);
    XSetWMNormalHints(display, window, &hints);
}

void WriteStateProperties(Display* display, Window window, const DesktopAtoms& atoms) {
    const long states[] = {
        static_cast<long>(atoms.stateBelow), static_cast<long>(atoms.stateSticky),
        static_cast<long>(atoms.stateSkipTaskbar), static_cast<long>(atoms.stateSkipPager)};
    Set32(display, window, atoms.wmState, XA_ATOM, states, 4);
    // _NET_WM_DESKTOP holds one CARDINAL, and kAllDesktops there means every desktop.
    Set32(display, window, atoms.wmDesktop, XA_CARDINAL, &kAllDesktops, 1);
}

void WriteDesktopWindowProperties(Display* display, Window window, const DesktopAtoms& atoms,
                                  const ScreenRect& rect) {
    const long type = static_cast<long>(atoms.wmTypeDesktop);
    Set32(display, window, atoms.wmType, XA_ATOM, &type, 1);
    WriteStateProperties(display, window, atoms);

    // Offered the keyboard focus only while desktop icons are shown (the owner sets it then).
    SetInputHint(display, window, false);

    XClassHint classHint{};
    classHint.res_name = const_cast<char*>(kInstanceName);
    classHint.res_class = const_cast<char*>(kClassName);
    XSetClassHint(display, window, &classHint);

    XStoreName(display, window, kTitle);
    XChangeProperty(display, window, atoms.wmName, atoms.utf8String, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(kTitle),
                    static_cast<int>(std::strlen(kTitle)));

    // The first field flags only the decorations field as valid, and that field, the third, is
    // zero: no decorations.
    const long motif[5] = {kMotifDecorationsFlag, 0, 0, 0, 0};
    // The Motif hints property uses its own atom as its type.
    Set32(display, window, atoms.motifHints, atoms.motifHints, motif, 5);

    // _NET_WM_PID is only meaningful with WM_CLIENT_MACHINE beside it.
    char host[256] = {};
    // The buffer is zeroed and one byte is held back, so the name stays NUL-terminated even when
    // gethostname truncates it.
    if (gethostname(host, sizeof host - 1) == 0) {
        char* hostList[] = {host};
        XTextProperty machine{};
        if (XStringListToTextProperty(hostList, 1, &machine)) {
            XSetWMClientMachine(display, window, &machine);
            XFree(machine.value);
            // The PID is written only when WM_CLIENT_MACHINE was written as well.
            const long pid = getpid();
            Set32(display, window, atoms.wmPid, XA_CARDINAL, &pid, 1);
        }
    }
    WriteSizeHints(display, window, rect);
}

void SetInputHint(Display* display, Window window, bool input) {
    XWMHints wmHints{};
    // XSetWMHints replaces the whole WM_HINTS property, so the initial state is written again on
    // every call along with the input hint.
    wmHints.flags = InputHint | StateHint;
    wmHints.input = input ? True : False;
    wmHints.initial_state = NormalState;
    XSetWMHints(display, window, &wmHints);
}

void RequestDesktopStates(Display* display, Window root, Window window, const DesktopAtoms& atoms) {
    // Each _NET_WM_STATE message carries an action, up to two states and a source, so the four
    // states need two messages.
    constexpr long kAdd = 1;
    constexpr long kFromApplication = 1;
    SendToRoot(display, root, window, atoms.wmState,
               {kAdd, static_cast<long>(atoms.stateBelow), static_cast<long>(atoms.stateSticky),
                kFromApplication, 0});
    SendToRoot(display, root, window, atoms.wmState,
               {kAdd, static_cast<long>(atoms.stateSkipTaskbar),
                static_cast<long>(atoms.stateSkipPager), kFromApplication, 0});
    // For _NET_WM_DESKTOP the first long is the desktop and the second the source.
    SendToRoot(display, root, window, atoms.wmDesktop, {kAllDesktops, kFromApplication, 0, 0, 0});
}

}  // namespace lumivane::x11
