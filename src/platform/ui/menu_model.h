#pragma once
// A popup menu as data: commands with their numbers, submenus and separators. The tray
// icon builds its menu from this; the texts come from the player's menu files.

#include <string>
#include <vector>

namespace lumivane::ui {

enum class MenuCheck {
    kNone,   // a plain command
    kCheck,  // a command with a check mark that shows a state
    kRadio,  // one of a group of choices, shown with a radio mark
};

struct MenuEntry {
    enum class Kind { kCommand, kPopup, kSeparator };
    Kind kind = Kind::kCommand;
    int command = 0;   // kCommand: the number reported when it is chosen
    std::string text;  // kCommand and kPopup
    MenuCheck check = MenuCheck::kNone;
    std::vector<MenuEntry> children;  // kPopup
};

}  // namespace lumivane::ui
