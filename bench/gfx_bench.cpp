// CPU cost of the graphics device's per-draw work: choosing the fixed-function
// program, and whole draw calls on a headless context (Mesa's software
// rasteriser included, so compare runs on the same machine only).

#include <benchmark/benchmark.h>

#include "platform/gfx/ffp.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"

namespace {

using namespace lumivane;
using namespace lumivane::gfx;

void BM_FfpKeyAndHash(benchmark::State& bench) {
    DeviceState state;
    state.setRenderState(RenderState::AlphaBlendEnable, 1);
    state.setTextureStageState(1, TextureStageState::ColorOp, textureOp::Modulate);
    for (auto _ : bench) {
        FfpKey key = makeFfpKey(state, fvf::XYZ | fvf::Normal | fvf::Diffuse | fvf::Tex1, false);
        benchmark::DoNotOptimize(FfpKeyHash{}(key));
    }
}
BENCHMARK(BM_FfpKeyAndHash);

struct Vertex {
    float x, y, z, rhw;
    uint32_t color;
    float u, v;
};

// One frame of 100 small pre-transformed quads from user memory, then present.
void BM_HeadlessFrameOfQuads(benchmark::State& bench) {
    auto context = createHeadlessContext(256, 256);
    if (!context) {
        bench.SkipWithError("no headless OpenGL context");
        return;
    }
    auto device = createGlDevice(*context);
    device->setFVF(fvf::XYZRHW | fvf::Diffuse | fvf::Tex1);
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    device->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
    device->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    Vertex quad[4] = {};
    for (auto _ : bench) {
        device->clear(clearFlags::Target | clearFlags::ZBuffer, 0xFF000000, 1, 0);
        for (int i = 0; i < 100; ++i) {
            const float x = static_cast<float>((i * 23) % 240),
                        y = static_cast<float>((i * 37) % 240);
            quad[0] = {x, y, 0.5f, 1, 0x80FF8040, 0, 0};
            quad[1] = {x + 16, y, 0.5f, 1, 0x80FF8040, 1, 0};
            quad[2] = {x, y + 16, 0.5f, 1, 0x80FF8040, 0, 1};
            quad[3] = {x + 16, y + 16, 0.5f, 1, 0x80FF8040, 1, 1};
            device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
        }
        device->present();
    }
    bench.SetItemsProcessed(bench.iterations() * 100);
}
BENCHMARK(BM_HeadlessFrameOfQuads)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
