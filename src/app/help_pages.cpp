/*
 * Resolves a help page name to a file. An explicit pages folder wins. Otherwise each share folder
 * is tried in order, the ones beside the executable first, then XDG_DATA_DIRS, and the first
 * existing doc/lumivane/<name> is returned. If none exists, the first candidate is returned.
 */
#include "app/help_pages.h"

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/autostart.h"

namespace lumivane {

namespace {

// The share folders to look in, in order: beside this program (installed:
// <prefix>/bin/lumivane; built: <build>/src/app/lumivane), then the system's data folders
// (a packed player copied anywhere finds the installed pages there).
std::vector<std::filesystem::path> ShareFolders() {
    std::vector<std::filesystem::path> folders;
    if (const std::optional<std::filesystem::path> exe = ExecutablePath()) {
        // The grandparent of the executable: /usr/bin/lumivane gives /usr. A built player at
        // <build>/src/app/lumivane gives <build>/src, so the second push reaches <build>/share.
        const std::filesystem::path prefix = exe->parent_path().parent_path();
        folders.push_back(prefix / "share");
        folders.push_back(prefix.parent_path() / "share");
    }
    const char* listed = std::getenv("XDG_DATA_DIRS");
    const std::string dirs =
        listed != nullptr && *listed != '\0' ? listed : "/usr/local/share:/usr/share";
    // start may equal size so the last segment is read. npos is clamped to size, and empty
    // segments are skipped: "/a::/b" yields /a and /b.
    for (std::size_t start = 0; start <= dirs.size();) {
        const std::size_t end = std::min(dirs.find(':', start), dirs.size());
        if (end > start) {
            folders.emplace_back(dirs.substr(start, end - start));
        }
        start = end + 1;
    }
    return folders;
}

}  // namespace

std::filesystem::path PageFile(std::string_view name, const std::filesystem::path& pages_dir) {
    // Only the file name is kept, so "x/faq.html" becomes "faq.html".
    const std::filesystem::path file = std::filesystem::path(name).filename();
    if (!pages_dir.empty()) {
        return pages_dir / file;
    }
    const std::filesystem::path page = std::filesystem::path("doc") / "lumivane" / file;
    const std::vector<std::filesystem::path> folders = ShareFolders();
    // Errors count as the file not being there.
    std::error_code ignored;
    for (const std::filesystem::path& folder : folders) {
        if (std::filesystem::is_regular_file(folder / page, ignored)) {
            return folder / page;
        }
    }
    // When the list is empty, the bare file name is returned.
    return folders.empty() ? file : folders.front() / page;
}

}  // namespace lumivane
