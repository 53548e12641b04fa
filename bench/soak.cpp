// Long play in one process, to see that memory stays flat: a scene (the
// built-in one unless a document is given) plays on the headless OpenGL device
// as the player plays it (first slide first, the others between frames), with
// every slide shown for a few seconds and the device reset every few seconds
// (every other reset at half the size, as a window that changes size). Once a
// minute, and at the start and the end, it prints the resident memory, the C
// heap in use and operator new calls per frame. The first minute fills the
// caches; what grows after it is a leak.
//
// usage: soak [--minutes N] [--slide-seconds S] [--reset-seconds R] [--size WxH]
//             [--week] [DOCUMENT]
// --week starts the scene clock a week in, as on a desktop that never restarts.

#include <malloc.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/scene_host.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

// Defaults when a flag is absent: an hour of play, three seconds per slide, a reset every five
// seconds at 1920 x 1080, and the built-in scene.
struct Options {
    double minutes = 60;
    std::uint32_t slideSeconds = 3;
    double resetSeconds = 5;
    std::uint32_t width = 1920;
    std::uint32_t height = 1080;
    bool week = false;
    std::string document = LUMIVANE_BUILTIN_SCENE;
};

// Each flag that takes a value matches only when another argument follows it, otherwise it falls
// to the last branch and fails. A bare argument not starting with '-' is the document, and a later
// one replaces an earlier one.
bool Parse(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasValue = i + 1 < argc;
        if (arg == "--minutes" && hasValue) {
            o.minutes = std::atof(argv[++i]);
        } else if (arg == "--slide-seconds" && hasValue) {
            o.slideSeconds = static_cast<std::uint32_t>(std::atoi(argv[++i]));
        } else if (arg == "--reset-seconds" && hasValue) {
            o.resetSeconds = std::atof(argv[++i]);
        } else if (arg == "--size" && hasValue) {
            // For example "1280x720" gives width 1280 and height 720; anything that yields fewer
            // than two numbers fails the parse.
            if (std::sscanf(argv[++i], "%ux%u", &o.width, &o.height) != 2) {
                return false;
            }
        } else if (arg == "--week") {
            o.week = true;
        } else if (!arg.empty() && arg[0] != '-') {
            o.document = arg;
        } else {
            return false;
        }
    }
    // atof and atoi give 0 for text that is not a number, so this check rejects it. Width and
    // height of at least 2 keep the half-size resets at least 1 pixel, e.g. 3 halves to 1.
    return o.minutes > 0 && o.slideSeconds > 0 && o.resetSeconds > 0 && o.width >= 2 &&
           o.height >= 2;
}

// Steady-clock seconds have no fixed epoch, so only differences between these values mean
// anything; the host's clock is fed from them.
double Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

struct Memory {
    double rssMiB = 0;
    double heapMiB = 0;
};

// VmRSS is in kB, so "VmRSS:  204800 kB" gives 200 MiB (atof stops at " kB"). If the file can't be
// read, RSS stays 0. The heap counts glibc's bytes in use, both from the arena (uordblks) and from
// mmap'd blocks (hblkhd).
Memory MemoryNow() {
    Memory m;
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) {
            m.rssMiB = std::atof(line.c_str() + 6) / 1024;
        }
    }
    const struct mallinfo2 heap = mallinfo2();
    m.heapMiB = static_cast<double>(heap.uordblks + heap.hblkhd) / (1024.0 * 1024.0);
    return m;
}

void Report(const char* when, const Memory& m, std::uint64_t frames, double newPerFrame) {
    std::printf("%-14s frames %7llu   RSS %7.1f MiB   heap %7.1f MiB   new per frame %.2f\n", when,
                static_cast<unsigned long long>(frames), m.rssMiB, m.heapMiB, newPerFrame);
    // Flushing shows each report at once when stdout is piped to a file.
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    Options options;
    if (!Parse(argc, argv, options)) {
        std::fputs(
            "usage: soak [--minutes N] [--slide-seconds S] [--reset-seconds R] [--size WxH] "
            "[--week] [DOCUMENT]\n",
            stderr);
        return 2;
    }
    std::ifstream in(options.document, std::ios::binary);
    const std::vector<std::uint8_t> stored{std::istreambuf_iterator<char>(in),
                                           std::istreambuf_iterator<char>()};
    std::vector<std::uint8_t> bytes;
    // Any exception from loading or saving is reported with the document's path and ends the run
    // with status 1.
    try {
        SceneDocument document = LoadSceneDocument(stored).document;
        for (const auto& slide : document.root.slides) {
            slide->showTime.Set(options.slideSeconds, nullptr);
        }
        // Every slide gets the same show time, and the document is saved back to bytes so the host
        // loads the edited version.
        bytes = SaveSceneDocument(document);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "soak: %s: %s\n", options.document.c_str(), failure.what());
        return 1;
    }
    auto context = gfx::createHeadlessContext(options.width, options.height);
    auto device = context ? gfx::createGlDevice(*context) : nullptr;
    if (!device) {
        std::fputs("soak: no headless OpenGL 3.3 context (Mesa's EGL surfaceless platform)\n",
                   stderr);
        return 1;
    }

    // 604 800 seconds: starting the host that far back puts the scene clock a week in, while
    // frames still use the steady clock.
    const double offset = options.week ? 7 * 24 * 3600.0 : 0.0;
    const double start = Now();
    SceneHost host(*device, bytes);
    host.Start(start - offset);
    host.RenderFrame(start);
    // The host starts the other slides one per frame, after rendering, until StartNextSlide
    // returns false.
    bool slidesPending = true;
    Report("start", MemoryNow(), host.frames(), 0);

    const double end = start + options.minutes * 60;
    double nextReset = start + options.resetSeconds;
    double nextReport = start + 60;
    std::uint64_t resets = 0;
    std::uint64_t minuteFrames = host.frames();
    std::uint64_t minuteNew = bench::AllocationCount();
    std::uint64_t warmFrames = 0, warmNew = 0;
    Memory warm;
    int minute = 0;
    // Frames are not paced; the loop renders as fast as it can until the steady clock passes the
    // end.
    for (double now = Now(); now < end; now = Now()) {
        host.RenderFrame(now);
        if (slidesPending) {
            slidesPending = host.StartNextSlide();
        }
        if (now >= nextReset) {
            ++resets;
            // Odd resets restore the full size and even ones halve it: with 1920 x 1080, reset 1
            // gives 1920 x 1080 and reset 2 gives 960 x 540.
            const bool half = resets % 2 == 0;
            host.Resize(half ? options.width / 2 : options.width,
                        half ? options.height / 2 : options.height);
            // The next reset is scheduled from now, so a slow frame does not cause a burst of
            // catch-up resets.
            nextReset = now + options.resetSeconds;
        }
        if (now >= nextReport) {
            ++minute;
            const std::uint64_t frames = host.frames() - minuteFrames;
            // For example 3600 operator new calls over 1800 frames gives 2.00; a minute with no
            // frames gives 0.
            const double perFrame = frames != 0 ? static_cast<double>(bench::AllocationCount() -
                                                                       minuteNew) /
                                                      static_cast<double>(frames)
                                                : 0;
            const Memory m = MemoryNow();
            const std::string when = "minute " + std::to_string(minute);
            Report(when.c_str(), m, host.frames(), perFrame);
            // The first minute's numbers become the baseline, because caches fill during that
            // minute.
            if (minute == 1) {
                warm = m;
                warmFrames = host.frames();
                warmNew = bench::AllocationCount();
            }
            minuteFrames = host.frames();
            minuteNew = bench::AllocationCount();
            // Adding 60 keeps reports on whole minutes from the start, even when a frame runs past
            // the mark.
            nextReport += 60;
        }
    }
    const Memory last = MemoryNow();
    Report("end", last, host.frames(), 0);
    const double played = Now() - start;
    std::printf(
        "played %.0f s: %llu frames (%.1f a second), a slide switch every %u s (%llu), %llu "
        "device resets\n",
        played, static_cast<unsigned long long>(host.frames()),
        static_cast<double>(host.frames()) / played, options.slideSeconds,
        static_cast<unsigned long long>(played / options.slideSeconds),
        static_cast<unsigned long long>(resets));
    // The comparison needs the first-minute baseline, so a run shorter than a minute prints no
    // comparison.
    if (minute >= 1) {
        const std::uint64_t frames = host.frames() - warmFrames;
        std::printf(
            "after the first minute: RSS %+.1f MiB, heap %+.1f MiB, %.2f operator new calls per "
            "frame\n",
            last.rssMiB - warm.rssMiB, last.heapMiB - warm.heapMiB,
            frames != 0 ? static_cast<double>(bench::AllocationCount() - warmNew) /
                              static_cast<double>(frames)
                        : 0.0);
    }
    return 0;
}
