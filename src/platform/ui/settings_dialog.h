#pragma once
// The settings dialog's window (GTK 3): modeless, kept above other windows, centred, with
// the player's picture at the top, three tab pages and the controls below. Each control's
// widget is named by its number (gtk_widget_set_name("1016"), ...). It holds no settings:
// the player sets texts and values, and hears of every change the user makes at once (there
// is no OK or Apply). Closing the window counts as the "Hide this window" button. Needs GTK
// (StartGtk); main thread only.

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace lumivane::ui {

// The dialog's controls by number.
enum DialogControl : int {
    kHideButton = 2,
    kMoreWallpapersButton = 1004,
    kFaqButton = 1005,
    kAutostartCheck = 1007,
    kNotAtStartupCheck = 1009,
    kMuteCheck = 1016,
    kDesktopIconsCheck = 1017,
    kIconSmoothingCheck = 1018,
    kVolumeSlider = 1020,  // 0..100, marks every 10
    kPriorityList = 1022,
    kVolumeLabel = 1023,
    kLanguageList = 1024,
    kTabs = 1025,
    kLanguageLabel = 1028,
    kPriorityLabel = 1029,
    kNoticeLabel = 1030,
    kPositionLabel = 1031,
    kPositionList = 1032,
    // Our own: monitors, battery, music while the desktop is hidden, CPU limit.
    kMonitorsLabel = 1040,
    kMonitorsList = 1041,
    kBatteryLabel = 1042,
    kBatteryList = 1043,
    kPauseMusicCheck = 1044,
    kCpuLimitLabel = 1045,
    kCpuLimitList = 1046,
};

class SettingsDialog {
  public:
    // `value`: a check box's new state (0 or 1), a list's chosen index, the slider's position;
    // 0 for a button. `settled` is false only for the steps of a slider while the pointer
    // drags it; the position it is let go at comes once more, settled.
    using ControlHandler = std::function<void(int control, int value, bool settled)>;

    // `picture_png` is drawn at the top at its own size; a picture that cannot be decoded is
    // left out (diagnosed). The window starts hidden.
    SettingsDialog(std::span<const std::uint8_t> picture_png, ControlHandler on_control);
    ~SettingsDialog();
    SettingsDialog(const SettingsDialog&) = delete;
    SettingsDialog& operator=(const SettingsDialog&) = delete;

    void SetTitle(const std::string& title);
    // The text of a label, check box or button.
    void SetText(int control, const std::string& text);
    // The titles of the three tab pages; the chosen page stays chosen.
    void SetTabTitles(const std::array<std::string, 3>& titles);
    // A drop-down list's entries and its chosen one.
    void SetItems(int control, const std::vector<std::string>& items, int selected);
    // A check box's state, a list's chosen index or the slider's position. Not reported back.
    void SetValue(int control, int value);
    void SetEnabled(int control, bool enabled);

    // Shows the window and brings it to the front.
    void Show();
    void Hide();
    bool visible() const;

    struct Impl;

  private:
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::ui
