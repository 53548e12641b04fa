#pragma once
// A popup menu at the pointer for a window that is not GTK's own (the wallpaper's): it takes
// the pointer and the keyboard until an entry is chosen or the menu is dismissed. Texts may
// mark a key with an underscore ("_Rename…"). Needs GTK (StartGtk); main thread only.

#include <functional>
#include <vector>

#include "platform/ui/menu_model.h"

namespace lumivane::ui {

// `chosen` gets the command of the entry picked, after the menu has closed; nothing when it is
// dismissed. A menu still open is closed first.
void ShowPopupMenu(const std::vector<MenuEntry>& entries, std::function<void(int)> chosen);

}  // namespace lumivane::ui
