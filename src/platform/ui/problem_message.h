#pragma once
// A problem the user must hear of while the player runs (a setting that cannot be saved, a
// login entry that cannot be written): a warning window that does not wait for an answer.
// One at a time; a second problem replaces the text of the window still open. Needs GTK
// (StartGtk); main thread only.

#include <string>

namespace lumivane::ui {

// The window is named "lumivane-problem" (gtk_widget_set_name).
void ShowProblemMessage(const std::string& title, const std::string& text);

}  // namespace lumivane::ui
