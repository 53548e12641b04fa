/*
 * Installs a process-wide Xlib I/O error handler that runs a stored cleanup callback, reports the
 * lost display and ends the process.
 */
#include "platform/x11/connection_loss.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <utility>

namespace lumivane::x11 {

namespace {

// A function-local static, so the callback exists however early the handler runs and whatever the
// static initialisation order.
std::function<void()>& Cleanup() {
    static std::function<void()> cleanup;
    return cleanup;
}

// Xlib ends the process if this handler returns, so it never returns.
int OnConnectionLost(Display* display) {
    if (Cleanup()) {
        Cleanup()();
    }
    // DisplayString can give null, so both the display and its string are checked before printing.
    const char* name = display != nullptr ? DisplayString(display) : "";
    std::fprintf(stderr,
                 "lumivane: the connection to the X display \"%s\" was lost (the X server or "
                 "the desktop session ended); the player stops\n",
                 name != nullptr ? name : "");
    std::fflush(stderr);
    _exit(1);
}

}  // namespace

void ExitWhenTheDisplayIsLost(std::function<void()> cleanup) {
    Cleanup() = std::move(cleanup);
    XSetIOErrorHandler(&OnConnectionLost);
}

}  // namespace lumivane::x11
