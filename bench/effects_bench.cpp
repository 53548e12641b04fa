// The screen effects' cost per frame. A slide of the shared module's
// default picture with effects painted into small masks (a disc over about
// 3 % of the picture each), stepped by 1/60 s per frame.
//
// BM_EffectOnNullDevice: frame move and render submission with one effect
// of each class (argument: its row in kEffects; row 0 is the slide without
// effects), on the null device: the scene's CPU work plus the device's text
// recording of each call, no rasteriser.
//
// BM_ThreeEffectsOnGlDevice: water, waves and light in three small masks at
// 1920 x 1080 on the headless OpenGL device (Mesa's software rasteriser). The
// CPU column is the whole process, rasteriser threads included;
// main_thread_cpu_us is this thread alone. Argument 0 draws the slide
// without its effects, for comparison.

#include <benchmark/benchmark.h>

#include <time.h>
#include <unistd.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_playback.h"
#include "bench_pictures.h"
#include "effects/central_fx.h"
#include "effects/pattern_copy_fx.h"
#include "effects/wave_light_water_fx.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "platform/gfx/image.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace {

using namespace lumivane;

constexpr double kFrameSeconds = 1.0 / 60;

// A brush of a soft disc at (cx, cy) with radius r, all in 0 ... 1 of the
// picture.
Guid AddDisc(SceneDocument& document, float cx, float cy, float r) {
    constexpr std::uint32_t side = 128;
    gfx::Image image{side, side, std::vector<std::uint32_t>(side * side)};
    for (std::uint32_t y = 0; y < side; ++y) {
        for (std::uint32_t x = 0; x < side; ++x) {
            const float d = std::hypot((x + 0.5f) / side - cx, (y + 0.5f) / side - cy);
            const float alpha = std::fmin(1.0f, std::fmax(0.0f, (r - d) / (0.2f * r)));
            image.pixels[y * side + x] =
                0x00FFFFFFu | static_cast<std::uint32_t>(std::lround(255 * alpha)) << 24;
        }
    }
    BrushRecord brush;
    brush.guid = Guid::New();
    brush.flag = 1;
    brush.blob.data = bench::PngBytes(image);
    brush.blob.size = static_cast<std::uint32_t>(brush.blob.data.size());
    document.resources.brushes.push_back(brush);
    return brush.guid;
}

FileLinkKey AddPattern(SceneDocument& document) {
    gfx::Image image{32, 32, std::vector<std::uint32_t>(32 * 32)};
    for (std::uint32_t i = 0; i < image.pixels.size(); ++i) {
        image.pixels[i] = 0x80000000u | (i * 2654435761u & 0x00FFFFFFu);
    }
    return bench::AddPicture(document, u"pattern.png", image);
}

template <class Fx>
std::unique_ptr<DS_FX_Constructor> Make() {
    return std::make_unique<Fx>();
}

struct EffectRow {
    const char* name;
    std::function<std::unique_ptr<DS_FX_Constructor>()> make;
};

const EffectRow kEffects[] = {
    {"none", nullptr},
    {"waves", Make<DS_WavesFX>},
    {"light", Make<DS_LightFX>},
    {"underwater", Make<DS_UnderwaterFX>},
    {"water", Make<DS_WaterFX>},
    {"expand", Make<DS_ExpandFX>},
    {"radial wave", Make<DS_RadialWaveFX>},
    {"rotation", Make<DS_RotationFX>},
    {"bend", Make<DS_BendFX>},
    {"pattern brush", Make<DS_PatternBrush>},
    {"background copy", Make<DS_BackgroundCopy>},
};

// A slide of picture 5 (1024 x 768) with `effects` placed in small discs
// along the middle of the picture; pattern brushes tile a 32 x 32 picture.
SceneDocument Slide(std::vector<std::unique_ptr<DS_FX_Constructor>> effects) {
    SceneDocument document;
    auto slide = std::make_shared<DS_SlideContainer>();
    slide->showTime.Set(1000, nullptr);
    slide->layer = std::make_shared<DS_2D_Light>();
    slide->layer->picture.Set(FileLinkKey{kCommonResources, 5}, nullptr);
    float x = 0.25f;
    for (auto& fx : effects) {
        fx->maskId = AddDisc(document, x, 0.5f, 0.1f);
        fx->brushQuad.corner0.Set({(x - 0.1f) * 1024, 0.4f * 768, 0}, nullptr);
        fx->brushQuad.corner1.Set({(x - 0.1f) * 1024, 0.6f * 768, 0}, nullptr);
        fx->brushQuad.corner2.Set({(x + 0.1f) * 1024, 0.4f * 768, 0}, nullptr);
        fx->brushQuad.corner3.Set({(x + 0.1f) * 1024, 0.6f * 768, 0}, nullptr);
        if (auto* central = dynamic_cast<DS_CentralBased*>(fx.get())) {
            central->center.Set({x * 1024, 0.5f * 768, 0}, nullptr);
        }
        if (auto* pattern = dynamic_cast<DS_PatternBrush*>(fx.get())) {
            pattern->patternImage.Set(AddPattern(document), nullptr);
        }
        slide->objects.push_back(std::move(fx));
        x += 0.25f;
    }
    document.root.slides.push_back(std::move(slide));
    return document;
}

double ThreadCpuSeconds() {
    timespec now{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

void BM_EffectOnNullDevice(benchmark::State& state) {
    const EffectRow& row = kEffects[state.range(0)];
    state.SetLabel(row.name);
    std::vector<std::unique_ptr<DS_FX_Constructor>> effects;
    if (row.make) {
        effects.push_back(row.make());
    }
    gfx::NullDevice device(1920, 1080);
    ScenePlayback playback(device, Slide(std::move(effects)));
    double clock = 0;
    for (int i = 0; i < 10; ++i) {
        playback.FrameMove(clock += kFrameSeconds);
        playback.FrameRender();
    }
    device.clearCalls();
    for (auto _ : state) {
        playback.FrameMove(clock += kFrameSeconds);
        playback.FrameRender();
        device.present();
        state.PauseTiming();
        device.clearCalls();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_EffectOnNullDevice)->DenseRange(0, 10)->Unit(benchmark::kMicrosecond);

void BM_ThreeEffectsOnGlDevice(benchmark::State& state) {
    auto context = gfx::createHeadlessContext(1920, 1080);
    auto device = context ? gfx::createGlDevice(*context) : nullptr;
    if (!device) {
        state.SkipWithError("no headless OpenGL 3.3 device (EGL surfaceless platform)");
        return;
    }
    std::vector<std::unique_ptr<DS_FX_Constructor>> effects;
    if (state.range(0) != 0) {
        effects.push_back(std::make_unique<DS_WaterFX>());
        effects.push_back(std::make_unique<DS_WavesFX>());
        effects.push_back(std::make_unique<DS_LightFX>());
    }
    ScenePlayback playback(*device, Slide(std::move(effects)));
    double clock = 0;
    for (int i = 0; i < 30; ++i) {
        playback.FrameMove(clock += kFrameSeconds);
        playback.FrameRender();
        device->present();
    }
    context->readFrame();  // waits for the warm-up frames
    const double start = ThreadCpuSeconds();
    for (auto _ : state) {
        playback.FrameMove(clock += kFrameSeconds);
        playback.FrameRender();
        device->present();
    }
    context->readFrame();
    state.counters["main_thread_cpu_us"] =
        benchmark::Counter((ThreadCpuSeconds() - start) * 1e6, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_ThreeEffectsOnGlDevice)
    ->Arg(0)
    ->Arg(1)
    ->Iterations(120)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
