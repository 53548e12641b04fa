#pragma once
// A scene document carried at the end of the player's own executable, so
// that one file can be a player for one scene. The document's bytes are
// followed by a trailer: the magic "LVSCENE1" and the byte count as a
// little-endian 64-bit number. Reading never throws: a file without a
// trailer, or one whose trailer does not fit, carries nothing.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// The document appended to `executable`, if any.
std::optional<std::vector<std::uint8_t>> ReadAppendedScene(const std::filesystem::path& executable);

// Writes `player` (without a document it may already carry) followed by
// `document` and the trailer to `output` (mode 0755), through a new file of
// an unguessable name in the same folder that is then renamed over `output`;
// a link at `output` is replaced, not followed. False with the reason in
// *error when a file cannot be read or written; nothing is left behind then.
bool WritePlayerWithScene(const std::filesystem::path& player,
                          const std::vector<std::uint8_t>& document,
                          const std::filesystem::path& output, std::string* error);

}  // namespace lumivane
