#pragma once
// The player's one error message: a modal dialog with an error icon, and the
// same line on standard error. Without a display only the line is printed.
// Main thread only; blocks until the user closes the dialog.

#include <string>

namespace lumivane {

void ShowErrorMessage(const std::string& title, const std::string& text);

}  // namespace lumivane
