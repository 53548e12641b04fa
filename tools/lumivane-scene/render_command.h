#pragma once
// `lumivane-scene render`: plays a scene document on a headless OpenGL
// device with a fixed time step and writes every frame as a PNG, optionally
// with a contact sheet of them all. The same document and options give the
// same files byte for byte. Main thread only; one render per process at a
// time (the playback installs process-wide scene services).

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <span>
#include <string>

namespace lumivane::tools {

// The command's own usage lines.
extern const char* const kRenderUsage;

struct RenderOptions {
    std::filesystem::path document;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t frames = 0;
    double step = 0;                   // seconds between frames
    double start = 0;                  // scene time of frame 0
    std::int32_t picturePosition = 1;  // 0 stretch, 1 fit, 2 fill
    std::filesystem::path outDir;
    std::optional<std::filesystem::path> contactSheet;
    std::FILE* progress = nullptr;  // a terminal to show how far a long render is on
};

// Largest frame side and frame count taken.
inline constexpr std::uint32_t kMaxRenderSide = 16384;
inline constexpr std::uint32_t kMaxRenderFrames = 1000000;

// Parses the arguments after "render". False with what is wrong in `error`.
bool ParseRenderArguments(std::span<const std::string> args, RenderOptions& out,
                          std::string& error);

enum class RenderStatus {
    Done,
    NoOpenGl,     // no headless OpenGL 3.3 context or device
    CannotWrite,  // the output directory or a file in it
    Failed,       // the device failed while rendering
};

struct RenderResult {
    RenderStatus status = RenderStatus::Done;
    std::string message;  // what went wrong, for the user
    std::uint32_t framesWritten = 0;
};

// Loads the document (FormatError escapes when it is damaged, before
// anything is written), creates the output directory and the device, and
// writes OUT/frame-0000.png ... and the contact sheet.
RenderResult RenderDocument(std::span<const std::uint8_t> document, const RenderOptions& options);

}  // namespace lumivane::tools
