/*
 * Runs the preview command: it builds the scene JSON into a document, opens an X11 window with an
 * OpenGL device and plays the scene in a frame loop. Preview owns the window, context, device and
 * the single ScenePlayback. Play replaces the playback and moves clockStart_ so that the scene
 * time continues at the chosen moment; Reload rebuilds and calls Play at the moment reached so
 * far. Each frame handles window events, looks at the watched files at most every kLookInterval
 * seconds, tries to recover a device that is not Ok, then moves and renders. Run builds and checks
 * the scene before opening any window, and creates the device before the first Play.
 */
#include "preview_command.h"

#include <memory>
#include <utility>
#include <vector>

#include "app/scene_playback.h"
#include "command_arguments.h"
#include "document/format_error.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/system/frame_loop.h"
#include "platform/system/termination_signals.h"
#include "platform/x11/connection_loss.h"
#include "platform/x11/preview_window.h"
#include "scene/scene_document.h"
#include "scene_json.h"
#include "slide_moment.h"
#include "watched_files.h"

namespace lumivane::tools {

// Shown by the main usage text and after bad preview arguments.
const char* const kPreviewUsage =
    "  preview SCENE.json [--size WxH] [--slide N] [--time T]\n"
    "                             play the scene in a window (WxH, default 960x540), from\n"
    "                             slide N (1 the first) at T seconds after it began fading\n"
    "                             in (default: once it has faded in); when the JSON or a\n"
    "                             file it names changes, build it again and reload it at\n"
    "                             the same moment; a scene that no longer builds is\n"
    "                             reported and the last good one plays on; Escape, Q or\n"
    "                             closing the window ends it\n";

namespace {

namespace fs = std::filesystem;

// Upper bound for each side passed to ParseSize for --size.
constexpr std::uint32_t kMaxWindowSide = 16384;
// The player's default frame interval and picture position (fill).
constexpr int kFrameIntervalMs = 30;
constexpr std::int32_t kPicturePosition = 2;
// How often the scene's files are looked at.
constexpr double kLookInterval = 0.25;

// These match main's statuses for bad input and no OpenGL, because RunPreview's result becomes the
// exit status.
constexpr int kBadInput = 2;
constexpr int kNoDisplay = 3;

// A scene built and read back, ready to play; empty with the reason in `error`.
std::optional<LoadedSceneDocument> BuildScene(const fs::path& json, std::vector<fs::path>& files,
                                              std::string& error) {
    const std::optional<std::vector<std::uint8_t>> bytes = BuildSceneFile(json, &files, error);
    if (!bytes) {
        return std::nullopt;
    }
    try {
        return LoadSceneDocument(*bytes);
    } catch (const FormatError& format) {
        error = json.string() + ": " + format.detail();
        return std::nullopt;
    }
}

// "1 slide", but "0 slides" and "3 slides".
std::string SlideCount(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " slide" : " slides");
}

class Preview {
  public:
    // Options are held by reference; RunPreview keeps the Preview a temporary inside the call, so
    // they outlive it.
    Preview(const PreviewOptions& options, std::FILE* out, std::FILE* err)
        : options_(options), out_(out), err_(err) {}

    int Run() {
        std::vector<fs::path> files;
        std::string error;
        std::optional<LoadedSceneDocument> loaded = BuildScene(options_.scene, files, error);
        if (!loaded) {
            std::fprintf(err_, "lumivane-scene: %s\n", error.c_str());
            return kBadInput;
        }
        const std::size_t slides = loaded->document.root.slides.size();
        // --slide is 1-based and the parser never gives 0, so only a number above the count is
        // refused: with 3 slides, --slide 4 fails with status 2.
        if (options_.slide && *options_.slide > slides) {
            std::fprintf(err_, "lumivane-scene: preview: --slide %u: %s has %s\n", *options_.slide,
                         options_.scene.string().c_str(), SlideCount(slides).c_str());
            return kBadInput;
        }
        // The first build's file list becomes the watched set; each Reload replaces it.
        watched_.Watch(files);

        window_ =
            x11::PreviewWindow::Create(options_.scene.filename().string() + " - Lumivane preview",
                                       options_.width, options_.height, &error);
        if (!window_) {
            std::fprintf(err_, "lumivane-scene: preview: %s\n", error.c_str());
            return kNoDisplay;
        }
        context_ = gfx::createX11WindowContext(window_->xlibDisplay(), window_->xid());
        // A missing context leaves the device null, so both failures end in the same message and
        // status 3.
        device_ = context_ ? gfx::createGlDevice(*context_) : nullptr;
        if (!device_) {
            std::fprintf(err_,
                         "lumivane-scene: preview: no OpenGL 3.3 on this display (Mesa's "
                         "libgl1-mesa-dri and libegl-mesa0 provide it)\n");
            return kNoDisplay;
        }
        // Sized to the window as created, which the size that Create is asked for may not match.
        device_->reset(window_->width(), window_->height());
        x11::ExitWhenTheDisplayIsLost({});  // a lost display ends the preview with a message

        SlideMoment start;
        // Converted to the 0-based index that SlideMoment takes.
        start.slide = options_.slide ? *options_.slide - 1 : 0;
        start.elapsed = options_.time;
        Play(std::move(*loaded), start, FrameLoop::Now());
        std::fprintf(out_, "playing %s: %s; edits to it or its files reload it\n",
                     options_.scene.string().c_str(), SlideCount(slides).c_str());
        std::fflush(out_);

        // The loop lives on this stack frame; loop_ points to it only while it runs, so
        // HandleWindowEvents can quit it, and is cleared before returning.
        FrameLoop loop([this] { Frame(); });
        loop_ = &loop;
        // Termination signals quit the loop only while this object is in scope.
        const TerminationSignals signals([&loop](int) { loop.Quit(); });
        loop.WatchInput(window_->connectionFd(), [this] { HandleWindowEvents(); });
        loop.Arm(kFrameIntervalMs);
        loop.Run();
        loop_ = nullptr;
        // The playback is released here, while the device, context and window it draws with still
        // exist.
        playback_.reset();
        return 0;
    }

  private:
    // Plays `loaded` from `moment`, the scene clock set so that `now` is that moment.
    void Play(LoadedSceneDocument loaded, const SlideMoment& moment, double now) {
        playback_.reset();  // one playback at a time: it installs the scene services
        playback_ = std::make_unique<ScenePlayback>(*device_, std::move(loaded.document));
        playback_->SetPicturePosition(kPicturePosition);
        // Makes now - clockStart_, the time Frame passes to FrameMove, equal the time MoveToMoment
        // returns for `moment`.
        clockStart_ = now - MoveToMoment(*playback_, moment);
    }

    void Reload(double now) {
        std::vector<fs::path> files;
        std::string error;
        std::optional<LoadedSceneDocument> loaded = BuildScene(options_.scene, files, error);
        // The watched set is updated even when the build fails, so editing any file it named
        // triggers another attempt.
        watched_.Watch(files);
        if (!loaded) {
            std::fprintf(err_, "lumivane-scene: %s\n  (the last good scene plays on)\n",
                         error.c_str());
            std::fflush(err_);
            return;
        }
        const std::size_t slides = loaded->document.root.slides.size();
        // The moment is taken from the old playback before Play replaces it, so the new scene
        // resumes where the old one was.
        Play(std::move(*loaded), MomentAt(playback_->root(), now - clockStart_), now);
        std::fprintf(out_, "reloaded %s: %s\n", options_.scene.string().c_str(),
                     SlideCount(slides).c_str());
        std::fflush(out_);
    }

    // Window events first: the OpenGL context shares the X connection and may
    // have queued some that the descriptor watch never sees.
    void HandleWindowEvents() {
        const x11::PreviewEvents events = window_->ProcessEvents();
        // Quits only while a loop is running.
        if (events.closed && loop_ != nullptr) {
            loop_->Quit();
        }
        if (events.resized) {
            // The playback resets the device to the new window size.
            playback_->ResetDevice(window_->width(), window_->height());
        }
    }

    void Frame() {
        HandleWindowEvents();
        const double now = FrameLoop::Now();
        // nextLook_ starts at 0, so the first frame already looks at the files.
        if (now >= nextLook_) {
            nextLook_ = now + kLookInterval;
            if (watched_.Changed()) {
                Reload(now);
            }
        }
        // While the device is not Ok, each frame tries ResetDevice(0, 0) and skips drawing until
        // it succeeds.
        if (device_->status() != gfx::DeviceStatus::Ok && !playback_->ResetDevice(0, 0)) {
            return;
        }
        playback_->FrameMove(now - clockStart_);
        // Presents only when FrameRender reports a frame.
        if (playback_->FrameRender()) {
            device_->present();
        }
    }

    const PreviewOptions& options_;
    std::FILE* out_;
    std::FILE* err_;
    WatchedFiles watched_;
    std::unique_ptr<x11::PreviewWindow> window_;
    std::unique_ptr<gfx::GlContext> context_;
    std::unique_ptr<gfx::Device> device_;
    std::unique_ptr<ScenePlayback> playback_;
    FrameLoop* loop_ = nullptr;
    double clockStart_ = 0;
    double nextLook_ = 0;
};

}  // namespace

bool ParsePreviewArguments(std::span<const std::string> args, PreviewOptions& out,
                           std::string& error) {
    // Starts from the defaults, so anything left over in `out` from earlier use is dropped.
    out = PreviewOptions{};
    bool haveScene = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // A lone "-" counts as a scene name rather than an option.
        if (!arg.starts_with("-") || arg == "-") {
            if (haveScene) {
                error = "one scene only; " + Quoted(arg) + " is a second one";
                return false;
            }
            out.scene = arg;
            haveScene = true;
            continue;
        }
        if (arg != "--size" && arg != "--slide" && arg != "--time") {
            error = "unknown option " + Quoted(arg);
            return false;
        }
        if (i + 1 >= args.size()) {
            error = arg + " needs a value";
            return false;
        }
        // The pre-increment consumes the value so that the loop continues after it.
        const std::string& value = args[++i];
        if (arg == "--size") {
            if (!ParseSize(value, kMaxWindowSide, out.width, out.height, error)) {
                return false;
            }
        } else if (arg == "--slide") {
            std::uint32_t slide = 0;
            // Only 1 and up is accepted; Run later checks the upper end against the scene's slide
            // count.
            if (!ParseWhole(value, 1, UINT32_MAX, slide)) {
                error = "--slide wants a slide number, 1 for the first, not " + Quoted(value);
                return false;
            }
            out.slide = slide;
        } else {
            double seconds = 0;
            if (!ParseSeconds(value, seconds)) {
                error = "--time wants seconds, a number of 0 or more, not " + Quoted(value);
                return false;
            }
            out.time = seconds;
        }
    }
    if (!haveScene) {
        error = "missing SCENE.json";
        return false;
    }
    return true;
}

int RunPreview(const PreviewOptions& options, std::FILE* out, std::FILE* err) {
    return Preview(options, out, err).Run();
}

}  // namespace lumivane::tools
