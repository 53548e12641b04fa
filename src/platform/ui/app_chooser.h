#pragma once
// "Open with": GTK's application chooser for the first file's type; the files are opened with
// the application the user picks (through GIO, no shell). Needs GTK (StartGtk); main thread.

#include <functional>
#include <string>
#include <vector>

namespace lumivane::ui {

// `failed` gets a message for the user when the application cannot be started.
void ChooseApplicationAndOpen(const std::vector<std::string>& uris,
                              std::function<void(const std::string& message)> failed);

}  // namespace lumivane::ui
