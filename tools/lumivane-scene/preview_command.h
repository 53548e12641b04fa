#pragma once
// `lumivane-scene preview SCENE.json`: builds the scene and plays it in an
// ordinary window, and builds and reloads it whenever the JSON or a file it
// names changes, at the same slide and time. A scene that no longer builds
// is reported on standard error while the last good one plays on. Main
// thread only; one preview per process.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace lumivane::tools {

// The command's own usage lines.
extern const char* const kPreviewUsage;

struct PreviewOptions {
    std::filesystem::path scene;
    std::uint32_t width = 960;
    std::uint32_t height = 540;
    std::optional<std::uint32_t> slide;  // 1 the first, as the user counts
    std::optional<double> time;          // seconds since the slide began fading in
};

// Parses the arguments after "preview". False with what is wrong in `error`.
bool ParsePreviewArguments(std::span<const std::string> args, PreviewOptions& out,
                           std::string& error);

// Plays until the window is closed or the process is asked to end. Returns
// the exit status: 0 closed, 2 the scene does not build at the start (or
// has no such slide), 3 no X display or no OpenGL 3.3 on it; messages go to
// `err`, what it does to `out`.
int RunPreview(const PreviewOptions& options, std::FILE* out, std::FILE* err);

}  // namespace lumivane::tools
