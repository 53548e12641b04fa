// CPU cost of the graphics device's per-draw work: choosing the fixed-function
// program, and whole draw calls on a headless context (Mesa's software
// rasteriser included, so compare runs on the same machine only). Times are
// the calling thread's CPU time; the rasteriser's own threads are not in them.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <vector>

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
constexpr uint32_t kVertexFvf = fvf::XYZRHW | fvf::Diffuse | fvf::Tex1;

// One frame of 100 small pre-transformed quads from user memory, then present.
void BM_HeadlessFrameOfQuads(benchmark::State& bench) {
    auto context = createHeadlessContext(256, 256);
    if (!context) {
        bench.SkipWithError("no headless OpenGL context");
        return;
    }
    auto device = createGlDevice(*context);
    device->setFVF(kVertexFvf);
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

// A frame of many textured quads from one vertex buffer, drawn in batches that
// cycle through a handful of fixed-function state sets, as particle and
// picture layers do.
constexpr uint32_t kQuads = 10000;
constexpr uint32_t kBatches = 40;
constexpr uint32_t kQuadsPerBatch = kQuads / kBatches;

// What one state set changes: stage 0 and 1 ops, blending, the alpha test and
// the texture.
struct StateSet {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp;
    uint32_t stage1ColorOp;
    uint32_t blendEnable, srcBlend, destBlend;
    uint32_t alphaTest;
    uint32_t texture;
};

constexpr std::array<StateSet, 4> kStateSets = {{
    // Alpha-blended picture: texture × diffuse.
    {textureOp::Modulate, textureArg::Texture, textureArg::Diffuse, textureOp::Modulate,
     textureOp::Disable, 1, blend::SrcAlpha, blend::InvSrcAlpha, 0, 0},
    // Additive glow: the texture alone.
    {textureOp::SelectArg1, textureArg::Texture, textureArg::Diffuse, textureOp::SelectArg1,
     textureOp::Disable, 1, blend::One, blend::One, 0, 1},
    // Premultiplied sprite with a second stage adding the texture factor.
    {textureOp::Modulate, textureArg::Texture, textureArg::Diffuse, textureOp::Modulate,
     textureOp::Add, 1, blend::One, blend::InvSrcAlpha, 0, 2},
    // Opaque cut-out: doubled modulation with the alpha test.
    {textureOp::Modulate2x, textureArg::Texture, textureArg::Diffuse, textureOp::SelectArg1,
     textureOp::Disable, 0, blend::One, blend::Zero, 1, 3},
}};

// A headless device with the quads, their indices and four textures.
struct QuadScene {
    std::unique_ptr<GlContext> context;
    std::unique_ptr<Device> device;
    VertexBuffer vertices;
    VertexBuffer empty;  // one quad of zero area: draws that rasterise nothing
    IndexBuffer indices;
    std::array<Texture, kStateSets.size()> textures;

    bool init(uint32_t size) {
        context = createHeadlessContext(size, size);
        if (!context)
            return false;
        device = createGlDevice(*context);
        if (!device)
            return false;
        vertices =
            device->createVertexBuffer(kQuads * 4 * sizeof(Vertex), 0, kVertexFvf, Pool::Managed);
        empty = device->createVertexBuffer(4 * sizeof(Vertex), 0, kVertexFvf, Pool::Managed);
        indices =
            device->createIndexBuffer(kQuadsPerBatch * 6 * sizeof(uint16_t), 0, Pool::Managed);
        auto* v = static_cast<Vertex*>(vertices.lock());
        auto* e = static_cast<Vertex*>(empty.lock());
        auto* idx = static_cast<uint16_t*>(indices.lock());
        if (v == nullptr || e == nullptr || idx == nullptr)
            return false;
        // 8x8-pixel quads scattered over the target.
        const uint32_t span = std::max(size, 16u) - 8;
        for (uint32_t q = 0; q < kQuads; ++q) {
            const auto x = static_cast<float>((q * 37) % span);
            const auto y = static_cast<float>((q * 91) % span);
            const uint32_t color = 0x80000000u | ((q * 2654435761u) & 0xFFFFFF);
            v[4 * q + 0] = {x, y, 0.5f, 1, color, 0, 0};
            v[4 * q + 1] = {x + 8, y, 0.5f, 1, color, 1, 0};
            v[4 * q + 2] = {x, y + 8, 0.5f, 1, color, 0, 1};
            v[4 * q + 3] = {x + 8, y + 8, 0.5f, 1, color, 1, 1};
        }
        for (uint32_t i = 0; i < 4; ++i)
            e[i] = {10, 10, 0.5f, 1, 0xFFFFFFFF, 0, 0};
        // Batches share one index list; each draws from its own base vertex.
        for (uint32_t q = 0; q < kQuadsPerBatch; ++q) {
            const auto base = static_cast<uint16_t>(4 * q);
            const uint16_t quad[6] = {base,
                                      static_cast<uint16_t>(base + 1),
                                      static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 2),
                                      static_cast<uint16_t>(base + 1),
                                      static_cast<uint16_t>(base + 3)};
            std::memcpy(idx + 6 * q, quad, sizeof quad);
        }
        vertices.unlock();
        empty.unlock();
        indices.unlock();

        std::vector<uint32_t> texels(16 * 16);
        for (size_t t = 0; t < textures.size(); ++t) {
            textures[t] = device->createTexture(16, 16, 1, 0, Format::A8R8G8B8, Pool::Managed);
            LockedRect r = textures[t].lock();
            if (r.bits == nullptr)
                return false;
            for (uint32_t i = 0; i < texels.size(); ++i)
                texels[i] =
                    (i * 0x01020408u + static_cast<uint32_t>(t) * 0x40404040u) | 0x3F000000u;
            std::memcpy(r.bits, texels.data(), texels.size() * sizeof(uint32_t));
            textures[t].unlock();
        }
        device->setFVF(kVertexFvf);
        device->setIndices(indices);
        device->setRenderState(RenderState::ZEnable, 0);
        device->setRenderState(RenderState::Lighting, 0);
        device->setRenderState(RenderState::AlphaRef, 0x40);
        device->setRenderState(RenderState::AlphaFunc, cmp::GreaterEqual);
        device->setRenderState(RenderState::TextureFactor, 0x00202020);
        return true;
    }

    // The state changes one batch makes.
    void apply(const StateSet& s) {
        Device& d = *device;
        d.setTextureStageState(0, TextureStageState::ColorOp, s.colorOp);
        d.setTextureStageState(0, TextureStageState::ColorArg1, s.colorArg1);
        d.setTextureStageState(0, TextureStageState::ColorArg2, s.colorArg2);
        d.setTextureStageState(0, TextureStageState::AlphaOp, s.alphaOp);
        d.setTextureStageState(0, TextureStageState::AlphaArg1, textureArg::Texture);
        d.setTextureStageState(0, TextureStageState::AlphaArg2, textureArg::Diffuse);
        d.setTextureStageState(1, TextureStageState::ColorOp, s.stage1ColorOp);
        d.setTextureStageState(1, TextureStageState::ColorArg1, textureArg::TFactor);
        d.setTextureStageState(1, TextureStageState::ColorArg2, textureArg::Current);
        d.setRenderState(RenderState::AlphaBlendEnable, s.blendEnable);
        d.setRenderState(RenderState::SrcBlend, s.srcBlend);
        d.setRenderState(RenderState::DestBlend, s.destBlend);
        d.setRenderState(RenderState::AlphaTestEnable, s.alphaTest);
        d.setTexture(0, textures[s.texture]);
    }

    // Every batch of one frame: state changes, then the batch's draw from
    // source, whose quads start at a batch's base vertex when perBatch is set.
    void drawBatches(const VertexBuffer& source, bool perBatch) {
        device->setStreamSource(source, 0, sizeof(Vertex));
        for (uint32_t b = 0; b < kBatches; ++b) {
            apply(kStateSets[b % kStateSets.size()]);
            const auto base = static_cast<int32_t>(perBatch ? b * kQuadsPerBatch * 4 : 0);
            const uint32_t quads = perBatch ? kQuadsPerBatch : 1;
            device->drawIndexedPrimitive(PrimitiveType::TriangleList, base, 0, quads * 4, 0,
                                         quads * 2);
        }
    }

    void frame(const VertexBuffer& source, bool perBatch) {
        device->clear(clearFlags::Target, 0xFF000000, 1, 0);
        drawBatches(source, perBatch);
        device->present();
    }
};

// Runs one frame to fill the program cache, then frames that must find
// every program there.
template <class Frame>
void runCachedFrames(benchmark::State& bench, QuadScene& scene, Frame frame) {
    frame();
    const size_t programs = glProgramCacheSize(*scene.device);
    const uint64_t stateCalls = glStateCallsSent(*scene.device);
    for (auto _ : bench)
        frame();
    if (glProgramCacheSize(*scene.device) != programs) {
        bench.SkipWithError("a repeated state built a new program");
        return;
    }
    bench.counters["programs"] = static_cast<double>(programs);
    bench.counters["state calls/frame"] =
        static_cast<double>(glStateCallsSent(*scene.device) - stateCalls) /
        static_cast<double>(bench.iterations());
    bench.counters["draws/frame"] = kBatches;
}

// 10 000 textured quads from one buffer in 40 draws, cycling through four
// cached state sets; the time is per frame (clear, draws, present).
void BM_FrameOf10000QuadsInCachedStateBatches(benchmark::State& bench) {
    QuadScene scene;
    if (!scene.init(512)) {
        bench.SkipWithError("no headless OpenGL context");
        return;
    }
    runCachedFrames(bench, scene, [&] { scene.frame(scene.vertices, true); });
    bench.SetItemsProcessed(bench.iterations() * kQuads);
}
BENCHMARK(BM_FrameOf10000QuadsInCachedStateBatches)->Unit(benchmark::kMillisecond);

// The same 40 state changes and program look-ups per frame, each followed by
// a draw of one zero-area quad, on a 16x16 target so that clearing and
// presenting cost next to nothing: the device's per-batch work dominates.
void BM_CachedStateSwitchesWithEmptyDraws(benchmark::State& bench) {
    QuadScene scene;
    if (!scene.init(16)) {
        bench.SkipWithError("no headless OpenGL context");
        return;
    }
    runCachedFrames(bench, scene, [&] { scene.frame(scene.empty, false); });
    bench.SetItemsProcessed(bench.iterations() * kBatches);
}
BENCHMARK(BM_CachedStateSwitchesWithEmptyDraws)->Unit(benchmark::kMicrosecond);

// What one full-screen pass costs at 1920 x 1080 on the software rasteriser:
// the whole process's CPU (rasteriser threads included) per pass, finished.
// Argument: 0 a clear, 1 an opaque textured quad, 2 the same blended, 3 two
// textures (the second read at an offset from the first, as the distortions
// do), 4 present, 5 nothing: the cost of waiting, to subtract from the others.
void BM_FullScreenPass(benchmark::State& bench) {
    constexpr uint32_t kW = 1920, kH = 1080;
    auto context = createHeadlessContext(kW, kH);
    auto device = context ? createGlDevice(*context) : nullptr;
    if (!device) {
        bench.SkipWithError("no headless OpenGL context");
        return;
    }
    Texture picture = device->createTexture(kW, kH, 1, 0, Format::X8R8G8B8, Pool::Managed);
    LockedRect texels = picture.lock(0);
    for (uint32_t y = 0; y < kH; ++y) {
        auto* row = reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(texels.bits) +
                                                size_t{y} * static_cast<size_t>(texels.pitch));
        for (uint32_t x = 0; x < kW; ++x)
            row[x] = 0xFF000000u | (x * 255 / kW) << 16 | (y * 255 / kH) << 8 | ((x ^ y) & 0xFF);
    }
    picture.unlock(0);
    const float w = kW, h = kH;
    const Vertex quad[4] = {{0, 0, 0.5f, 1, 0xFFFFFFFF, 0, 0},
                            {w, 0, 0.5f, 1, 0xFFFFFFFF, 1, 0},
                            {0, h, 0.5f, 1, 0xFFFFFFFF, 0, 1},
                            {w, h, 0.5f, 1, 0xFFFFFFFF, 1, 1}};
    const int64_t variant = bench.range(0);
    device->setFVF(kVertexFvf);
    device->setTexture(0, picture);
    device->setSamplerState(0, SamplerState::MinFilter, filter::Linear);
    device->setSamplerState(0, SamplerState::MagFilter, filter::Linear);
    if (variant == 2) {
        device->setRenderState(RenderState::AlphaBlendEnable, 1);
        device->setRenderState(RenderState::SrcBlend, blend::SrcAlpha);
        device->setRenderState(RenderState::DestBlend, blend::InvSrcAlpha);
    }
    if (variant == 3) {
        device->setTexture(1, picture);
        device->setSamplerState(1, SamplerState::MinFilter, filter::Linear);
        device->setSamplerState(1, SamplerState::MagFilter, filter::Linear);
        device->setTextureStageState(1, TextureStageState::ColorOp, textureOp::Add);
        device->setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
        Matrix shift = Matrix::identity();
        shift.m[2][0] = 0.25f;
        device->setTransform(TransformType::Texture1, shift);
        device->setTextureStageState(1, TextureStageState::TextureTransformFlags, 2);
    }
    for (auto _ : bench) {
        switch (variant) {
            case 0:
                device->clear(clearFlags::Target, 0xFF000000, 1, 0);
                break;
            case 4:
                device->present();
                break;
            case 5:
                break;
            default:
                device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(Vertex));
                break;
        }
        // Waits for the pass, reading the back buffer back (the same cost for
        // every variant).
        benchmark::DoNotOptimize(device->readBack(device->backBuffer()));
    }
}
BENCHMARK(BM_FullScreenPass)
    ->DenseRange(0, 5)
    ->MeasureProcessCPUTime()
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
