#pragma once
// The scene document the player plays: a file named on the command line, else a document
// carried at the end of the player's own executable (lumivane-scene pack), else the built-in
// scene (resource 107 of the player's own resources).

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace lumivane {

// The bytes of a scene file, checked: a regular file of at most 256 MiB that can be read and
// holds a scene document that loads (ReadRegularFile's rules). Nothing, with the reason for the user in *why, when it
// cannot be played.
std::optional<std::vector<std::uint8_t>> ReadSceneFile(const std::filesystem::path& file,
                                                       std::string* why);

// The document carried by this executable or built into it; nothing when neither exists.
std::optional<std::vector<std::uint8_t>> OwnSceneDocument();

}  // namespace lumivane
