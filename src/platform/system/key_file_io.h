#pragma once
// Loading and atomically saving GLib key files, shared by the settings store
// and the autostart entry. Platform-internal: only platform sources include it.
// Callers own the GKeyFile; functions report failure, they never throw.

#include <glib.h>

#include <filesystem>
#include <string>

namespace lumivane {

enum class KeyFileLoad {
    Missing,     // no such file (or a folder on the way is missing)
    Loaded,      // parsed; comments and translations are kept for saving back
    Unreadable,  // the file is there but cannot be read or parsed
};

// Loads path into key_file. On Unreadable, *error (when given) says why.
KeyFileLoad LoadKeyFile(GKeyFile* key_file, const std::filesystem::path& path,
                        std::string* error = nullptr);

// Writes key_file through a temporary file in the same folder and a rename, so
// readers see the old file or the new one, never a part of either. Creates
// missing folders with mode 0700. On failure returns false and sets *error.
bool SaveKeyFileAtomically(GKeyFile* key_file, const std::filesystem::path& path,
                           std::string* error = nullptr);

}  // namespace lumivane
