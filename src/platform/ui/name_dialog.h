#pragma once
// A small window that asks for a name (renaming a desktop file): the current name with the part
// before its extension selected, Enter or the accept button confirms, Escape or Cancel leaves
// it. It does not wait: `done` gets the new name once the user confirms. One at a time; a new
// request replaces the window still open. Needs GTK (StartGtk); main thread only.

#include <functional>
#include <string>

namespace lumivane::ui {

struct NameRequest {
    std::string title;   // the window's title and its accept button
    std::string prompt;  // the label before the entry
    std::string cancel;  // the cancel button
    std::string name;    // the name to start from
    bool whole = false;  // select all of it (a folder's name has no extension)
};

// The window is named "lumivane-name" (gtk_widget_set_name). An empty or unchanged name is
// not reported.
void AskForName(const NameRequest& request, std::function<void(const std::string&)> done);

}  // namespace lumivane::ui
