/*
 * Reads and writes single integers in one group of a key file, loading the whole file afresh on
 * every call. Each read therefore sees the file as it is now, and each write keeps everything else
 * the file holds. Loading goes through LoadKeyFile and saving through SaveKeyFileAtomically. An
 * unreadable file is diagnosed once per object by ReadInt and left in place by reads. The next
 * WriteInt moves it to BrokenFilePath() and saves a fresh file holding only the new value.
 */
#include "platform/system/key_file_settings.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

#include "platform/system/diagnostics.h"
#include "platform/system/key_file_io.h"

namespace lumivane {

KeyFileSettings::KeyFileSettings(std::filesystem::path file, std::string group)
    : file_(std::move(file)), group_(std::move(group)) {}

// Appends rather than replacing the extension, so settings.ini becomes settings.ini.broken.
std::filesystem::path KeyFileSettings::BrokenFilePath() const {
    std::filesystem::path broken = file_;
    broken += ".broken";
    return broken;
}

std::optional<int> KeyFileSettings::ReadInt(const std::string& name) const {
    g_autoptr(GKeyFile) key_file = g_key_file_new();
    std::string why;
    const KeyFileLoad load = LoadKeyFile(key_file, file_, &why);
    // broken_reported_ is mutable so this const read can remember the warning; only the first
    // unreadable load per object is diagnosed.
    if (load == KeyFileLoad::Unreadable && !broken_reported_) {
        broken_reported_ = true;
        Diagnose("cannot read the settings file " + file_.string() + " (" + why +
                 "); using the defaults. It is kept as " + BrokenFilePath().string() +
                 " when a setting changes.");
    }
    if (load != KeyFileLoad::Loaded) {
        return std::nullopt;
    }
    g_autoptr(GError) failure = nullptr;
    // A missing group or key, or a value that is not an integer, sets failure; the returned int is
    // then ignored.
    const int value = g_key_file_get_integer(key_file, group_.c_str(), name.c_str(), &failure);
    if (failure != nullptr) {
        return std::nullopt;
    }
    return value;
}

bool KeyFileSettings::FileIsBroken() const {
    g_autoptr(GKeyFile) key_file = g_key_file_new();
    return LoadKeyFile(key_file, file_) == KeyFileLoad::Unreadable;
}

bool KeyFileSettings::WriteInt(const std::string& name, int value, std::string* error) {
    g_autoptr(GKeyFile) key_file = g_key_file_new();
    if (LoadKeyFile(key_file, file_) == KeyFileLoad::Unreadable) {
        // Never lose what the user had: move it aside before starting afresh.
        const std::filesystem::path broken = BrokenFilePath();
        if (g_rename(file_.c_str(), broken.c_str()) != 0) {
            const int cause = errno;
            if (error != nullptr) {
                *error = "Cannot move the unreadable settings file " + file_.string() + " to " +
                         broken.string() + ": " + std::strerror(cause) +
                         ". Move or delete it by hand.";
            }
            return false;
        }
        g_autoptr(GKeyFile) fresh = g_key_file_new();
        g_key_file_set_integer(fresh, group_.c_str(), name.c_str(), value);
        if (!SaveKeyFileAtomically(fresh, file_, error)) {
            // Undoes the earlier rename so that after a failed save the unreadable file is back at
            // its own path.
            g_rename(broken.c_str(), file_.c_str());  // put it back as it was
            return false;
        }
        Diagnose("kept the unreadable settings file as " + broken.string());
        return true;
    }
    g_key_file_set_integer(key_file, group_.c_str(), name.c_str(), value);
    return SaveKeyFileAtomically(key_file, file_, error);
}

}  // namespace lumivane
