// The frame pipeline: frame move, render submission and present of a plain
// three-slide scene (one 1920 x 1080 picture per slide, 1 s fade in, 10 s
// shown, 1 s fade out), with the scene clock stepped by 1/60 s per frame so
// that long runs take in fades and slide switches.
//
// On the null device the time is the scene's own CPU work plus the device's
// text recording of every call (most of it), with no rasteriser. On the
// headless OpenGL device (Mesa's software rasteriser) the CPU column is the
// whole process, rasteriser threads included, main_thread_cpu_us this
// thread alone, and each run is one full cycle through the slides.
//
// The effect sprites (BM_EffectSprites*) play the tower sample scene instead.
//
// Counters: allocs_per_frame counts operator new calls per frame in frames
// that stay on one slide (the goal is zero), allocs_per_switch those of a
// frame that changes slides; neither counts the null device's recording of
// its calls.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "recording_allocations.h"
#include "app/scene_playback.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr std::uint32_t kSlides = 3;
constexpr std::uint32_t kPictureWidth = 1920;
constexpr std::uint32_t kPictureHeight = 1080;
constexpr std::uint32_t kFadeIn = 1;
constexpr std::uint32_t kShowTime = 10;
constexpr std::uint32_t kFadeOut = 1;
constexpr double kFrameSeconds = 1.0 / 60;
// Frames in one pass through every slide.
constexpr std::int64_t kCycleFrames = kSlides * (kFadeIn + kShowTime + kFadeOut) * 60;

// PNG bytes of a smooth picture whose colours differ from slide to slide,
// written with the project's PNG writer and read back.
ByteVector PictureBytes(std::uint32_t slide) {
    gfx::Image image;
    image.width = kPictureWidth;
    image.height = kPictureHeight;
    image.pixels.resize(std::size_t{kPictureWidth} * kPictureHeight);
    for (std::uint32_t y = 0; y < kPictureHeight; ++y) {
        for (std::uint32_t x = 0; x < kPictureWidth; ++x) {
            const std::uint32_t r = x * 255 / kPictureWidth;
            const std::uint32_t g = y * 255 / kPictureHeight;
            const std::uint32_t b = slide * 100 % 256;
            image.pixels[std::size_t{y} * kPictureWidth + x] = 0xFF000000u | r << 16 | g << 8 | b;
        }
    }
    const std::filesystem::path path =
        std::filesystem::temp_directory_path() /
        ("lumivane-frame-bench-" + std::to_string(getpid()) + ".png");
    ByteVector bytes;
    if (gfx::writePng(image, path.string())) {
        bytes.resize(std::filesystem::file_size(path));
        std::ifstream file(path, std::ios::binary);
        file.read(reinterpret_cast<char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
        if (!file) {
            bytes.clear();
        }
    }
    std::filesystem::remove(path);
    return bytes;
}

// The saved scene, made once per process.
const std::vector<std::uint8_t>& SceneBytes() {
    static const std::vector<std::uint8_t> bytes = [] {
        SceneDocument doc;
        for (std::uint32_t i = 0; i < kSlides; ++i) {
            const FileLinkKey key{
                u"C:\\Pictures\\slide" + ds_string(1, char16_t(u'1' + i)) + u".png", i + 1};
            auto slide = std::make_shared<DS_SlideContainer>();
            slide->fadeIn.Set(kFadeIn, nullptr);
            slide->showTime.Set(kShowTime, nullptr);
            slide->fadeOut.Set(kFadeOut, nullptr);
            slide->layer = std::make_shared<DS_2D_Light>();
            slide->layer->picture.Set(key, nullptr);
            doc.root.slides.push_back(std::move(slide));

            ResourceEntry entry;
            entry.name = key.path;
            entry.data = PictureBytes(i);
            entry.size = static_cast<std::uint32_t>(entry.data.size());
            LinkedFiles files;
            files.key = key;
            files.entries.push_back(std::move(entry));
            doc.resources.images.push_back(std::move(files));
        }
        return SaveSceneDocument(doc);
    }();
    return bytes;
}

// The scene as the player gets it: loaded from its bytes.
SceneDocument LoadScene() {
    return LoadSceneDocument(SceneBytes()).document;
}

bool HasPictures(ScenePlayback& playback) {
    for (const auto& slide : playback.root().slides) {
        if (!slide->layer->pictureTexture) {
            return false;
        }
    }
    return true;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// Plays the scene a frame at a time on a clock that starts at zero: frame
// move, render and present.
class FrameLoop {
  public:
    FrameLoop(gfx::Device& device, ScenePlayback& playback)
        : device_(device), playback_(playback) {}

    void Next(double step) {
        clock_ += step;
        playback_.FrameMove(clock_);
        playback_.FrameRender();
        device_.present();
    }

    // Two passes through the slides at one frame per second, so that every
    // slide has started and every cache is filled before timing.
    void WarmUp() {
        for (std::uint32_t i = 0; i < 2 * kSlides * (kFadeIn + kShowTime + kFadeOut); ++i) {
            Next(1.0);
        }
    }

    const DS_SlideContainer* shown() const { return playback_.root().currentSlide.get(); }

  private:
    gfx::Device& device_;
    ScenePlayback& playback_;
    double clock_ = 0;
};

// One frame of 1/60 s per iteration, counting allocations. `afterFrame` runs
// after each frame and returns how many of the frame's allocations are the
// benchmark's own, not the frame's.
template <class AfterFrame>
void PlayFrames(benchmark::State& state, FrameLoop& loop, AfterFrame afterFrame) {
    std::uint64_t steadyAllocations = 0, switchAllocations = 0;
    std::int64_t switches = 0;
    for (auto _ : state) {
        const DS_SlideContainer* shown = loop.shown();
        const std::uint64_t before = bench::AllocationCount();
        loop.Next(kFrameSeconds);
        const std::uint64_t excluded = afterFrame();
        const std::uint64_t allocations = bench::AllocationCount() - before - excluded;
        if (loop.shown() != shown) {
            switchAllocations += allocations;
            ++switches;
        } else {
            steadyAllocations += allocations;
        }
    }
    const auto steadyFrames = static_cast<double>(state.iterations() - switches);
    state.counters["allocs_per_frame"] =
        steadyFrames > 0 ? static_cast<double>(steadyAllocations) / steadyFrames : 0;
    state.counters["allocs_per_switch"] =
        switches > 0 ? static_cast<double>(switchAllocations) / static_cast<double>(switches) : 0;
    state.counters["switches"] = static_cast<double>(switches);
}

void BM_FrameOnNullDevice(benchmark::State& state) {
    gfx::NullDevice device(1920, 1080);
    ScenePlayback playback(device, LoadScene());
    if (!HasPictures(playback)) {
        state.SkipWithError("a slide picture did not load");
        return;
    }
    // The recording is emptied every frame, keeping its capacity, so it does
    // not grow over a long run. Its allocations belong to the recording, not
    // to the frame, and are reported on their own.
    std::uint64_t calls = 0, recorded = 0;
    FrameLoop loop(device, playback);
    loop.WarmUp();
    device.clearCalls();
    PlayFrames(state, loop, [&] {
        const std::uint64_t allocations = bench::RecordingAllocations(device);
        calls += device.calls().size();
        recorded += allocations;
        device.clearCalls();
        return allocations;
    });
    state.counters["device_calls_per_frame"] =
        benchmark::Counter(static_cast<double>(calls), benchmark::Counter::kAvgIterations);
    state.counters["recording_allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(recorded), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOnNullDevice)->Unit(benchmark::kMicrosecond);

// Arguments: back-buffer width and height.
void BM_FrameOnGlDevice(benchmark::State& state) {
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    auto context = gfx::createHeadlessContext(width, height);
    if (!context) {
        state.SkipWithError("no headless OpenGL 3.3 context (EGL surfaceless platform)");
        return;
    }
    auto device = gfx::createGlDevice(*context);
    if (!device) {
        state.SkipWithError("the OpenGL context lacks what the device needs");
        return;
    }
    ScenePlayback playback(*device, LoadScene());
    if (!HasPictures(playback)) {
        state.SkipWithError("a slide picture did not load");
        return;
    }
    FrameLoop loop(*device, playback);
    loop.WarmUp();
    const double start = ThreadCpuSeconds();
    PlayFrames(state, loop, [] { return std::uint64_t{0}; });
    // This thread alone: the scene, the device and the driver's submission,
    // without the rasteriser's threads.
    state.counters["main_thread_cpu_us"] =
        benchmark::Counter((ThreadCpuSeconds() - start) * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_FrameOnGlDevice)
    ->Args({1920, 1080})
    ->Args({960, 540})
    ->Iterations(kCycleFrames)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// A scene document read from `path`; false (with the benchmark skipped) when
// it cannot be read.
bool ReadScene(benchmark::State& state, const std::string& path, SceneDocument& document) {
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(file), {}};
    try {
        document = LoadSceneDocument(bytes).document;
    } catch (const std::exception& error) {
        state.SkipWithError(("cannot read " + path + ": " + error.what()).c_str());
        return false;
    }
    return true;
}

// Plays `path` at 30 frames a second from its first frame on the headless
// OpenGL device. Arguments: back-buffer width and height. The CPU column is
// the whole process, the rasteriser's threads included.
void PlaySceneOnGlDevice(benchmark::State& state, const std::string& path) {
    SceneDocument document;
    if (!ReadScene(state, path, document)) {
        return;
    }
    const auto width = static_cast<std::uint32_t>(state.range(0));
    const auto height = static_cast<std::uint32_t>(state.range(1));
    auto context = gfx::createHeadlessContext(width, height);
    auto device = context ? gfx::createGlDevice(*context) : nullptr;
    if (!device) {
        state.SkipWithError("no headless OpenGL 3.3 device (EGL surfaceless platform)");
        return;
    }
    ScenePlayback playback(*device, std::move(document));
    FrameLoop loop(*device, playback);
    for (int i = 0; i < 30; ++i) {
        loop.Next(1.0 / 30);
    }
    context->readFrame();  // waits for the warm-up frames
    const double start = ThreadCpuSeconds();
    PlayFrames(state, loop, [] { return std::uint64_t{0}; });
    context->readFrame();
    state.counters["main_thread_cpu_us"] =
        benchmark::Counter((ThreadCpuSeconds() - start) * 1e6, benchmark::Counter::kAvgIterations);
}

// The built-in scene (flame layer, heat haze, fire, drift and stream
// effects), or the scene document named by LUMIVANE_BENCH_SCENE.
void BM_SceneOnGlDevice(benchmark::State& state) {
    const char* named = std::getenv("LUMIVANE_BENCH_SCENE");
    PlaySceneOnGlDevice(state, named != nullptr ? named : LUMIVANE_BUILTIN_SCENE);
}
BENCHMARK(BM_SceneOnGlDevice)
    ->Args({1920, 1080})
    ->Iterations(150)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

// The tower sample scene: one slide with an explosion, a branching
// lightning, a static text and a discharge. On the null device the time is
// the scene's own work (their cycles, the bolt's quads, the arc's sprites and
// the effects' values) plus the device's recording; on Mesa the whole process.
const std::string kEffectSpritesScene = std::string(LUMIVANE_SAMPLE_SCENES) + "/tower.dds";

void BM_EffectSpritesOnNullDevice(benchmark::State& state) {
    SceneDocument document;
    if (!ReadScene(state, kEffectSpritesScene, document)) {
        return;
    }
    gfx::NullDevice device(1920, 1080);
    ScenePlayback playback(device, std::move(document));
    FrameLoop loop(device, playback);
    for (int i = 0; i < 30; ++i) {
        loop.Next(1.0 / 30);
    }
    device.clearCalls();
    const std::size_t inlineChars = std::string().capacity();
    PlayFrames(state, loop, [&] {
        std::uint64_t allocations = 0;
        for (const std::string& call : device.calls()) {
            allocations += call.size() > inlineChars ? 1 : 0;
        }
        device.clearCalls();
        return allocations;
    });
}
BENCHMARK(BM_EffectSpritesOnNullDevice)->Iterations(1800)->Unit(benchmark::kMicrosecond);

void BM_EffectSpritesOnGlDevice(benchmark::State& state) {
    PlaySceneOnGlDevice(state, kEffectSpritesScene);
}
BENCHMARK(BM_EffectSpritesOnGlDevice)
    ->Args({1920, 1080})
    ->Iterations(150)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
