#pragma once
// Pictures made in code for the benchmarks' scenes, embedded as PNG bytes.

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/gfx/image.h"
#include "scene/scene_document.h"

namespace lumivane::bench {

inline ByteVector PngBytes(const gfx::Image& image) {
    const std::filesystem::path path = std::filesystem::temp_directory_path() /
                                       ("lumivane-bench-" + std::to_string(getpid()) + ".png");
    ByteVector bytes;
    if (gfx::writePng(image, path.string())) {
        bytes.resize(std::filesystem::file_size(path));
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
    std::filesystem::remove(path);
    return bytes;
}

// Embeds the picture under a link of its own name.
inline FileLinkKey AddPicture(SceneDocument& document, const std::u16string& name,
                              const gfx::Image& image) {
    const FileLinkKey key{name, 1};
    ResourceEntry entry;
    entry.name = name;
    entry.data = PngBytes(image);
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    document.resources.images.push_back(LinkedFiles{key, {entry}});
    return key;
}

}  // namespace lumivane::bench
