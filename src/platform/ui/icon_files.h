#pragma once
// The tray icon as files that a tray host in another process can read: a small icon theme
// folder (hicolor/<size>x<size>/apps/<name>.png, hicolor/scalable/apps/<name>.svg and
// <name>.png at the folder's top for hosts that look there). A file is rewritten only when
// its bytes differ, each through a temporary file and a rename, so copies of the player that
// start and stop at the same time never see half a picture. Main thread.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace lumivane::ui {

struct IconImage {
    int size;  // width and height in pixels
    std::span<const std::uint8_t> png;
};

// $XDG_RUNTIME_DIR/lumivane/icons (GLib's fallback when the variable is not set).
std::filesystem::path DefaultIconDir();

// False, with what went wrong, when a folder or file cannot be written.
bool WriteIconFiles(const std::filesystem::path& dir, std::string_view name,
                    std::span<const IconImage> images, std::span<const std::uint8_t> svg,
                    std::string* error);

// The file of the image of that size (as written by WriteIconFiles).
std::filesystem::path IconFile(const std::filesystem::path& dir, std::string_view name, int size);

}  // namespace lumivane::ui
