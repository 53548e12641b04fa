#pragma once
// Writing a whole file so that it is never seen half written: the bytes go into a new file
// of a name nobody can guess, beside it, which is then renamed over it. A failure leaves the
// old file (or none) as it was and nothing else behind; a link planted at the path or at a
// temporary name is replaced, never written through. Any thread.

#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

namespace lumivane {

// Writes the parts one after the other into `path` with permissions `mode`. False with what
// went wrong in `error` ("cannot write PATH: reason").
bool ReplaceFile(const std::filesystem::path& path,
                 std::span<const std::span<const std::uint8_t>> parts, mode_t mode,
                 std::string& error);

// The permissions of an ordinary new file: 0666 less the process's umask.
mode_t OrdinaryFileMode();

}  // namespace lumivane
