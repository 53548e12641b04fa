#pragma once
// Opening one of the player's own pages (a local file) with the desktop's default program
// for it, through GIO: the file's URL is handed over as one argument, never through a shell
// or a command string. Main thread; does not wait for the program.

#include <filesystem>
#include <string>

namespace lumivane::ui {

// False, with what went wrong, when the file does not exist or nothing could be started.
bool OpenPage(const std::filesystem::path& file, std::string* error);

}  // namespace lumivane::ui
