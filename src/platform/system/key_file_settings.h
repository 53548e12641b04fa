#pragma once
// Integer values in one group of a key file. Every read loads the file as it
// is now; every write loads it again, changes one value and replaces the file
// atomically, keeping all other groups, keys and comments. One thread per
// object; failures are reported (false plus a message), never thrown.

#include <filesystem>
#include <optional>
#include <string>

namespace lumivane {

class KeyFileSettings {
  public:
    KeyFileSettings(std::filesystem::path file, std::string group);

    const std::filesystem::path& file() const { return file_; }
    // Where an unreadable file is kept when a write replaces it.
    std::filesystem::path BrokenFilePath() const;

    // The value, or nothing when the file, the group or the key is missing,
    // the value is not a decimal integer, or the file cannot be read.
    std::optional<int> ReadInt(const std::string& name) const;

    // True when the file exists but cannot be read or parsed. Such a file is
    // left alone by reads; the next write first renames it to BrokenFilePath()
    // (replacing an older one) and then starts a fresh file.
    bool FileIsBroken() const;

    // Stores name=value in the group and writes the file, creating missing
    // folders with mode 0700. On failure returns false, sets *error to a
    // message for the user, and leaves the file as it was.
    bool WriteInt(const std::string& name, int value, std::string* error = nullptr);

  private:
    std::filesystem::path file_;
    std::string group_;
    mutable bool broken_reported_ = false;
};

}  // namespace lumivane
