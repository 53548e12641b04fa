/*
 * Loads and saves GLib key files, turning GLib errors into the three load outcomes and into
 * messages that say what to check. SetError writes a message only when the caller gave somewhere
 * to put it.
 */
#include "platform/system/key_file_io.h"

#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>

namespace lumivane {

namespace {
void SetError(std::string* error, std::string text) {
    if (error != nullptr) {
        *error = std::move(text);
    }
}
}  // namespace

KeyFileLoad LoadKeyFile(GKeyFile* key_file, const std::filesystem::path& path, std::string* error) {
    g_autoptr(GError) failure = nullptr;
    // Comments and translations are kept so a file that is loaded, changed and saved again still
    // has them.
    const auto flags =
        static_cast<GKeyFileFlags>(G_KEY_FILE_KEEP_COMMENTS | G_KEY_FILE_KEEP_TRANSLATIONS);
    if (g_key_file_load_from_file(key_file, path.c_str(), flags, &failure)) {
        return KeyFileLoad::Loaded;
    }
    // A missing file, or a path that runs through something that is not a folder, reads as Missing
    // with no error set, so callers can tell an absent file from an unreadable one.
    if (g_error_matches(failure, G_FILE_ERROR, G_FILE_ERROR_NOENT) ||
        g_error_matches(failure, G_FILE_ERROR, G_FILE_ERROR_NOTDIR)) {
        return KeyFileLoad::Missing;
    }
    SetError(error, failure->message);
    return KeyFileLoad::Unreadable;
}

bool SaveKeyFileAtomically(GKeyFile* key_file, const std::filesystem::path& path,
                           std::string* error) {
    const std::string folder = path.parent_path().string();
    // 0700 applies only to folders created here; existing ones keep their mode.
    if (!folder.empty() && g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
        // errno is saved at once, before building the message can change it.
        const int cause = errno;
        SetError(error, "Cannot create the folder " + folder + ": " + std::strerror(cause) +
                            ". Check that the folders above it are writable.");
        return false;
    }
    // g_key_file_save_to_file writes a temporary file beside path, syncs it
    // when it replaces an existing file, then renames it over path.
    g_autoptr(GError) failure = nullptr;
    // On failure path keeps its old contents, since the temporary file is renamed over it only
    // after it is written.
    if (!g_key_file_save_to_file(key_file, path.c_str(), &failure)) {
        SetError(error, std::string("Cannot save ") + path.string() + ": " + failure->message +
                            ". Check that " + folder + " is writable and the disk is not full.");
        return false;
    }
    return true;
}

}  // namespace lumivane
