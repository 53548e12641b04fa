#pragma once
// A temporary directory of this process that only its user can enter (mode
// 0700), made under $TMPDIR (or /tmp) on first use and removed with all it
// holds when the object goes. Main thread only. When it cannot be made, Get()
// answers an empty path (and says why through Diagnose).

#include <filesystem>
#include <string>

namespace lumivane {

class PrivateTempDir {
  public:
    // The directory's name starts with `prefix`, followed by random letters.
    explicit PrivateTempDir(std::string prefix = "lumivane-");
    ~PrivateTempDir();
    PrivateTempDir(const PrivateTempDir&) = delete;
    PrivateTempDir& operator=(const PrivateTempDir&) = delete;

    // The directory, made now if it does not exist yet; empty on failure.
    const std::filesystem::path& Get();
    // The directory if it has been made, else empty.
    const std::filesystem::path& path() const { return path_; }
    // Removes the directory and its contents now; a later Get() makes a new one.
    void Remove();

  private:
    std::string prefix_;
    std::filesystem::path path_;
};

}  // namespace lumivane
