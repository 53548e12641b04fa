// The animated layers' CPU work per frame.
//
// BM_WaterRingFrame: a frame of the water ring surface at its largest grid
// (256 x 256 = 65 536 cells): four simulation steps and the vertices built
// for the eye, with a drop every 30 frames. CPU only.
//
// BM_MatrixCodeFrame: frame move and render submission of a slide with the
// matrix code layer over a 1920 x 1080 picture (16-pixel glyphs, 121 x 68
// cells, density 100 so that columns keep starting), on the null device: the
// layer's CPU work plus the device's text recording of its few calls;
// allocs_per_frame leaves out the recording's own allocations.
// Argument: pictureMode (0 the picture under the glyphs, 1 the picture
// lighting them).

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "allocation_counter.h"
#include "app/scene_playback.h"
#include "bench_pictures.h"
#include "recording_allocations.h"
#include "layers/matrix_code_light.h"
#include "layers/water_surface.h"
#include "platform/gfx/image.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr double kFrameSeconds = 1.0 / 60;

gfx::Image Filled(std::uint32_t width, std::uint32_t height, std::uint32_t argb) {
    return gfx::Image{width, height, std::vector<std::uint32_t>(std::size_t{width} * height, argb)};
}

void BM_WaterRingFrame(benchmark::State& state) {
    WaterSurface surface;
    const WaterGridSize size = WaterGrid(100, 0, 1.0f);
    surface.Resize(size, 1.0f);
    std::vector<WaterVertex> vertices(surface.vertexCount);
    std::int64_t frame = 0;
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        if (frame++ % 30 == 0) {
            surface.Drop();
        }
        for (int step = 0; step < 4; ++step) {
            surface.Step();
        }
        surface.BuildVertices(vertices.data(), {0, 120, 0});
        allocations += bench::AllocationCount() - before;
        benchmark::DoNotOptimize(vertices.data());
    }
    state.counters["cells"] = static_cast<double>(surface.vertexCount);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WaterRingFrame)->Unit(benchmark::kMicrosecond);

void BM_MatrixCodeFrame(benchmark::State& state) {
    gfx::NullDevice device(1920, 1080);
    SceneDocument document;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->showTime.Set(100000, nullptr);
    auto layer = std::make_shared<DS_MatrixCodeLight>();
    layer->picture.Set(bench::AddPicture(document, u"picture.png", Filled(1920, 1080, 0xFF406080)),
                       nullptr);
    layer->glyphLink.Set(bench::AddPicture(document, u"glyphs.png", Filled(32, 512, 0xFFFFFFFF)),
                         nullptr);
    layer->density.Set(100, nullptr);
    layer->pictureMode.Set(static_cast<std::int32_t>(state.range(0)), nullptr);
    slide->layer = layer;
    document.root.slides.push_back(slide);
    ScenePlayback playback(device, std::move(document));
    SceneTime clock = 0;
    for (int i = 0; i < 120; ++i) {  // the columns fill the screen
        clock += kFrameSeconds;
        playback.FrameMove(clock);
        playback.FrameRender();
    }
    device.clearCalls();
    std::uint64_t allocations = 0;
    for (auto _ : state) {
        const std::uint64_t before = bench::AllocationCount();
        clock += kFrameSeconds;
        playback.FrameMove(clock);
        playback.FrameRender();
        allocations += bench::AllocationCount() - before;
        state.PauseTiming();
        allocations -= bench::RecordingAllocations(device);
        device.clearCalls();
        state.ResumeTiming();
    }
    const auto& code = static_cast<const DS_MatrixCodeLight&>(*playback.root().slides[0]->layer);
    state.counters["glyphs"] = static_cast<double>(code.rain->emitted);
    state.counters["allocs_per_frame"] =
        benchmark::Counter(static_cast<double>(allocations), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_MatrixCodeFrame)
    ->ArgName("pictureMode")
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
