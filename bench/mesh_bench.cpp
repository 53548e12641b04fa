// 3D objects: the scene's work per frame for 200 butterflies and for 500
// drifting leaves on the null device, against the same slide without them:
// the constructors' clocks, every animation and node update, and the layer's
// drawing calls (state once per mesh batch, one indexed draw per instance and
// cull order). With render 0 only the frame move runs (the objects' own
// work); with render 1 the frame is drawn too, and the null device formats
// each call it records, so those numbers include that (and its allocations).
// draws_per_frame counts indexed draws, allocs_per_frame operator new per
// frame.
//
// The sample scene on the OpenGL device is frame_bench's BM_SceneOnGlDevice
// with LUMIVANE_BENCH_SCENE=build/release/resources/scenes/autumn.dds.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>

#include "allocation_counter.h"
#include "app/scene_playback.h"
#include "meshes/butterfly_constructor.h"
#include "meshes/drifting_array.h"
#include "platform/gfx/null_device.h"
#include "platform/system/resource_module.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr double kFrameSeconds = 1.0 / 60;

enum Objects { kNone, kButterflies, kLeaves };

ResourceEntry SharedEntry(std::uint32_t id) {
    ResourceEntry entry;
    entry.id = id;
    entry.module = std::u16string(kSharedModuleName);
    return entry;
}

SceneDocument Slide(Objects objects, std::uint32_t count) {
    SceneDocument document;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->showTime.Set(1000, nullptr);
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->picture.Set(FileLinkKey{std::u16string(kSharedModuleName), 5}, nullptr);
    if (objects == kButterflies) {
        auto butterflies = std::make_unique<DS_ButterflyConstructor>();
        butterflies->count.Set(count, nullptr);
        butterflies->texture.Set(FileLinkKey{std::u16string(kSharedModuleName), 6}, nullptr);
        slide->objects.push_back(std::move(butterflies));
    } else if (objects == kLeaves) {
        auto leaves = std::make_unique<DS_3D_in_2D_array_Constructor>();
        leaves->count.Set(count, nullptr);
        leaves->mesh = SharedEntry(69);
        leaves->texture = SharedEntry(6);
        leaves->drift.leafSize.Set(40, nullptr);
        leaves->drift.SetFallAngle(280);
        leaves->drift.sway.Set(40, nullptr);
        leaves->drift.swayRate.Set(40, nullptr);
        slide->objects.push_back(std::move(leaves));
    }
    document.root.slides.push_back(std::move(slide));
    return document;
}

// Arguments: the objects, their count, 1 to draw the frame too.
void BM_MeshObjectsOnNullDevice(benchmark::State& state) {
    const auto objects = static_cast<Objects>(state.range(0));
    const auto count = static_cast<std::uint32_t>(state.range(1));
    const bool render = state.range(2) != 0;
    gfx::NullDevice device(1920, 1080);
    ScenePlayback playback(device, Slide(objects, count));
    double clock = 0;
    for (int i = 0; i < 60; ++i) {
        playback.FrameMove(clock += kFrameSeconds);
        playback.FrameRender();
        device.clearCalls();
    }
    std::uint64_t allocations = 0;
    std::uint64_t draws = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        playback.FrameMove(clock += kFrameSeconds);
        if (render) {
            playback.FrameRender();
        }
        allocations += bench::AllocationCount() - before;
        state.PauseTiming();
        draws += static_cast<std::uint64_t>(std::count_if(
            device.calls().begin(), device.calls().end(),
            [](const std::string& call) { return call.starts_with("drawIndexedPrimitive"); }));
        device.clearCalls();
        state.ResumeTiming();
    }
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
    state.counters["draws_per_frame"] =
        benchmark::Counter(static_cast<double>(draws), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MeshObjectsOnNullDevice)
    ->ArgNames({"objects", "count", "render"})
    ->ArgsProduct({{kNone}, {0}, {0, 1}})
    ->ArgsProduct({{kButterflies}, {200}, {0, 1}})
    ->ArgsProduct({{kLeaves}, {500}, {0, 1}})
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
