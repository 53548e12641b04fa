/*
 * Turns the render command's arguments into RenderOptions, then plays a loaded scene document
 * frame by frame on a headless OpenGL device and writes each frame as a numbered PNG.
 * ParseRenderArguments fills the options that RenderDocument consumes. RenderDocument checks that
 * the output directory and the contact-sheet location can be written before it creates the context
 * and device, so a bad path fails before any OpenGL work. Each frame moves the playback to start +
 * i*step, renders it, reads the back buffer and writes it, feeding a progress line and an optional
 * contact sheet. The contact sheet is encoded only after the playback's scope has closed.
 */
#include "render_command.h"

#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>
#include <utility>

#include "app/scene_playback.h"
#include "command_arguments.h"
#include "contact_sheet.h"
#include "frame_png.h"
#include "progress_line.h"
#include "platform/gfx/device.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace lumivane::tools {

// Printed in the tool's help. The promise of identical bytes for identical input rests on the
// fixed time step below; the contact-sheet frame cap is enforced through
// ContactSheetLayout::kMaxFrames.
const char* const kRenderUsage =
    "  render DOC --size WxH --frames N --step S [--start T] [--picpos 0|1|2] --out DIR\n"
    "         [--contact-sheet FILE]\n"
    "                             play the document on a headless OpenGL 3.3 device (EGL)\n"
    "                             and write frame i, at T + i*S seconds of the scene clock\n"
    "                             (T default 0; the show starts at frame 0), as\n"
    "                             DIR/frame-0000.png, frame-0001.png, ... (DIR is created);\n"
    "                             picture position 0 stretch, 1 fit (default), 2 fill;\n"
    "                             --contact-sheet also writes every frame as a thumbnail in\n"
    "                             one PNG (at most 1024 frames); same input, same bytes;\n"
    "                             speed-driven motion advances at most 0.2 s per frame,\n"
    "                             as in the player; on a terminal, a run longer than a\n"
    "                             second says how far it is\n";

namespace {

namespace fs = std::filesystem;

// A directory files can be created in.
bool WritableDirectory(const fs::path& dir) {
    // Passing an error_code makes is_directory return false for a missing or unreadable path
    // instead of throwing.
    std::error_code error;
    // W_OK is needed to create entries and X_OK to reach them through the directory; access checks
    // both for the real user and group.
    return fs::is_directory(dir, error) && ::access(dir.c_str(), W_OK | X_OK) == 0;
}

// Gives the C library's text for errno, or nothing when errno is 0. Callers clear errno just
// before the failing call so that a stale value is not reported.
std::string Reason() {
    return errno != 0 ? std::string(": ") + std::strerror(errno) : std::string();
}

}  // namespace

// Resets out to its defaults, then reads the arguments left to right. Each option may appear once.
// The required ones are checked together after the loop, so one message lists every gap, e.g.
// "missing --size, --out".
bool ParseRenderArguments(std::span<const std::string> args, RenderOptions& out,
                          std::string& error) {
    out = RenderOptions{};
    bool haveDocument = false, haveSize = false, haveFrames = false, haveStep = false;
    bool haveStart = false, havePicpos = false, haveOut = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        std::string_view arg = args[i];
        // A lone "-" is taken as a document name, not as an option.
        if (!arg.starts_with("-") || arg == "-") {
            if (haveDocument) {
                error = "one document only; " + Quoted(arg) + " is a second one";
                return false;
            }
            out.document = args[i];
            haveDocument = true;
            continue;
        }
        // --name VALUE or --name=VALUE.
        std::string_view name = arg;
        std::string_view value;
        bool hasValue = false;
        // Only the first '=' splits, so --out=a=b names the directory "a=b".
        if (const auto equals = arg.find('='); equals != std::string_view::npos) {
            name = arg.substr(0, equals);
            value = arg.substr(equals + 1);
            hasValue = true;
        }
        // Options with a have-flag point seen at it. --contact-sheet has no flag; a repeat is
        // detected by whether out.contactSheet is already set.
        bool* seen = nullptr;
        if (name == "--size") {
            seen = &haveSize;
        } else if (name == "--frames") {
            seen = &haveFrames;
        } else if (name == "--step") {
            seen = &haveStep;
        } else if (name == "--start") {
            seen = &haveStart;
        } else if (name == "--picpos") {
            seen = &havePicpos;
        } else if (name == "--out") {
            seen = &haveOut;
        } else if (name != "--contact-sheet") {
            error = "unknown option " + Quoted(name);
            return false;
        }
        // Without '=', the next argument is taken whatever it looks like, so "--out --size" makes
        // "--size" the directory.
        if (!hasValue) {
            if (i + 1 >= args.size()) {
                error = std::string(name) + " needs a value";
                return false;
            }
            value = args[++i];
        }
        // exchange sets the flag and returns its old value, so the first sighting yields false and
        // any repeat yields true.
        const bool again =
            seen != nullptr ? std::exchange(*seen, true) : out.contactSheet.has_value();
        if (again) {
            error = std::string(name) + " is given twice";
            return false;
        }
        if (name == "--size") {
            if (!ParseSize(value, kMaxRenderSide, out.width, out.height, error)) {
                return false;
            }
        } else if (name == "--frames") {
            if (!ParseWhole(value, 1, kMaxRenderFrames, out.frames)) {
                error = "--frames wants a whole number from 1 to " +
                        std::to_string(kMaxRenderFrames) + ", not " + Quoted(value);
                return false;
            }
        } else if (name == "--step" || name == "--start") {
            // One parser fills either step or start, chosen by the option name.
            if (!ParseSeconds(value, name == "--step" ? out.step : out.start)) {
                error = std::string(name) + " wants seconds, a number of 0 or more, not " +
                        Quoted(value);
                return false;
            }
        } else if (name == "--picpos") {
            std::uint32_t mode = 0;
            if (!ParseWhole(value, 0, 2, mode)) {
                error = "--picpos wants 0 (stretch), 1 (fit) or 2 (fill), not " + Quoted(value);
                return false;
            }
            out.picturePosition = static_cast<std::int32_t>(mode);
        } else if (value.empty()) {
            error = std::string(name) + " needs a value";
            return false;
        } else if (name == "--out") {
            out.outDir = std::string(value);
        } else {
            out.contactSheet = fs::path(std::string(value));
        }
    }
    std::string missing;
    // Kept in usage order so the missing list reads the same way. --start, --picpos and
    // --contact-sheet have defaults and are not required.
    const std::pair<bool, const char*> required[] = {{haveDocument, "DOC"},
                                                     {haveSize, "--size"},
                                                     {haveFrames, "--frames"},
                                                     {haveStep, "--step"},
                                                     {haveOut, "--out"}};
    for (const auto& [have, what] : required) {
        if (!have) {
            missing += (missing.empty() ? "" : ", ") + std::string(what);
        }
    }
    if (!missing.empty()) {
        error = "missing " + missing;
        return false;
    }
    // Checked after the loop because --frames and --contact-sheet may come in either order.
    if (out.contactSheet && out.frames > ContactSheetLayout::kMaxFrames) {
        error = "--contact-sheet takes at most " + std::to_string(ContactSheetLayout::kMaxFrames) +
                " frames, not " + std::to_string(out.frames);
        return false;
    }
    return true;
}

// The document is loaded first, so a damaged one stops the render before any directory is created.
// On failure the function returns at once, and framesWritten counts the PNGs already on disk.
RenderResult RenderDocument(std::span<const std::uint8_t> bytes, const RenderOptions& options) {
    LoadedSceneDocument loaded = LoadSceneDocument(bytes);

    std::error_code error;
    // create_directories succeeds quietly when the directory exists. The writability check then
    // catches an existing non-directory or a directory without write permission.
    fs::create_directories(options.outDir, error);
    if (error || !WritableDirectory(options.outDir)) {
        return {RenderStatus::CannotWrite,
                "cannot write frames into " + options.outDir.string() +
                    (error ? ": " + error.message() : ": not a writable directory")};
    }
    if (options.contactSheet) {
        fs::path dir = options.contactSheet->parent_path();
        // A bare file name has an empty parent path, so the current directory is checked instead.
        if (dir.empty()) {
            dir = ".";
        }
        // is_directory is called again inside the message to tell which of the two tests failed.
        if (fs::is_directory(*options.contactSheet, error) || !WritableDirectory(dir)) {
            return {RenderStatus::CannotWrite,
                    "cannot write the contact sheet " + options.contactSheet->string() +
                        (fs::is_directory(*options.contactSheet, error)
                             ? ": it is a directory"
                             : ": " + dir.string() + " is not a writable directory")};
        }
    }

    // The device is made from this context and is declared after it, so it is destroyed first on
    // every return.
    const std::unique_ptr<gfx::GlContext> context =
        gfx::createHeadlessContext(options.width, options.height);
    if (!context) {
        return {RenderStatus::NoOpenGl,
                "no OpenGL: cannot create a headless OpenGL 3.3 core context through EGL "
                "(Mesa's surfaceless platform; Debian packages libegl-mesa0 and libgl1-mesa-dri)"};
    }
    const std::unique_ptr<gfx::Device> device = gfx::createGlDevice(*context);
    if (!device) {
        return {RenderStatus::NoOpenGl,
                "no OpenGL: the OpenGL context lacks what the device needs"};
    }

    RenderResult result;
    std::optional<ContactSheet> sheet;
    if (options.contactSheet) {
        sheet.emplace(options.width, options.height, options.frames);
    }
    {
        ScenePlayback playback(*device, std::move(loaded.document));
        playback.SetPicturePosition(options.picturePosition);

        // OUT/frame-NNNN.png, the number rewritten in place for each frame.
        std::optional<ProgressLine> progress;
        if (options.progress != nullptr) {
            progress.emplace(options.progress, options.frames);
        }
        // The path is built once up to "frame-", and only the number is replaced each frame.
        // "%04u" pads to four digits (frame 7 gives frame-0007.png) and widens past 9999, e.g.
        // frame-12345.png; 16 bytes hold any 32-bit index plus ".png".
        std::string path = (options.outDir / "frame-").string();
        const std::size_t prefix = path.size();
        path.reserve(prefix + 16);
        char number[16];
        for (std::uint32_t i = 0; i < options.frames; ++i) {
            // Time comes from the index rather than a running sum, so rounding does not
            // accumulate. With start 2 and step 0.04, frame 25 is at 2 + 25*0.04 = 3 seconds.
            playback.FrameMove(options.start + static_cast<double>(i) * options.step);
            // A failed render gets one device reset and one retry; the render is abandoned at this
            // frame only if both fail.
            if (!playback.FrameRender() &&
                !(playback.ResetDevice(0, 0) && playback.FrameRender())) {
                result.status = RenderStatus::Failed;
                result.message = "the OpenGL device was lost at frame " + std::to_string(i);
                return result;
            }
            const gfx::Image frame = device->readBack(device->backBuffer());
            // A read-back whose size differs from the requested frame size is treated as a
            // failure.
            if (frame.width != options.width || frame.height != options.height) {
                result.status = RenderStatus::Failed;
                result.message = "cannot read frame " + std::to_string(i) + " back from the device";
                return result;
            }
            std::snprintf(number, sizeof number, "%04u.png", i);
            path.resize(prefix);
            path.append(number);
            // Cleared so that Reason reports only what this write set.
            errno = 0;
            if (!WriteFramePng(frame, path)) {
                result.status = RenderStatus::CannotWrite;
                result.message = "cannot write " + path + Reason();
                return result;
            }
            // Counted before the update, so the progress line receives 1 after the first frame.
            // ProgressLine shows nothing for the final count, and its destructor at the end of the
            // block clears the line.
            ++result.framesWritten;
            if (progress) {
                progress->Update(result.framesWritten);
            }
            if (sheet) {
                sheet->Add(i, frame);
            }
        }
    }
    // A failed sheet write leaves framesWritten at the full count, because every frame PNG was
    // already written.
    if (sheet) {
        errno = 0;
        if (!WriteFramePng(sheet->image(), options.contactSheet->string())) {
            result.status = RenderStatus::CannotWrite;
            result.message =
                "cannot write the contact sheet " + options.contactSheet->string() + Reason();
        }
    }
    return result;
}

}  // namespace lumivane::tools
