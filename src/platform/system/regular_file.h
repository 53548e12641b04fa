#pragma once
// Reading a whole file that a user or a document named. Only regular files are read, and
// only up to a size cap, so a device (/dev/zero), a FIFO or a directory is refused at once
// instead of eating memory or blocking. Any thread.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane {

// The largest file the player and its tools read: scene documents, pictures, meshes, music.
inline constexpr std::uint64_t kMaxInputFileBytes = 256ull << 20;

// The file's bytes into `out`. False with the reason in `error` (the system's words, "not a
// regular file" or "larger than 256 MiB") when it cannot be read whole; `out` is then empty.
bool ReadRegularFile(const std::string& path, std::vector<std::uint8_t>& out, std::string& error,
                     std::uint64_t max_bytes = kMaxInputFileBytes);

}  // namespace lumivane
