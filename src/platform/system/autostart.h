#pragma once
// Starting the player with the user's session: an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/Lumivane.desktop, that runs the player with -d.
// Main thread; failures return false with a message for the user, never throw.

#include <filesystem>
#include <optional>
#include <string>

namespace lumivane {

// This program's full path (the target of /proc/self/exe), or nothing when
// the system does not say.
std::optional<std::filesystem::path> ExecutablePath();

// The entry's Exec value: exe quoted as the Desktop Entry rules require (in
// double quotes with ", `, $ and \ escaped, % doubled), then " -d". No path
// can add arguments of its own.
std::string AutostartCommand(const std::filesystem::path& exe);

// True when the entry exists, is not switched off (Hidden=true or
// X-GNOME-Autostart-enabled=false) and exe occurs in its Exec value after the
// first character, as it does inside the opening quote.
bool IsAutostartRegistered(const std::filesystem::path& exe);

// Writes the entry atomically (creating the folder with mode 0700 if needed).
bool RegisterAutostart(const std::filesystem::path& exe, std::string* error = nullptr);

// Deletes the entry; an entry that is already gone is success.
bool UnregisterAutostart(std::string* error = nullptr);

}  // namespace lumivane
