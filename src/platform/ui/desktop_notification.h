#pragma once
// A desktop notification (the freedesktop.org notification server on the session bus) with a
// title, a text and an icon file. Main thread. Sending never waits: the server's answer comes
// later through the main loop, so a slow or stuck server cannot hold up the caller; a failure
// then is told through Diagnose().

#include <filesystem>
#include <string>

namespace lumivane::ui {

void ShowDesktopNotification(const std::string& title, const std::string& text,
                             const std::filesystem::path& icon);

}  // namespace lumivane::ui
