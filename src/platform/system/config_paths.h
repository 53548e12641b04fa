#pragma once
// Where the player keeps its files in the user's configuration folder.
// The environment is read on every call (nothing is cached), so a changed
// XDG_CONFIG_HOME is seen at once. Any thread; these calls never fail.

#include <filesystem>

namespace lumivane {

// $XDG_CONFIG_HOME when it is set to an absolute path, otherwise ~/.config.
std::filesystem::path UserConfigDir();

// The settings file: <config>/Vellorim/Tessaloom/settings.ini.
std::filesystem::path SettingsFilePath();

// The session autostart entry: <config>/autostart/Lumivane.desktop.
std::filesystem::path AutostartEntryPath();

}  // namespace lumivane
