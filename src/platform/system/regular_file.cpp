/*
 * Reads a whole file through one descriptor, checking with fstat on that same descriptor that it
 * is a regular file within the size cap before allocating or reading.
 */
#include "platform/system/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumivane {

bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                     std::uint64_t max_bytes) {
    out.clear();
    // Non-blocking, so that opening a FIFO cannot hang before it is refused.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st {};
    bool ok = false;
    if (::fstat(fd, &st) != 0) {
        error = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        error = "not a regular file";
    } else if (static_cast<std::uint64_t>(st.st_size) > max_bytes) {
        // max_bytes >> 20 gives whole MiB: the default 256 << 20 prints as 256.
        error = "larger than " + std::to_string(max_bytes >> 20) + " MiB";
    } else {
        // The buffer is sized from fstat, so a file that grows meanwhile is read only up to this
        // size.
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t done = 0;
        ok = true;
        while (done < out.size()) {
            const ssize_t n = ::read(fd, out.data() + done, out.size() - done);
            if (n < 0 && errno == EINTR) {
                continue;
            }
            if (n < 0) {
                error = std::strerror(errno);
                ok = false;
                break;
            }
            if (n == 0) {
                break;  // the file shrank while it was read: what is there
            }
            done += static_cast<std::size_t>(n);
        }
        // Trims the buffer when the file ended early.
        out.resize(done);
    }
    ::close(fd);
    if (!ok) {
        // A failed read answers no bytes rather than a partial buffer.
        out.clear();
    }
    return ok;
}

}  // namespace lumivane
