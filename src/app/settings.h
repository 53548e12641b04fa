#pragma once
// The player's user settings: twelve integers kept in the user's settings file.
// Each value is read from the file the first time it is asked for and then
// kept; a change goes into that cache and to the file at once, so the dialog,
// the tray menu and the scene always agree. The player makes one Settings and
// shares it; main thread only. A file that cannot be read gives the defaults,
// and a failed write keeps the new value for this session; it is logged as a
// warning and told to the write problem handler (the user interface).

#include <array>
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "platform/system/key_file_settings.h"

namespace lumivane {

class Settings {
  public:
    // The settings in the user's settings file (XDG_CONFIG_HOME, see config_paths.h).
    Settings();
    // The settings in a given file (group [Settings]).
    explicit Settings(std::filesystem::path file);
    Settings(const Settings&) = delete;
    Settings& operator=(const Settings&) = delete;

    // Every setter clamps its value into the range named here.
    int ShowDialog() const;       // 0/1: show the settings dialog at start-up
    int SleepTime() const;        // 0..2: frame interval choice
    int PicturePosition() const;  // 0 stretch, 1 fit, 2 fill
    int SoundVolume() const;      // 0..100
    int Mute() const;             // 0/1
    int Language() const;         // 0 English, 1 German, 2 French, 3 Spanish (0 for others)
    int IconSmoothing() const;    // 0 point, 1 linear filtering of the icon overlay
    int Monitors() const;         // 0 span, 1 duplicate, 2 primary monitor only
    int PauseMusic() const;       // 0/1: music holds while the wallpaper cannot be seen
    int OnBattery() const;        // 0 as usual, 1 slower (60 ms frames), 2 pause
    int CpuLimit() const;         // 0 none, 1 a quarter, 2 half, 3 all of one core
    int DesktopIcons() const;     // 0/1: the desktop folder's icons over the scene

    void SetShowDialog(int value);
    void SetSleepTime(int value);
    void SetPicturePosition(int value);
    void SetSoundVolume(int value);
    void SetMute(int value);
    void SetLanguage(int value);
    void SetIconSmoothing(int value);
    void SetMonitors(int value);
    void SetPauseMusic(int value);
    void SetOnBattery(int value);
    void SetCpuLimit(int value);
    void SetDesktopIcons(int value);

    // 10, 30 or 60 ms for sleep time 0, 1 or 2.
    int FrameIntervalMs() const;
    // The CPU limit as a percentage of one core, 0 for none.
    int CpuBudgetPercent() const;
    // The language id of the interface texts: 1033, 1031, 1036 or 1034.
    int UiLanguageId() const;

    // Start-up rule: a file without a language number gets the system's
    // language written to it. A number out of range stays in the file and
    // English is shown; an unreadable file is left alone.
    void SettleLanguage();

    const std::filesystem::path& file() const { return store_.file(); }

    // Called with the reason when a value cannot be written; replaces the previous one.
    void SetWriteProblemHandler(std::function<void(const std::string&)> handler) {
        on_write_problem_ = std::move(handler);
    }

  private:
    enum Key : std::size_t {
        kShowDialog,
        kSleepTime,
        kPicturePosition,
        kSoundVolume,
        kMute,
        kLanguage,
        kIconSmoothing,
        kMonitors,
        kPauseMusic,
        kOnBattery,
        kCpuLimit,
        kDesktopIcons,
        kKeyCount
    };
    struct Cached {
        int value;
        bool stored;   // the file holds this value
        bool in_file;  // the file holds a number for it, usable or not
    };

    const Cached& Load(Key key) const;
    int Get(Key key) const { return Load(key).value; }
    void Set(Key key, int value);

    KeyFileSettings store_;
    mutable std::array<std::optional<Cached>, kKeyCount> cache_;
    std::function<void(const std::string&)> on_write_problem_;
};

}  // namespace lumivane
