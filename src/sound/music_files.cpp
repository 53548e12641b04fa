#include "sound/music_files.h"

#include <fstream>
#include <system_error>

#include "document/ds_string.h"
#include "platform/system/diagnostics.h"
#include "platform/system/private_temp_dir.h"

namespace lumivane {

namespace {

// Only regular files of a bounded size are opened: devices, FIFOs and
// directories named by a document are refused.
bool IsPlayableFile(const std::filesystem::path& path) {
    std::error_code error;
    if (path.empty() || !std::filesystem::is_regular_file(path, error)) {
        return false;
    }
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    return !error && size <= kMaxMusicFileBytes;
}

bool WriteFile(const std::filesystem::path& path, const ByteVector& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    return !out.fail();
}

// Writes the embedded file of list entry `index` into a folder of its own,
// named by the index, and answers its path. So two entries with the same name
// never replace one another, and a stored name (even one that reads like an
// index) never meets a folder.
std::optional<std::filesystem::path> WriteEmbedded(const DS_AudioFile& file, std::size_t index,
                                                   PrivateTempDir& temp) {
    const std::string stored = ToUtf8(file.file.name);
    const std::optional<std::string> name = EmbeddedFileName(file.file.name);
    if (!name) {
        Diagnose("the music file \"" + stored + "\" has no usable file name; it is left out");
        return std::nullopt;
    }
    const std::filesystem::path& dir = temp.Get();
    if (dir.empty()) {
        return std::nullopt;
    }
    const std::filesystem::path folder = dir / std::to_string(index);
    std::error_code error;
    std::filesystem::create_directory(folder, error);
    const std::filesystem::path path = folder / *name;
    if (error || !WriteFile(path, file.file.data)) {
        Diagnose("the music file \"" + stored + "\" cannot be written to " + path.string() +
                 "; it is left out (is the disk full?)");
        return std::nullopt;
    }
    return path;
}

}  // namespace

std::optional<std::string> EmbeddedFileName(std::u16string_view storedPath) {
    const std::size_t cut = storedPath.find_last_of(u"\\/");
    const std::u16string_view last =
        cut == std::u16string_view::npos ? storedPath : storedPath.substr(cut + 1);
    if (last.empty() || last == u"." || last == u".." ||
        last.find(u'\0') != std::u16string_view::npos) {
        return std::nullopt;
    }
    return ToUtf8(last);
}

std::vector<std::filesystem::path> PrepareMusicFiles(const std::vector<DS_AudioFile>& files,
                                                     PrivateTempDir& temp) {
    std::vector<std::filesystem::path> paths;
    for (std::size_t i = 0; i < files.size(); ++i) {
        const DS_AudioFile& file = files[i];
        const std::filesystem::path stored = ToUtf8(file.file.name);
        if (IsPlayableFile(stored)) {
            paths.push_back(stored);
        } else if (!file.file.data.empty()) {
            if (auto written = WriteEmbedded(file, i, temp)) {
                paths.push_back(std::move(*written));
            }
        } else {
            Diagnose("the music file \"" + stored.string() +
                     "\" is neither a readable file of at most 256 MiB nor in the scene "
                     "document; it is left out");
        }
    }
    return paths;
}

}  // namespace lumivane
