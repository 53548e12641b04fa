#pragma once
// GTK for the player's windows: started once per process on the display named by DISPLAY,
// leaving the process's locale as it is. The warnings of GTK and the tray and notification
// libraries become diagnostics (printed only when diagnostics are on). Main thread only. GTK's
// events are then handled by whatever runs the thread's default GLib main context (the player's
// FrameLoop).

#include <string>

namespace lumivane::ui {

// True when GTK runs (now or from an earlier call); otherwise false with what is missing.
bool StartGtk(std::string* error = nullptr);

}  // namespace lumivane::ui
