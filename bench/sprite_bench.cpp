// Sprite fields: the scene's own work per frame for one field of 1 000,
// 10 000 and 50 000 sprites on the null device: the constructor's clock,
// every sprite's motion law and the quads written into the vertex buffer (the
// layer's draw is one call and not counted). Fields: sparkles (twinkling and
// respawning), fish (turning at the sides) and a flow (with its edges).
// allocs_per_frame counts operator new per frame; the "changing" runs change
// the count every 30 frames between N and 3/4 N, within what the buffers
// already hold, and must allocate nothing either.
//
// The sample scenes on the OpenGL device are frame_bench's
// BM_SceneOnGlDevice with LUMIVANE_BENCH_SCENE naming one of
// build/release/resources/scenes/*.dds.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "allocation_counter.h"
#include "document/document_resources.h"
#include "document/resource_cache.h"
#include "document/scene_services.h"
#include "objects/flow.h"
#include "objects/sprite_array_obj.h"
#include "objects/sprite_constructors.h"
#include "params/screen_mapping.h"
#include "platform/gfx/null_device.h"

namespace {

using namespace lumivane;

constexpr double kFrameSeconds = 1.0 / 60;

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

}  // namespace

BENCHMARK_MAIN();
