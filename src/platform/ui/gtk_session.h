#pragma once
// GTK for the player's windows: started once per process on the display named by DISPLAY,
// leaving the process's locale as it is. The warnings of GTK and the tray and notification
// libraries become diagnostics (printed only when diagnostics are on). Main thread only. GTK's
// events are then handled by whatever runs the thread's default GLib main context (the player's
// FrameLoop).

#include <functional>
#include <string>

namespace lumivane::ui {

// True when GTK runs (now or from an earlier call); otherwise false with what is missing.
bool StartGtk(std::string* error = nullptr);

// GTK ends the process (status 1) when its connection to a Wayland compositor breaks, and it
// may notice before the player does. `cleanup` then runs first (remove temporary files; it
// must not touch the display or GTK), and a message says why the player stops. An empty
// function stops it.
void BeforeGtkLosesTheCompositor(std::function<void()> cleanup);

}  // namespace lumivane::ui
