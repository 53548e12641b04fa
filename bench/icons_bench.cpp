// The desktop icons' cost per frame: the built-in scene at 1920 x 1080 on the headless OpenGL
// device (Mesa's software rasteriser), with 0 or 100 files in a desktop folder of its own.
// The icons' picture is painted and uploaded once; each frame then draws only the painted part
// of each icon's cell, all in one draw call. The CPU column is the whole process (rasteriser threads included),
// main_thread_cpu_us this thread alone, uploads how often the overlay texture was filled.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/scene_playback.h"
#include "desktop/desktop_icon_view.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;
namespace fs = std::filesystem;

constexpr std::uint32_t kWidth = 1920;
constexpr std::uint32_t kHeight = 1080;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_SceneWithDesktopIcons(benchmark::State& state) {
    std::ifstream file(LUMIVANE_BUILTIN_SCENE, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    auto context = gfx::createHeadlessContext(kWidth, kHeight);
    auto device = context ? gfx::createGlDevice(*context) : nullptr;
    if (!device) {
        state.SkipWithError("no headless OpenGL 3.3 device (EGL surfaceless platform)");
        return;
    }
    const fs::path folder = fs::temp_directory_path() / ("lumivane-bench-desktop-" +
                                                         std::to_string(getpid()));
    fs::create_directories(folder);
    const auto icons = static_cast<int>(state.range(0));
    const char* kinds[] = {".txt", ".png", ".pdf", ".odt", ""};
    for (int i = 0; i < icons; ++i) {
        std::ofstream(folder / ("file " + std::to_string(i) + kinds[i % 5])) << "x";
    }
    DS_Desktop desktop(folder.string());
    desktop.SetCanvas(kWidth, kHeight, {0, 0, static_cast<int>(kWidth), static_cast<int>(kHeight)});
    desktop.SetShown(icons > 0);

    ScenePlayback playback(*device, LoadSceneDocument(bytes).document);
    double clock = 0;
    const auto frame = [&] {
        clock += 1.0 / 30;
        playback.FrameMove(clock);
        const OverlayPicture* picture = desktop.shown() ? &desktop.Paint() : nullptr;
        playback.FrameRender(picture, gfx::filter::Point);
        device->present();
    };
    for (int i = 0; i < 30; ++i) {
        frame();
    }
    context->readFrame();  // waits for the warm-up frames
    const std::uint64_t version = desktop.picture().version;
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        frame();
    }
    context->readFrame();
    state.counters["main_thread_cpu_us"] =
        benchmark::Counter((ThreadCpuSeconds() - start) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["repaints"] = static_cast<double>(desktop.picture().version - version);
    state.counters["overlay_areas"] = static_cast<double>(desktop.picture().areas.size());
    fs::remove_all(folder);
}
BENCHMARK(BM_SceneWithDesktopIcons)
    ->Arg(0)
    ->Arg(100)
    ->Iterations(150)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
