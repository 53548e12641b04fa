/*
 * Builds the player's GTK interface: a settings dialog and a tray icon whose menu carries the same
 * choices, both texted from the string tables in the language setting. Each dialog control or menu
 * command goes through one setter that writes Settings and hands the value read back from Settings
 * to the matching PlayerControls callback. The setter then pushes that value into the dialog and
 * the menu check marks, so the two views stay in step. When GTK cannot start, the constructor
 * stops early and leaves the dialog and the tray null, and the public methods then do nothing.
 */
#include "app/player_ui.h"

#include <array>
#include <utility>

#include "app/help_pages.h"
#include "app/settings.h"
#include "app/ui_texts.h"
#include "platform/system/autostart.h"
#include "platform/system/diagnostics.h"
#include "platform/ui/desktop_notification.h"
#include "platform/ui/gtk_session.h"
#include "platform/ui/icon_files.h"
#include "platform/ui/open_page.h"
#include "platform/ui/problem_message.h"
#include "platform/ui/settings_dialog.h"
#include "platform/ui/tray_icon.h"

namespace lumivane {

namespace {

// Tray menu commands.
enum Command : int {
    kExit = 40001,
    kMoreWallpapers = 40006,
    kShowSettings = 40008,
    kToggleDesktopIcons = 40009,
    kToggleMute = 40010,
    kToggleIconSmoothing = 40012,
    // The commands form three unbroken runs (40014..40016, 40020..40022, 40023..40025).
    // MarkChecks, SyncMenuChecks and Command turn a command into a setting value by subtracting
    // the first command of its run, so any new entry must keep these runs contiguous.
    kStretch = 40014,
    kFit = 40015,
    kFill = 40016,
    kSpan = 40020,
    kDuplicate = 40021,
    kPrimaryOnly = 40022,
    kBatteryAsUsual = 40023,
    kBatterySlower = 40024,
    kBatteryPause = 40025,
    kTogglePauseMusic = 40026,
};

// String numbers.
constexpr int kMoreWallpapersPage = 3;
// These page numbers are looked up as string ids, so each language's table names its own page
// file.
constexpr int kFaqPage = 5;
constexpr int kDialogTitle = 300;
constexpr int kNotificationText = 301;
constexpr int kNotificationTitle = 302;
constexpr int kIconTitle = 303;

// The texts of the dialog's labels, check boxes and buttons.
constexpr std::array<std::pair<int, int>, 17> kControlTexts = {{
    {ui::kPriorityLabel, 306},
    {ui::kNotAtStartupCheck, 308},
    {ui::kDesktopIconsCheck, 309},
    {ui::kIconSmoothingCheck, 310},
    {ui::kAutostartCheck, 311},
    {ui::kLanguageLabel, 312},
    {ui::kMoreWallpapersButton, 313},
    {ui::kFaqButton, 314},
    {ui::kHideButton, 315},
    {ui::kNoticeLabel, 319},
    {ui::kPositionLabel, 320},
    {ui::kVolumeLabel, 325},
    {ui::kMuteCheck, 326},
    {ui::kMonitorsLabel, 330},
    {ui::kBatteryLabel, 334},
    {ui::kPauseMusicCheck, 338},
    {ui::kCpuLimitLabel, 339},
}};
// Names keeps the order of these ids, and SetItems selects by the setting's value, so an id's
// position in its array is the setting value it stands for.
constexpr std::array<int, 3> kTabTitles = {304, 305, 324};
constexpr std::array<int, 3> kPriorityNames = {316, 317, 318};
constexpr std::array<int, 3> kPositionNames = {321, 322, 323};
constexpr std::array<int, 3> kMonitorNames = {331, 332, 333};
constexpr std::array<int, 3> kBatteryNames = {335, 336, 337};
constexpr std::array<int, 4> kCpuLimitNames = {340, 341, 342, 343};
// Each language by its own name, in the order of the "Language" setting.
const std::vector<std::string> kLanguageNames = {"English", "Deutsch", "Français", "Español"};

// The tray finds its icon under this name in the icon folder that WriteIconFiles fills.
constexpr char kIconName[] = "lumivane";
// One PNG resource is read for each size. The notification uses the file of the 48 size.
constexpr int kIconSizes[] = {16, 22, 24, 32, 48};

// Looks up each id in the given language and keeps the ids' order in the result.
std::vector<std::string> Names(const UiTexts& texts, int language, std::span<const int> ids) {
    std::vector<std::string> names;
    for (int id : ids) {
        names.push_back(texts.String(language, id));
    }
    return names;
}

// The menu with its check marks: the icon commands are checked states, the picture positions
// a choice of one.
std::vector<ui::MenuEntry> MarkChecks(std::vector<ui::MenuEntry> menu) {
    // Recurses into submenus, so entries at any depth get their marks. For example, 40021
    // (kDuplicate) lies in 40020..40025 and becomes a radio item. kToggleMute is left as a plain
    // entry.
    for (ui::MenuEntry& entry : menu) {
        if (entry.command == kToggleDesktopIcons || entry.command == kToggleIconSmoothing ||
            entry.command == kTogglePauseMusic) {
            entry.check = ui::MenuCheck::kCheck;
        } else if ((entry.command >= kStretch && entry.command <= kFill) ||
                   (entry.command >= kSpan && entry.command <= kBatteryPause)) {
            entry.check = ui::MenuCheck::kRadio;
        }
        entry.children = MarkChecks(std::move(entry.children));
    }
    return menu;
}

// A missing resource becomes an empty span rather than an error, so the caller is handed an empty
// image.
std::span<const std::uint8_t> Resource(std::string_view name) {
    return FindUiResource(name).value_or(std::span<const std::uint8_t>());
}

}  // namespace

// texts_ may read options_ in its initializer because options_ is declared, and so initialized,
// before it.
PlayerUi::PlayerUi(Settings& settings, PlayerControls controls, PlayerUiOptions options)
    : settings_(settings),
      controls_(std::move(controls)),
      options_(std::move(options)),
      texts_(options_.texts != nullptr ? *options_.texts : UiTexts::BuiltIn()) {
    // Problems found in the string tables are only diagnosed, and the texts are used as they are.
    for (const std::string& problem : texts_.problems()) {
        Diagnose(problem);
    }
    std::string error;
    // Without GTK, dialog_ and tray_ stay null and no write problem handler is set.
    if (!ui::StartGtk(&error)) {
        Diagnose(error);
        return;
    }

    // A setting that cannot be saved is told in a window, not only in the log.
    settings_.SetWriteProblemHandler([this](const std::string& problem) { Problem(problem); });
    dialog_ = std::make_unique<ui::SettingsDialog>(
        Resource("dialog/110.png"),
        [this](int control, int value, bool settled) { Control(control, value, settled); });
    // Sets the controls' values from Settings. Retext below adds the labels and the translated
    // list items.
    InitDialogValues();

    // The same folder must serve for writing the icon files and for the tray, which looks the icon
    // up there by kIconName.
    const std::filesystem::path icon_dir =
        options_.icon_dir.empty() ? ui::DefaultIconDir() : options_.icon_dir;
    std::vector<ui::IconImage> images;
    for (int size : kIconSizes) {
        images.push_back({size, Resource("icons/lumivane-" + std::to_string(size) + ".png")});
    }
    // If writing fails, notification_icon_ stays empty and the tray icon is still made.
    if (ui::WriteIconFiles(icon_dir, kIconName, images, Resource("icons/lumivane.svg"), &error)) {
        notification_icon_ = ui::IconFile(icon_dir, kIconName, 48);
    } else {
        Diagnose(error);
    }
    tray_ = std::make_unique<ui::TrayIcon>(kIconName, icon_dir,
                                           [this](int command) { Command(command); });
    // Retext also gives the new menu its check marks through SyncMenuChecks.
    Retext();
    if (settings_.ShowDialog() != 0) {
        dialog_->Show();
    }
    Notify();
}

PlayerUi::~PlayerUi() {
    // The handler captures this, so it is cleared before the object goes away.
    settings_.SetWriteProblemHandler({});
}

void PlayerUi::Problem(const std::string& text) {
    ui::ShowProblemMessage(Text(kIconTitle), text);
}

const std::string& PlayerUi::Text(int string_id) const {
    // UiLanguageId is read on every call, so there is no cached language to refresh after a
    // change.
    return texts_.String(settings_.UiLanguageId(), string_id);
}

void PlayerUi::InitDialogValues() {
    dialog_->SetItems(ui::kLanguageList, kLanguageNames, settings_.Language());
    dialog_->SetValue(ui::kIconSmoothingCheck, settings_.IconSmoothing());
    // The box is the inverse of the setting: ShowDialog 0 gives a ticked box and 1 an empty one.
    // Control turns it back the same way.
    dialog_->SetValue(ui::kNotAtStartupCheck, settings_.ShowDialog() == 0 ? 1 : 0);
    dialog_->SetValue(ui::kMuteCheck, settings_.Mute());
    dialog_->SetValue(ui::kVolumeSlider, settings_.SoundVolume());
    dialog_->SetValue(ui::kPauseMusicCheck, settings_.PauseMusic());
    dialog_->SetEnabled(ui::kDesktopIconsCheck, DesktopIconsAvailable());
    dialog_->SetValue(ui::kDesktopIconsCheck, DesktopIconsShown() ? 1 : 0);
    // The box shows whether a login entry for this executable is actually found, not a stored
    // setting. When the path is unknown, it shows unticked.
    const std::optional<std::filesystem::path> exe =
        options_.executable.empty() ? ExecutablePath() : options_.executable;
    dialog_->SetValue(ui::kAutostartCheck, exe && IsAutostartRegistered(*exe) ? 1 : 0);
}

void PlayerUi::Retext() {
    const int language = settings_.UiLanguageId();
    if (dialog_) {
        dialog_->SetTitle(Text(kDialogTitle));
        for (const auto& [control, string_id] : kControlTexts) {
            dialog_->SetText(control, Text(string_id));
        }
        // Each list is refilled with translated names and selects the setting's current value as
        // its index.
        dialog_->SetItems(ui::kPriorityList, Names(texts_, language, kPriorityNames),
                          settings_.SleepTime());
        const std::vector<std::string> tabs = Names(texts_, language, kTabTitles);
        dialog_->SetTabTitles({tabs[0], tabs[1], tabs[2]});
        dialog_->SetItems(ui::kPositionList, Names(texts_, language, kPositionNames),
                          settings_.PicturePosition());
        dialog_->SetItems(ui::kMonitorsList, Names(texts_, language, kMonitorNames),
                          settings_.Monitors());
        dialog_->SetItems(ui::kBatteryList, Names(texts_, language, kBatteryNames),
                          settings_.OnBattery());
        dialog_->SetItems(ui::kCpuLimitList, Names(texts_, language, kCpuLimitNames),
                          settings_.CpuLimit());
    }
    if (tray_) {
        tray_->SetTitle(Text(kIconTitle));
        // A new menu replaces the old one, so its check marks must be applied again right after.
        tray_->SetMenu(MarkChecks(texts_.Menu(language)));
        SyncMenuChecks();
    }
}

void PlayerUi::ShowDialog() {
    if (dialog_) {
        dialog_->Show();
    }
}

void PlayerUi::SetTrayIconVisible(bool visible) {
    if (tray_) {
        tray_->SetVisible(visible);
        // Only showing the icon again repeats the notification. Hiding it is silent.
        if (visible) {
            Notify();
        }
    }
}

void PlayerUi::RefreshDesktopIcons() {
    if (dialog_) {
        dialog_->SetValue(ui::kDesktopIconsCheck, DesktopIconsShown() ? 1 : 0);
    }
    SyncMenuChecks();
}

void PlayerUi::Notify() {
    // notification_icon_ is empty when the icon files could not be written.
    ui::ShowDesktopNotification(Text(kNotificationTitle), Text(kNotificationText),
                                notification_icon_);
}

void PlayerUi::SyncMenuChecks() {
    if (!tray_) {
        return;
    }
    const int position = settings_.PicturePosition();
    // Each radio run is checked at the command whose offset equals the setting. For example,
    // position 1 checks 40015 (kFit) and clears 40014 and 40016. A value outside 0..2 leaves the
    // whole run unchecked.
    for (int command = kStretch; command <= kFill; ++command) {
        tray_->SetChecked(command, command - kStretch == position);
    }
    tray_->SetChecked(kToggleIconSmoothing, settings_.IconSmoothing() != 0);
    for (int command = kSpan; command <= kPrimaryOnly; ++command) {
        tray_->SetChecked(command, command - kSpan == settings_.Monitors());
    }
    for (int command = kBatteryAsUsual; command <= kBatteryPause; ++command) {
        tray_->SetChecked(command, command - kBatteryAsUsual == settings_.OnBattery());
    }
    tray_->SetChecked(kTogglePauseMusic, settings_.PauseMusic() != 0);
    tray_->SetChecked(kToggleDesktopIcons, DesktopIconsShown());
    tray_->SetEnabled(kToggleDesktopIcons, DesktopIconsAvailable());
}

void PlayerUi::Command(int command) {
    switch (command) {
        case kExit:
            if (controls_.quit) {
                controls_.quit();
            }
            break;
        case kMoreWallpapers:
            OpenPage(kMoreWallpapersPage);
            break;
        case kShowSettings:
            ShowDialog();
            break;
        case kToggleDesktopIcons:
            // The toggle starts from the view's real state, not from a setting.
            SetDesktopIcons(!DesktopIconsShown());
            break;
        case kToggleMute:
            SetMute(settings_.Mute() == 0);
            break;
        case kToggleIconSmoothing:
            SetIconSmoothing(settings_.IconSmoothing() == 0);
            break;
        case kStretch:
        case kFit:
        case kFill:
            // For example, kFill gives 40016 − 40014 = 2, which is fill.
            SetPicturePosition(command - kStretch);
            break;
        case kSpan:
        case kDuplicate:
        case kPrimaryOnly:
            SetMonitors(command - kSpan);
            break;
        case kBatteryAsUsual:
        case kBatterySlower:
        case kBatteryPause:
            SetOnBattery(command - kBatteryAsUsual);
            break;
        case kTogglePauseMusic:
            SetPauseMusic(settings_.PauseMusic() == 0);
            break;
        default:
            break;
    }
}

void PlayerUi::Control(int control, int value, bool settled) {
    switch (control) {
        case ui::kHideButton:
            dialog_->Hide();
            break;
        case ui::kMoreWallpapersButton:
            OpenPage(kMoreWallpapersPage);
            break;
        case ui::kFaqButton:
            OpenPage(kFaqPage);
            break;
        case ui::kAutostartCheck:
            SetAutostart(value != 0);
            break;
        case ui::kNotAtStartupCheck:
            settings_.SetShowDialog(value != 0 ? 0 : 1);
            break;
        case ui::kMuteCheck:
            SetMute(value != 0);
            break;
        case ui::kDesktopIconsCheck:
            SetDesktopIcons(value != 0);
            break;
        case ui::kIconSmoothingCheck:
            SetIconSmoothing(value != 0);
            break;
        case ui::kVolumeSlider:
            // Heard at once while dragged; written to the settings file once, when let go.
            if (!settled) {
                // Uses the dragged value with the stored mute and leaves Settings untouched.
                if (controls_.apply_sound) {
                    controls_.apply_sound(value, settings_.Mute() != 0);
                }
                break;
            }
            // ApplySound then reads the saved volume back, so the final level is the one Settings
            // holds.
            settings_.SetSoundVolume(value);
            ApplySound();
            break;
        case ui::kPriorityList:
            // Settings derives the interval from the sleep time, so the timer is re-armed with
            // FrameIntervalMs rather than with the list index.
            settings_.SetSleepTime(value);
            if (controls_.set_frame_interval) {
                controls_.set_frame_interval(settings_.FrameIntervalMs());
            }
            break;
        case ui::kLanguageList:
            // Retext then texts everything in the new language, this dialog included.
            settings_.SetLanguage(value);
            Retext();
            break;
        case ui::kPositionList:
            SetPicturePosition(value);
            break;
        case ui::kMonitorsList:
            SetMonitors(value);
            break;
        case ui::kBatteryList:
            SetOnBattery(value);
            break;
        case ui::kCpuLimitList:
            settings_.SetCpuLimit(value);
            if (controls_.replan) {
                controls_.replan();
            }
            break;
        case ui::kPauseMusicCheck:
            SetPauseMusic(value != 0);
            break;
        default:
            break;
    }
}

void PlayerUi::SetPicturePosition(int position) {
    // The value passed on is read back from Settings rather than taken from the argument, so the
    // player, the dialog and the menu all show what was stored.
    settings_.SetPicturePosition(position);
    if (controls_.set_picture_position) {
        controls_.set_picture_position(settings_.PicturePosition());
    }
    if (dialog_) {
        dialog_->SetValue(ui::kPositionList, settings_.PicturePosition());
    }
    SyncMenuChecks();
}

void PlayerUi::SetMute(bool mute) {
    // Mute is stored as 0 or 1. ApplySound reads both the volume and the mute from Settings. No
    // menu sync is needed here, since kToggleMute carries no check mark.
    settings_.SetMute(mute ? 1 : 0);
    ApplySound();
    if (dialog_) {
        dialog_->SetValue(ui::kMuteCheck, settings_.Mute());
    }
}

void PlayerUi::ApplySound() {
    if (controls_.apply_sound) {
        controls_.apply_sound(settings_.SoundVolume(), settings_.Mute() != 0);
    }
}

void PlayerUi::SetIconSmoothing(bool on) {
    settings_.SetIconSmoothing(on ? 1 : 0);
    if (controls_.set_icon_smoothing) {
        // Unlike the other setters, the callback gets the argument rather than the value read
        // back.
        controls_.set_icon_smoothing(on);
    }
    if (dialog_) {
        dialog_->SetValue(ui::kIconSmoothingCheck, settings_.IconSmoothing());
    }
    SyncMenuChecks();
}

void PlayerUi::SetMonitors(int mode) {
    settings_.SetMonitors(mode);
    if (controls_.set_monitors) {
        controls_.set_monitors(settings_.Monitors());
    }
    if (dialog_) {
        dialog_->SetValue(ui::kMonitorsList, settings_.Monitors());
    }
    SyncMenuChecks();
}

void PlayerUi::SetOnBattery(int mode) {
    settings_.SetOnBattery(mode);
    // No value is passed on: the player decides again after the new mode has been stored.
    if (controls_.replan) {
        controls_.replan();
    }
    if (dialog_) {
        dialog_->SetValue(ui::kBatteryList, settings_.OnBattery());
    }
    SyncMenuChecks();
}

void PlayerUi::SetPauseMusic(bool on) {
    settings_.SetPauseMusic(on ? 1 : 0);
    if (controls_.replan) {
        controls_.replan();
    }
    if (dialog_) {
        dialog_->SetValue(ui::kPauseMusicCheck, settings_.PauseMusic());
    }
    SyncMenuChecks();
}

bool PlayerUi::DesktopIconsAvailable() const {
    // An empty std::function converts to false. Both functions are needed, one to read the view
    // and one to change it.
    return controls_.desktop_icons_shown && controls_.show_desktop_icons;
}

bool PlayerUi::DesktopIconsShown() const {
    // Checking availability first keeps an empty desktop_icons_shown from being called.
    return DesktopIconsAvailable() && controls_.desktop_icons_shown();
}

void PlayerUi::SetDesktopIcons(bool shown) {
    if (DesktopIconsAvailable()) {
        controls_.show_desktop_icons(shown);
    }
    // Reads the view back afterwards, so when nothing could change, the dialog box and the menu
    // item return to the real state.
    RefreshDesktopIcons();
}

void PlayerUi::SetAutostart(bool on) {
    const std::optional<std::filesystem::path> exe =
        options_.executable.empty() ? ExecutablePath() : options_.executable;
    std::string error;
    // Without a path, both turning autostart on and turning it off end here with this message.
    if (!exe) {
        error = "cannot tell where this program is, so it cannot start with the session";
    } else if (on ? RegisterAutostart(*exe, &error) : UnregisterAutostart(&error)) {
        return;
    }
    // The failure is both logged as a warning and shown in a window.
    Warn(error);
    Problem(error);
    // The check box shows what is really there.
    dialog_->SetValue(ui::kAutostartCheck, exe && IsAutostartRegistered(*exe) ? 1 : 0);
}

void PlayerUi::OpenPage(int string_id) {
    std::string error;
    // The page's file name is itself a translated string, looked up under pages_dir. A failure to
    // open the page is only diagnosed.
    if (!ui::OpenPage(PageFile(Text(string_id), options_.pages_dir), &error)) {
        Diagnose(error);
    }
}

}  // namespace lumivane
