#pragma once
// A desktop notification (the freedesktop.org notification server, through libnotify) with a
// title, a text and an icon file. Main thread; the call waits for the server's answer.

#include <filesystem>
#include <string>

namespace lumivane::ui {

// False, with what went wrong, when there is no notification server or it refused.
bool ShowDesktopNotification(const std::string& title, const std::string& text,
                             const std::filesystem::path& icon, std::string* error);

}  // namespace lumivane::ui
