#pragma once
// `lumivane-scene new PICTURE... -o SCENE.json`: a starter scene with one
// slide per picture (linked by file name, relative to the JSON), fades and
// show times set, and comments saying what can be added where, with examples
// measured on the first picture.

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

namespace lumivane::tools {

// The command's own usage lines.
extern const char* const kNewUsage;

struct StarterOptions {
    std::vector<std::filesystem::path> pictures;
    std::filesystem::path output;
    std::uint32_t showSeconds = 20;
    std::uint32_t fadeSeconds = 2;
    bool force = false;  // replace an existing output file
};

// Parses the arguments after "new". False with what is wrong in `error`.
bool ParseStarterArguments(std::span<const std::string> args, StarterOptions& out,
                           std::string& error);

struct StarterPicture {
    std::string link;  // the picture's path as the JSON names it
    std::string name;  // the slide's name
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

// The scene's text (JSON with comments) for pictures already checked.
std::string StarterSceneText(const std::vector<StarterPicture>& pictures,
                             const StarterOptions& options);

// Checks every picture (it must exist and decode) and writes the scene. False
// with one line for the user in `error`; nothing is written then.
bool WriteStarterScene(const StarterOptions& options, std::string& error);

}  // namespace lumivane::tools
