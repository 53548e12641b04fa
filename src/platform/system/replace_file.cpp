/*
 * Writes all parts to a newly made temporary file beside the target, then renames it over the
 * target, so the change is a single rename within one folder.
 */
#include "platform/system/replace_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumivane {

bool ReplaceFile(const std::filesystem::path& path,
                 std::span<const std::span<const std::uint8_t>> parts, mode_t mode,
                 std::string& error) {
    const std::filesystem::path folder =
        path.has_parent_path() ? path.parent_path() : std::filesystem::path(".");
    // For settings.ini the template is .settings.ini.XXXXXX in the same folder; mkostemp fills in
    // the X's and creates the file exclusively.
    std::string hidden = path.filename().string();
    hidden.insert(0, 1, '.');
    hidden += ".XXXXXX";
    std::string temporary = (folder / hidden).string();
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "cannot write " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    // A failed fchmod skips every write, and the temporary file is removed below.
    bool written = ::fchmod(fd, mode) == 0;
    for (std::span<const std::uint8_t> part : parts) {
        while (written && !part.empty()) {
            const ssize_t n = ::write(fd, part.data(), part.size());
            if (n < 0 && errno == EINTR) {
                continue;
            }
            written = n > 0;
            if (written) {
                part = part.subspan(static_cast<std::size_t>(n));
            }
        }
    }
    // Keeps the errno of the failing step; a failed close also counts as a failed write.
    int reason = errno;
    if (::close(fd) != 0 && written) {
        written = false;
        reason = errno;
    }
    if (written && ::rename(temporary.c_str(), path.c_str()) == 0) {
        return true;
    }
    if (written) {
        reason = errno;
    }
    ::unlink(temporary.c_str());
    // EIO is reported when no errno was set, such as after a write that returned zero.
    error = "cannot write " + path.string() + ": " + std::strerror(reason != 0 ? reason : EIO);
    return false;
}

// umask can only be read by setting it, so it is set to 0 and restored at once; with umask 022 the
// result is 0644.
mode_t OrdinaryFileMode() {
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace lumivane
