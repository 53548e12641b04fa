#pragma once
// The desktop icons' menus and what their commands do: on icons Open, Open with, Rename, Move
// to Trash and Copy path; on the empty desktop New folder, Paste, Arrange icons and the
// player's settings. Rename (also F2) asks for the new name in a small window; Control+C and
// Control+V copy and paste files through the desktop's clipboard. Texts are in the "Language"
// setting's language. Main thread, with GTK started; it must outlive the view's use of the
// actions it makes.

#include <functional>
#include <string>
#include <vector>

#include "desktop/desktop_icon_view.h"
#include "platform/ui/menu_model.h"

namespace lumivane {

class Settings;
class UiTexts;

class DesktopMenus {
  public:
    DesktopMenus(DS_Desktop& desktop, const Settings& settings, const UiTexts& texts,
                 std::function<void()> showSettings);

    // The view's hooks; `problem` is shown to the user.
    DesktopActions Actions(std::function<void(const std::string&)> problem);

  private:
    void ItemMenu(const std::vector<std::string>& names);
    void DesktopMenu(int x, int y);
    void AskRename(const std::string& name);
    void Paste(int x, int y);
    const std::string& Text(int id) const;
    // A menu command whose number is its text's.
    ui::MenuEntry Command(int id) const;

    DS_Desktop& desktop_;
    const Settings& settings_;
    const UiTexts& texts_;
    std::function<void()> showSettings_;
    std::function<void(const std::string&)> problem_;
};

}  // namespace lumivane
