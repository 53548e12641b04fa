#pragma once
// The player's user interface: the tray icon with its popup menu, the settings dialog and the
// desktop notification shown when the icon is added, all in the language of the "Language"
// setting. Every choice is written to Settings at once and handed to the running player
// through PlayerControls; there is no OK or Apply.
//
// Make it after the scene has started and before the loop runs, on the main thread, and
// destroy it after the loop has ended (that removes the tray icon); its work happens inside
// the loop. Without a display it does nothing; without a tray, a notification server, the
// pages or readable string tables it does what it can. Each such problem is told through
// Diagnose(), so only with diagnostics on. A change that cannot be saved (the settings file,
// the login entry) is shown in a window and logged as a warning.

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

class Settings;
class UiTexts;
namespace ui {
class SettingsDialog;
class TrayIcon;
}  // namespace ui

// What the interface asks of the running player, each called right after the setting has been
// written. Any may be left empty.
struct PlayerControls {
    // 0 stretch, 1 fit, 2 fill: apply it to the running slideshow.
    std::function<void(int position)> set_picture_position;
    // A new execution priority: re-arm the frame timer with this interval (10, 30 or 60 ms).
    std::function<void(int interval_ms)> set_frame_interval;
    // Volume 0..100 and mute, for the music and the master sound.
    std::function<void(int volume, bool mute)> apply_sound;
    // Where the wallpaper goes: 0 span, 1 duplicate, 2 primary monitor only.
    std::function<void(int mode)> set_monitors;
    // "On battery" or "Pause music" changed: decide again about frames and music.
    std::function<void()> replan;
    // Linear (true) or point filtering of the desktop icon overlay.
    std::function<void(bool on)> set_icon_smoothing;
    // The desktop icon view: whether it shows the icons, and showing or hiding them. While
    // either is empty "Show desktop icons" is shown disabled in the dialog and the menu.
    std::function<bool()> desktop_icons_shown;
    std::function<void(bool shown)> show_desktop_icons;
    // "Exit" from the tray menu: end the loop.
    std::function<void()> quit;
};

struct PlayerUiOptions {
    // The texts and menus; null: the tables built into the player.
    const UiTexts* texts = nullptr;
    // Where the "Get more wallpapers" and FAQ pages are; empty: the installed documentation
    // (<prefix>/share/doc/lumivane) or else the docs/ folder of the source tree.
    std::filesystem::path pages_dir;
    // Where the tray icon's files go for the tray host to read; empty: the user's runtime
    // folder ($XDG_RUNTIME_DIR/lumivane/icons).
    std::filesystem::path icon_dir;
    // The program the autostart entry starts; empty: this program.
    std::filesystem::path executable;
};

class PlayerUi {
  public:
    // Makes the dialog (shown when "Show dialog" is 1), adds the tray icon and shows the
    // notification.
    PlayerUi(Settings& settings, PlayerControls controls, PlayerUiOptions options = {});
    ~PlayerUi();
    PlayerUi(const PlayerUi&) = delete;
    PlayerUi& operator=(const PlayerUi&) = delete;

    // Shows the dialog and brings it to the front (the menu's "Settings…", lumivane --settings).
    void ShowDialog();
    // Texts the dialog, the menu and the icon's title in the "Language" setting's language.
    // The dialog's language list does this itself; call it after changing the setting
    // elsewhere.
    void Retext();
    // Suspend hides the tray icon; resume shows it again with its notification, as when it
    // was first added.
    void SetTrayIconVisible(bool visible);
    // The desktop icon view changed by itself: the check marks follow.
    void RefreshDesktopIcons();

  private:
    void Command(int command);
    void Control(int control, int value, bool settled);
    void SetPicturePosition(int position);
    void SetMute(bool mute);
    void ApplySound();
    void SetIconSmoothing(bool on);
    void SetMonitors(int mode);
    void SetOnBattery(int mode);
    void SetPauseMusic(bool on);
    void SetDesktopIcons(bool shown);
    bool DesktopIconsAvailable() const;
    bool DesktopIconsShown() const;
    void SetAutostart(bool on);
    void OpenPage(int string_id);
    void Notify();
    // A problem the user must see (a change that cannot be saved): a window, and the log.
    void Problem(const std::string& text);
    void SyncMenuChecks();
    void InitDialogValues();
    const std::string& Text(int string_id) const;

    Settings& settings_;
    PlayerControls controls_;
    PlayerUiOptions options_;
    const UiTexts& texts_;
    std::unique_ptr<ui::SettingsDialog> dialog_;
    std::unique_ptr<ui::TrayIcon> tray_;
    std::filesystem::path notification_icon_;
};

}  // namespace lumivane
