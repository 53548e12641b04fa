#pragma once
// The files of the player's user interface, built into the program: the string tables
// and menus (strings/<language>.strings and .menu, language en, de, fr or es), the tray
// icon (icons/lumivane.svg and icons/lumivane-<size>.png for 16, 22, 24, 32 and 48) and
// the settings dialog's picture (dialog/110.png). Generated at build time from
// resources/; read-only, any thread.

#include <cstdint>
#include <optional>
#include <span>
#include <string_view>

namespace lumivane {

struct EmbeddedFile {
    std::string_view name;  // the path under resources/, e.g. "strings/de.menu"
    std::span<const std::uint8_t> bytes;
};

std::span<const EmbeddedFile> UiResourceFiles();

// The file of that name, or nothing.
std::optional<std::span<const std::uint8_t>> FindUiResource(std::string_view name);

}  // namespace lumivane
