#pragma once
// Where the music list's files are played from. A stored path that names a
// regular file on disk (at most 256 MiB) is played from there; otherwise the
// file's embedded bytes are written into the player's private temporary
// directory, under the last part of the stored path in a folder named by the
// entry's place in the list, and played from there.
// Entries with neither are left out. Main thread only; failures leave an
// entry out and are reported only through Diagnose.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/system/regular_file.h"
#include "slideshow/audio_file.h"

namespace lumivane {

class PrivateTempDir;

inline constexpr std::uintmax_t kMaxMusicFileBytes = kMaxInputFileBytes;

// The name an embedded file is written under: the stored path's text after
// its last '\' or '/'. Nullopt when that is empty, "." or "..", or holds a
// NUL character: such a name could leave the directory or name none.
std::optional<std::string> EmbeddedFileName(std::u16string_view storedPath);

// The files to play, in list order. Embedded bytes are written into `temp`,
// which is made on first need, as `temp`/INDEX/NAME.
std::vector<std::filesystem::path> PrepareMusicFiles(const std::vector<DS_AudioFile>& files,
                                                     PrivateTempDir& temp);

}  // namespace lumivane
