#pragma once
// The player's icon in the desktop's tray with its popup menu. It is a StatusNotifierItem
// (libayatana-appindicator: the icon and the menu over D-Bus, the menu as
// com.canonical.dbusmenu) on the session bus; where the desktop has no StatusNotifierWatcher
// it becomes an XEmbed tray icon (GtkStatusIcon, on X11 only), and back when a watcher
// appears. A desktop without either keeps the icon waiting for one (diagnosed). Needs GTK
// (StartGtk); main thread only. Choosing a command reports its number; check marks change only
// through SetChecked, so what the menu shows is always what the player decided.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/ui/menu_model.h"

namespace lumivane::ui {

class TrayIcon {
  public:
    using CommandHandler = std::function<void(int command)>;
    enum class Host {
        kNone,            // not shown: no tray on this desktop (yet)
        kStatusNotifier,  // registered with a StatusNotifierWatcher
        kXEmbed,          // docked in an XEmbed system tray
    };

    // `name` is the item's id on the bus and the icon's name in the icon theme folder
    // `icon_dir` (see icon_files.h). The icon registers once a menu has been set.
    TrayIcon(const std::string& name, const std::filesystem::path& icon_dir,
             CommandHandler on_command);
    ~TrayIcon();
    TrayIcon(const TrayIcon&) = delete;
    TrayIcon& operator=(const TrayIcon&) = delete;

    // The text hosts show when the pointer rests on the icon (the item's title).
    void SetTitle(const std::string& title);
    // Replaces the menu; check marks and disabled commands carry over by command number.
    void SetMenu(const std::vector<MenuEntry>& menu);
    void SetChecked(int command, bool checked);
    void SetEnabled(int command, bool enabled);
    // Hidden while the player is suspended.
    void SetVisible(bool visible);

    Host host() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::ui
