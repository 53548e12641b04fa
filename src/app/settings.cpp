/*
 * Backs Settings with a table of names, defaults and inclusive ranges indexed by Key, read through
 * a cache that is filled on first use. Load decides what a missing or out-of-range number becomes,
 * and Set clamps and writes. The typed getters and setters only pick the Key. FrameIntervalMs,
 * CpuBudgetPercent and UiLanguageId derive their values from the cached numbers.
 */
#include "app/settings.h"

#include <algorithm>
#include <string>

#include "platform/system/config_paths.h"
#include "platform/system/diagnostics.h"
#include "platform/system/system_language.h"

namespace lumivane {

namespace {

struct ValueInfo {
    const char* name;
    int fallback;  // Language has none: a missing one comes from the system
    // low and high bound the value inclusively, both when it is read from the file and when it is
    // set.
    int low;
    int high;
};

// In the order of Settings::Key.
constexpr std::array<ValueInfo, 12> kValues = {{
    {"Show dialog", 1, 0, 1},
    {"Sleep time", 1, 0, 2},
    {"PicPos", 2, 0, 2},
    {"Sound Volume", 100, 0, 100},
    {"Mute", 1, 0, 1},
    {"Language", 0, 0, 3},
    {"Icon smoothing", 0, 0, 1},
    {"Monitors", 1, 0, 2},
    {"Pause music", 1, 0, 1},
    {"On battery", 1, 0, 2},
    {"CPU limit", 2, 0, 3},
    {"Desktop icons", 1, 0, 1},
}};

constexpr const char* kGroup = "Settings";

}  // namespace

Settings::Settings() : Settings(SettingsFilePath()) {}

Settings::Settings(std::filesystem::path file) : store_(std::move(file), kGroup) {}

// The slot is filled once; after that the file is not read again for this key, so later changes
// made to the file by anything else are not seen.
const Settings::Cached& Settings::Load(Key key) const {
    std::optional<Cached>& slot = cache_[key];
    if (!slot) {
        const ValueInfo& info = kValues[key];
        // A value out of range is treated like one that cannot be read, except that a
        // language number the file holds is the user's: it shows English and stays there.
        const std::optional<int> read = store_.ReadInt(info.name);
        if (read && *read >= info.low && *read <= info.high) {
            slot = Cached{*read, true, true};
        } else if (key == kLanguage) {
            // No number in the file gives the system's language. An unusable number gives 0
            // (English) with in_file true, so SettleLanguage leaves the file alone.
            slot = Cached{read ? 0 : SystemLanguage(), false, read.has_value()};
        } else {
            slot = Cached{info.fallback, false, read.has_value()};
        }
    }
    return *slot;
}

void Settings::Set(Key key, int value) {
    const ValueInfo& info = kValues[key];
    // Clamped first, so a volume of 150, for example, is cached and written as 100.
    value = std::clamp(value, info.low, info.high);
    std::optional<Cached>& slot = cache_[key];
    if (slot && slot->stored && slot->value == value) {
        return;  // a slider sends the same value many times
    }
    // The new value is cached before the write. If the write fails, stored stays false, so a later
    // Set with the same value tries the file again instead of returning early.
    slot = Cached{value, false, false};
    std::string error;
    if (store_.WriteInt(info.name, value, &error)) {
        slot->stored = true;
    } else {
        Warn(error);
        if (on_write_problem_) {
            on_write_problem_(error);
        }
    }
}

int Settings::ShowDialog() const {
    return Get(kShowDialog);
}
int Settings::SleepTime() const {
    return Get(kSleepTime);
}
int Settings::PicturePosition() const {
    return Get(kPicturePosition);
}
int Settings::SoundVolume() const {
    return Get(kSoundVolume);
}
int Settings::Mute() const {
    return Get(kMute);
}
int Settings::Language() const {
    return Get(kLanguage);
}
int Settings::IconSmoothing() const {
    return Get(kIconSmoothing);
}
int Settings::Monitors() const {
    return Get(kMonitors);
}
int Settings::PauseMusic() const {
    return Get(kPauseMusic);
}
int Settings::OnBattery() const {
    return Get(kOnBattery);
}
int Settings::CpuLimit() const {
    return Get(kCpuLimit);
}
int Settings::DesktopIcons() const {
    return Get(kDesktopIcons);
}

void Settings::SetShowDialog(int value) {
    Set(kShowDialog, value);
}
void Settings::SetSleepTime(int value) {
    Set(kSleepTime, value);
}
void Settings::SetPicturePosition(int value) {
    Set(kPicturePosition, value);
}
void Settings::SetSoundVolume(int value) {
    Set(kSoundVolume, value);
}
void Settings::SetMute(int value) {
    Set(kMute, value);
}
void Settings::SetLanguage(int value) {
    Set(kLanguage, value);
}
void Settings::SetIconSmoothing(int value) {
    Set(kIconSmoothing, value);
}
void Settings::SetMonitors(int value) {
    Set(kMonitors, value);
}
void Settings::SetPauseMusic(int value) {
    Set(kPauseMusic, value);
}
void Settings::SetOnBattery(int value) {
    Set(kOnBattery, value);
}
void Settings::SetCpuLimit(int value) {
    Set(kCpuLimit, value);
}
void Settings::SetDesktopIcons(int value) {
    Set(kDesktopIcons, value);
}

int Settings::FrameIntervalMs() const {
    const int s = SleepTime();
    // Sleep times 0, 1 and 2 give 5*0*3+10 = 10, 5*1*4+10 = 30 and 5*2*5+10 = 60 ms.
    return 5 * s * (s + 3) + 10;
}

int Settings::CpuBudgetPercent() const {
    constexpr std::array<int, 4> kPercent = {0, 25, 50, 100};
    // The index is always in range because Load and Set keep CpuLimit within 0..3.
    return kPercent[static_cast<std::size_t>(CpuLimit())];
}

int Settings::UiLanguageId() const {
    switch (Language()) {
        case 1:
            return 1031;
        case 2:
            return 1036;
        case 3:
            return 1034;
        default:
            return 1033;
    }
}

void Settings::SettleLanguage() {
    const Cached& language = Load(kLanguage);
    // Only a language the file lacks is written, and not when the store reports the file as
    // broken, so an unreadable file is not overwritten.
    if (!language.in_file && !store_.FileIsBroken()) {
        Set(kLanguage, language.value);
    }
}

}  // namespace lumivane
