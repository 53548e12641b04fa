#pragma once
// The user's desktop folder through GIO: its files with what the icon view shows of them
// (label, icon, thumbnail, kept position), changes reported as they happen, and the file
// operations of the desktop (open, rename, trash, new folder, files dropped in, positions).
//
// Contract: main thread; change notices arrive through the thread's default GLib main
// context (the player's loop), a short moment after a burst of changes. Nothing here deletes
// or overwrites a file unless asked by name; every failure comes back as a message for the
// user. Files are keyed by their name in the folder (bytes, not the display name).

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace lumivane::desk {

struct IconPosition {
    int x = 0;
    int y = 0;
    friend bool operator==(const IconPosition&, const IconPosition&) = default;
};

struct DesktopEntry {
    std::string name;         // the file's name in the folder: the key
    std::string uri;          // file:// URI
    std::string displayName;  // valid UTF-8, what the label shows
    std::string icon;         // the serialised GIcon (g_icon_to_string), empty for none
    std::string thumbnail;    // a freedesktop thumbnail's path, when one exists
    bool directory = false;
    std::optional<IconPosition> position;         // ours, in pixels from the icon area's corner
    std::optional<IconPosition> managerPosition;  // a file manager's, when it stored one
};

// Our metadata key, and those file managers write.
inline constexpr char kPositionAttribute[] = "metadata::lumivane-icon-position";

class DesktopFolder {
  public:
    // $XDG_DESKTOP_DIR as GLib reads it (user-dirs.dirs), else ~/Desktop.
    static std::string DefaultPath();

    // Watches `path` (when it exists) and calls `changed` after files appear, vanish or
    // change. Stop watching by destroying the object.
    DesktopFolder(std::string path, std::function<void()> changed);
    ~DesktopFolder();
    DesktopFolder(const DesktopFolder&) = delete;
    DesktopFolder& operator=(const DesktopFolder&) = delete;

    const std::string& path() const { return path_; }
    bool exists() const;
    // The files, folders first, then by display name; hidden and backup files left out.
    // Empty with a message in *error when the folder cannot be read.
    std::vector<DesktopEntry> List(std::string* error) const;

    // Keeps the position in the file's metadata.
    bool SavePosition(const std::string& name, IconPosition position, std::string* error) const;
    // Opens each file with its default application (no shell involved).
    bool Open(const std::vector<std::string>& names, std::string* error) const;
    // A new display name; the file keeps its place in the folder. *newName gets its file name.
    bool Rename(const std::string& name, const std::string& displayName, std::string* newName,
                std::string* error) const;
    bool Trash(const std::vector<std::string>& names, std::string* error) const;
    // "Untitled Folder", "Untitled Folder 2", …; *created gets its name.
    bool NewFolder(const std::string& baseName, std::string* created, std::string* error) const;
    // Copies (or moves) files given by URI into the folder, never over an existing file (a
    // free name "name (2)" is chosen instead); a file that is already in the folder is left
    // where it is. *placed gets the names they got.
    bool Receive(const std::vector<std::string>& uris, bool move, std::vector<std::string>* placed,
                 std::string* error) const;
    // Every one of the files lies outside the folder on its file system, so moving them in
    // is a rename. (A file already in the folder is not moved, so no source may forget it.)
    bool MovableByRename(const std::vector<std::string>& uris) const;
    std::string PathOf(const std::string& name) const;
    std::string UriOf(const std::string& name) const;

  private:
    struct Watch;
    std::string path_;
    std::unique_ptr<Watch> watch_;
};

}  // namespace lumivane::desk
