/*
 * Holds a device's whole pipeline state in one plain struct: fixed tables of render, stage and
 * sampler state, transforms, lighting, viewport, scissor and the bound resources. Bound textures,
 * the vertex stream and the index buffer are counted handles, so a resource stays alive while it
 * is bound here.
 */
#pragma once
// The device's state tables with Direct3D 9's defaults, shared by the device
// implementations. Out-of-range indices are ignored on set and read as 0.

#include <array>
#include <cstdint>

#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"

namespace lumivane::gfx {

// Number of texture transform slots; setTransform maps type numbers 16 and up into them.
inline constexpr uint32_t kTextureTransformCount = 8;

struct DeviceState {
    DeviceState();

    // Indexed by the RenderState number itself, so the table spans every number below
    // kRenderStateCount, not just the named ones.
    std::array<uint32_t, kRenderStateCount> renderStates{};
    std::array<std::array<uint32_t, kTextureStageStateCount>, kMaxTextureStages> stageStates{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kMaxTextureStages> samplerStates{};
    std::array<Texture, kMaxTextureStages> textures;

    Matrix world = Matrix::identity();
    Matrix view = Matrix::identity();
    Matrix projection = Matrix::identity();
    std::array<Matrix, kTextureTransformCount> textureTransforms;

    Light light;
    bool lightEnabled = false;
    Material material;
    Viewport viewport;
    Rect scissor;

    uint32_t fvf = 0;
    // The vertex buffer bound as the stream, with its byte offset and stride kept beside it.
    VertexBuffer stream;
    uint32_t streamOffset = 0;
    uint32_t streamStride = 0;
    IndexBuffer indices;

    // Unchecked reads for device code passing values known to fit; renderState() and its kin do
    // the range check.
    uint32_t rs(RenderState s) const { return renderStates[static_cast<uint32_t>(s)]; }
    uint32_t tss(uint32_t stage, TextureStageState s) const {
        return stageStates[stage][static_cast<uint32_t>(s)];
    }
    uint32_t ss(uint32_t sampler, SamplerState s) const {
        return samplerStates[sampler][static_cast<uint32_t>(s)];
    }

    bool setRenderState(RenderState s, uint32_t value);
    bool setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value);
    bool setSamplerState(uint32_t sampler, SamplerState s, uint32_t value);
    uint32_t renderState(RenderState s) const;
    uint32_t textureStageState(uint32_t stage, TextureStageState s) const;
    uint32_t samplerState(uint32_t sampler, SamplerState s) const;
    bool setTransform(TransformType type, const Matrix& m);
    Matrix transform(TransformType type) const;
};

}  // namespace lumivane::gfx
