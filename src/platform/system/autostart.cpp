/*
 * Manages the XDG autostart entry that starts the player with the session, through GLib key files.
 * ExecutablePath finds the running program through /proc/self/exe, and AutostartCommand quotes
 * that path into the entry's Exec value. RegisterAutostart writes the entry with
 * SaveKeyFileAtomically. IsAutostartRegistered loads it back and checks that it is switched on and
 * names the path. UnregisterAutostart deletes it. Each call gets the entry's location from
 * AutostartEntryPath.
 */
#include "platform/system/autostart.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <string_view>
#include <system_error>

#include "platform/system/config_paths.h"
#include "platform/system/key_file_io.h"

namespace lumivane {

namespace {

constexpr const char* kEntryGroup = G_KEY_FILE_DESKTOP_GROUP;

// The path as it stands between the double quotes of an Exec argument.
std::string EscapeInsideQuotes(std::string_view path) {
    std::string out;
    out.reserve(path.size() + 8);
    for (const char c : path) {
        // A backslash goes before each special character and % is doubled: "/a/$b 50%" becomes
        // "/a/\$b 50%%".
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            out += '\\';
        } else if (c == '%') {
            out += '%';  // a single % would start a field code
        }
        out += c;
    }
    return out;
}

void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}

}  // namespace

std::optional<std::filesystem::path> ExecutablePath() {
    std::error_code failed;
    // The error_code overload does not throw; a failed or empty read gives nothing.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", failed);
    if (failed || exe.empty()) {
        return std::nullopt;
    }
    // A program replaced while it runs (a package upgrade) reads as
    // "<path> (deleted)"; the file at <path> is the one to start next time.
    constexpr std::string_view kDeleted = " (deleted)";
    const std::string& text = exe.native();
    // The suffix is removed only when no file exists under the literal name, so a path that really
    // ends in " (deleted)" is kept.
    if (text.ends_with(kDeleted) && !std::filesystem::exists(exe, failed)) {
        exe = text.substr(0, text.size() - kDeleted.size());
    }
    return exe;
}

std::string AutostartCommand(const std::filesystem::path& exe) {
    // For /opt/my app the command is "/opt/my app" -d, with the quotes included.
    std::string command = "\"";
    command += EscapeInsideQuotes(exe.native());
    command += "\" -d";
    return command;
}

bool IsAutostartRegistered(const std::filesystem::path& exe) {
    g_autoptr(GKeyFile) entry = g_key_file_new();
    // An empty path, or an entry that is missing or does not load, counts as not registered.
    if (exe.empty() || LoadKeyFile(entry, AutostartEntryPath()) != KeyFileLoad::Loaded) {
        return false;
    }
    // A missing key reads as false, which is the default for both.
    if (g_key_file_get_boolean(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_HIDDEN, nullptr)) {
        return false;
    }
    // When no_key is set the key is missing or is not a boolean, and the entry counts as switched
    // on; only a readable false switches it off.
    g_autoptr(GError) no_key = nullptr;
    const bool enabled =
        g_key_file_get_boolean(entry, kEntryGroup, "X-GNOME-Autostart-enabled", &no_key);
    if (no_key == nullptr && !enabled) {
        return false;
    }
    g_autofree char* exec =
        g_key_file_get_string(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_EXEC, nullptr);
    if (exec == nullptr) {
        return false;
    }
    const std::string_view command = exec;
    // The escaped form is searched because get_string removes only the key file's own escapes, so
    // the Desktop Entry quoting stays in the value; at > 0 needs a character such as the opening
    // quote before the path.
    const std::size_t at = command.find(EscapeInsideQuotes(exe.native()));
    return at != std::string_view::npos && at > 0;
}

bool RegisterAutostart(const std::filesystem::path& exe, std::string* error) {
    const std::string& path = exe.native();
    // A relative path is refused before anything is written.
    if (path.empty() || !g_path_is_absolute(path.c_str())) {
        SetError(error, "Cannot start the player with the session: its location \"" + path +
                            "\" is not a full path.");
        return false;
    }
    // GLib key files hold UTF-8 text, so a path in another encoding is refused here instead of
    // being written incorrectly.
    if (!g_utf8_validate(path.data(), static_cast<gssize>(path.size()), nullptr)) {
        SetError(error,
                 "Cannot start the player with the session: its location is not valid UTF-8, "
                 "which session entries require. Move the player to a folder with a plain name.");
        return false;
    }
    g_autoptr(GKeyFile) entry = g_key_file_new();
    g_key_file_set_string(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_TYPE,
                          G_KEY_FILE_DESKTOP_TYPE_APPLICATION);
    g_key_file_set_string(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_NAME, "Lumivane");
    // set_string adds the key file's own escapes (\\, \s, ...) on top.
    g_key_file_set_string(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_EXEC,
                          AutostartCommand(exe).c_str());
    g_key_file_set_boolean(entry, kEntryGroup, G_KEY_FILE_DESKTOP_KEY_NO_DISPLAY, FALSE);
    // Written explicitly as true, so that IsAutostartRegistered sees the entry as switched on.
    g_key_file_set_boolean(entry, kEntryGroup, "X-GNOME-Autostart-enabled", TRUE);
    return SaveKeyFileAtomically(entry, AutostartEntryPath(), error);
}

bool UnregisterAutostart(std::string* error) {
    const std::filesystem::path entry = AutostartEntryPath();
    // ENOENT is success, so removing an entry that is already gone succeeds. errno is copied
    // before the message is built, because the string operations may change it.
    if (g_unlink(entry.c_str()) != 0 && errno != ENOENT) {
        const int cause = errno;
        SetError(error, "Cannot remove " + entry.string() + ": " + std::strerror(cause) +
                            ". Check that its folder is writable, or delete the file by hand.");
        return false;
    }
    return true;
}

}  // namespace lumivane
