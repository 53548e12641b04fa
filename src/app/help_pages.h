#pragma once
// The player's own pages, opened from "Get more wallpapers" and "Open FAQ": Markdown files
// shipped with it. Main thread; reads only the file system.

#include <filesystem>
#include <string_view>

namespace lumivane {

// The file of page `name` (a bare file name such as "faq.md"; any folder part is dropped):
// in `pages_dir` when that is given, else in the documentation of an installed player
// (<prefix>/share/doc/lumivane for <prefix>/bin/lumivane), else in the docs/ folder of the
// source tree the player was built from. The path is returned even when the file is missing.
std::filesystem::path PageFile(std::string_view name, const std::filesystem::path& pages_dir);

}  // namespace lumivane
