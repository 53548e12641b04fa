// Sprite fields.
//
// BM_SpriteFieldOnNullDevice: the scene's own work per frame for one field of
// 1 000, 10 000 and 50 000 sprites on the null device: the constructor's
// clock, every sprite's motion law and the quads written into the vertex
// buffer (the layer's draw is one call and not counted). Fields: sparkles
// (twinkling and respawning), fish (turning at the sides) and a flow (with
// its edges). allocs_per_frame counts operator new per frame; the "changing"
// runs change the count every 30 frames between N and 3/4 N, within what the
// buffers already hold, and must allocate nothing either.
//
// BM_SampleSceneOnGlDevice: a sample scene played on the headless OpenGL
// device (Mesa's software rasteriser) at 1920 x 1080, one frame of 1/60 s per
// iteration: whole-process CPU per frame (rasteriser threads included), and
// main_thread_cpu_us for this thread alone.

#include <benchmark/benchmark.h>

#include <time.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/scene_playback.h"
#include "document/document_resources.h"
#include "document/resource_cache.h"
#include "document/scene_services.h"
#include "objects/flow.h"
#include "objects/sprite_array_obj.h"
#include "objects/sprite_constructors.h"
#include "params/screen_mapping.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr double kFrameSeconds = 1.0 / 60;

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

enum Field { kSparkles, kFish, kFlow };

std::unique_ptr<DS_BaseSpriteProp> MakeField(Field field) {
    std::unique_ptr<DS_BaseSpriteProp> c;
    switch (field) {
        case kSparkles: {
            auto sparkles = std::make_unique<DS_SparkleConstructor>();
            sparkles->twinkleSpeed = 0.8f;
            c = std::move(sparkles);
            break;
        }
        case kFish:
            c = std::make_unique<DS_FishConstructor>();
            break;
        case kFlow: {
            auto flow = std::make_unique<DS_FlowConstructor>();
            flow->flowAngle.Set(280, nullptr);
            flow->flowSpeed = 120;
            flow->wobble.Set(10, nullptr);
            flow->jitterRate.Set(4, nullptr);
            c = std::move(flow);
            break;
        }
    }
    if (!c) {
        std::abort();
    }
    c->spriteSize.Set(24, nullptr);
    c->sizeMin = 0.5f;
    return c;
}

// Arguments: the field, the sprite count, 1 when the count changes.
void BM_SpriteFieldOnNullDevice(benchmark::State& state) {
    const auto field = static_cast<Field>(state.range(0));
    const auto count = static_cast<std::uint32_t>(state.range(1));
    const bool changing = state.range(2) != 0;
    gfx::NullDevice device(1920, 1080);
    ResourceCache cache(device);
    DocumentResources resources(DS_DocResManager{}, device, cache);
    ScopedSceneServices services(SceneServices{&device, &resources});
    const SceneSize savedSize = CurrentSceneSize();
    CurrentSceneSize() = {1920, 1080};

    std::unique_ptr<DS_BaseSpriteProp> constructor = MakeField(field);
    constructor->count.Set(count, nullptr);
    std::unique_ptr<DS_ABObj> object = constructor->CreateObject();
    auto& copy = static_cast<DS_BaseSpriteProp&>(*object->constructor());
    SceneTime clock = 0;
    for (int i = 0; i < 120; ++i) {  // sprites spread out; the buffers were made
        clock += kFrameSeconds;
        object->Update(clock);
    }
    std::uint64_t allocations = 0;
    std::int64_t frame = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        if (changing && ++frame % 30 == 0) {
            copy.count.Set(copy.count.value == count ? count - count / 4 : count, nullptr);
        }
        clock += kFrameSeconds;
        object->Update(clock);
        allocations += bench::AllocationCount() - before;
        benchmark::DoNotOptimize(object.get());
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["ns_per_sprite"] = benchmark::Counter(
        static_cast<double>(count),
        benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    device.clearCalls();
    CurrentSceneSize() = savedSize;
}
BENCHMARK(BM_SpriteFieldOnNullDevice)
    ->ArgNames({"field", "sprites", "changing"})
    ->ArgsProduct({{kSparkles, kFish, kFlow}, {1000, 10000, 50000}, {0}})
    ->Args({kFlow, 50000, 1})
    ->Args({kSparkles, 10000, 1})
    ->Unit(benchmark::kMicrosecond);

std::vector<std::uint8_t> ReadFile(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

const char* const kSampleScenes[] = {"sky", "garden", "weather"};

// Argument: the sample scene (0 sky, 1 garden, 2 weather).
void BM_SampleSceneOnGlDevice(benchmark::State& state) {
    const std::string name = kSampleScenes[state.range(0)];
    const std::vector<std::uint8_t> bytes =
        ReadFile(std::filesystem::path(LUMIVANE_SAMPLE_SCENES_DIR) / (name + ".dds"));
    if (bytes.empty()) {
        state.SkipWithError("the sample scene was not built");
        return;
    }
    auto context = gfx::createHeadlessContext(1920, 1080);
    if (!context) {
        state.SkipWithError("no headless OpenGL 3.3 context (EGL surfaceless platform)");
        return;
    }
    auto device = gfx::createGlDevice(*context);
    if (!device) {
        state.SkipWithError("the OpenGL context lacks what the device needs");
        return;
    }
    ScenePlayback playback(*device, LoadSceneDocument(bytes).document);
    double clock = 0;
    auto next = [&] {
        clock += kFrameSeconds;
        playback.FrameMove(clock);
        playback.FrameRender();
        device->present();
    };
    for (int i = 0; i < 30; ++i) {
        next();
    }
    std::uint64_t allocations = 0;
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        next();
        allocations += bench::AllocationCount() - before;
    }
    state.counters["main_thread_cpu_us"] =
        benchmark::Counter((ThreadCpuSeconds() - start) * 1e6, benchmark::Counter::kAvgIterations);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.SetLabel(name);
}
BENCHMARK(BM_SampleSceneOnGlDevice)
    ->DenseRange(0, 2)
    ->Iterations(240)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
