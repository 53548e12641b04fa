/*
 * Keeps a modification time and size, or "absent", for each watched path. Watch resets the set of
 * paths while keeping the stamps already known; Changed compares each path with what it last saw
 * and updates it.
 */
#include "watched_files.h"

#include <system_error>

namespace lumivane::tools {

namespace fs = std::filesystem;

std::optional<WatchedFiles::Stamp> WatchedFiles::Look(const fs::path& file) {
    std::error_code error;
    Stamp stamp;
    stamp.modified = fs::last_write_time(file, error);
    if (error) {
        // A missing file gives no stamp, so a file appearing or going away also differs.
        return std::nullopt;
    }
    stamp.size = fs::file_size(file, error);
    if (error) {
        stamp.size = 0;  // not a regular file: its time alone tells
    }
    return stamp;
}

void WatchedFiles::Watch(const std::vector<fs::path>& files) {
    std::map<fs::path, std::optional<Stamp>> seen;
    for (const fs::path& file : files) {
        const auto known = seen_.find(file);
        // Duplicate paths collapse into one entry, and paths left out of `files` are dropped.
        seen.emplace(file, known != seen_.end() ? known->second : Look(file));
    }
    seen_ = std::move(seen);
}

bool WatchedFiles::Changed() {
    bool changed = false;
    for (auto& [file, stamp] : seen_) {
        // Looks at every file without stopping at the first change, so all stamps are up to date
        // afterwards.
        std::optional<Stamp> now = Look(file);
        if (now != stamp) {
            stamp = now;
            changed = true;
        }
    }
    return changed;
}

}  // namespace lumivane::tools
