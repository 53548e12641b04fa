#pragma once
// The files a scene was built from, looked at now and then to see whether
// any changed: its modification time or size differs, or it appeared or went
// away (editors that save by renaming a new file into place included).

#include <cstdint>
#include <filesystem>
#include <map>
#include <optional>
#include <vector>

namespace lumivane::tools {

class WatchedFiles {
  public:
    // Watches `files` from now on. A file already watched keeps what was last
    // seen of it, so a change made while it was being read is still noticed.
    void Watch(const std::vector<std::filesystem::path>& files);
    // True when a watched file differs from what was last seen of it; what is
    // seen now is remembered.
    bool Changed();

  private:
    struct Stamp {
        std::filesystem::file_time_type modified;
        std::uintmax_t size = 0;
        bool operator==(const Stamp&) const = default;
    };
    static std::optional<Stamp> Look(const std::filesystem::path& file);

    std::map<std::filesystem::path, std::optional<Stamp>> seen_;
};

}  // namespace lumivane::tools
