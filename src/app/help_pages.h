#pragma once
// The player's own pages, opened from "Get more wallpapers" and "Open FAQ": HTML files shipped
// with it. Main thread; reads only the file system.

#include <filesystem>
#include <string_view>

namespace lumivane {

// The file of page `name` (a bare file name such as "faq.html"; any folder part is dropped):
// in `pages_dir` when that is given, else in the documentation beside this program
// (<prefix>/share/doc/lumivane for <prefix>/bin/lumivane once installed, the build tree's
// share/doc/lumivane for the player it built), else in doc/lumivane of the system's data
// folders ($XDG_DATA_DIRS). The path is returned even when the file is missing.
std::filesystem::path PageFile(std::string_view name, const std::filesystem::path& pages_dir);

}  // namespace lumivane
