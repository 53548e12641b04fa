/*
 * Makes one mode 0700 temporary directory per object with mkdtemp on first Get(), and removes it
 * recursively on Remove() or destruction; an empty path_ means no directory exists.
 */
#include "platform/system/private_temp_dir.h"

#include <stdlib.h>

#include <cerrno>
#include <cstring>
#include <system_error>

#include "platform/system/diagnostics.h"

namespace lumivane {

PrivateTempDir::PrivateTempDir(std::string prefix) : prefix_(std::move(prefix)) {}

PrivateTempDir::~PrivateTempDir() {
    Remove();
}

const std::filesystem::path& PrivateTempDir::Get() {
    if (!path_.empty()) {
        return path_;
    }
    std::error_code error;
    std::filesystem::path base = std::filesystem::temp_directory_path(error);
    if (error) {
        // When temp_directory_path reports an error, /tmp is used instead.
        base = "/tmp";
    }
    // mkdtemp makes the directory with mode 0700 and a name nobody else holds.
    std::string pattern = (base / (prefix_ + "XXXXXX")).string();
    if (mkdtemp(pattern.data()) == nullptr) {
        Diagnose("cannot make a private temporary directory in " + base.string() + " (" +
                 std::strerror(errno) + "); check that it exists and is writable");
        // path_ is still empty here, so the caller gets an empty path and the next Get() tries
        // again.
        return path_;
    }
    path_ = pattern;
    return path_;
}

void PrivateTempDir::Remove() {
    if (path_.empty()) {
        return;
    }
    std::error_code error;
    std::filesystem::remove_all(path_, error);
    if (error) {
        Diagnose("cannot remove the temporary directory " + path_.string() + " (" +
                 error.message() + ")");
    }
    // Cleared even when removal failed, so a later Get() makes a new directory rather than
    // answering the old one.
    path_.clear();
}

}  // namespace lumivane
