#pragma once
// What happens when the X server goes away (it quit, crashed or the session ended): Xlib
// calls one process-wide handler for every connection and then ends the process, so nothing
// else in the program runs again. The handler set here runs `cleanup` (remove temporary
// files; it must not touch X or GTK), says on standard error that the display is gone, and
// exits with status 1 without running other exit handlers, which would talk to the dead
// server.
//
// GTK sets a handler of its own when it opens its display: call this after that, on the main
// thread. Calling it again replaces the cleanup.

#include <functional>

namespace lumivane::x11 {

void ExitWhenTheDisplayIsLost(std::function<void()> cleanup);

}  // namespace lumivane::x11
