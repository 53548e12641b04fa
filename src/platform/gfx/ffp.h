#pragma once
// Fixed-function emulation: the part of the device state that selects a
// program is reduced to a small hashable key, and GLSL 330 is generated from
// the key. Values (matrices, colours, bump matrices, light, material) are
// uniforms, so they never change the key. Pure functions; no OpenGL calls.

#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/gfx/state.h"

namespace lumivane::gfx {

struct FfpStageKey {
    uint8_t colorOp = 0;  // 0 past the last enabled stage
    uint8_t colorArg1 = 0;
    uint8_t colorArg2 = 0;
    uint8_t alphaOp = 0;
    uint8_t alphaArg1 = 0;
    uint8_t alphaArg2 = 0;
    uint8_t texCoordSet = 0;
    uint8_t texGen = 0;          // texCoordGen value >> 16
    uint8_t transformCount = 0;  // 0: no texture transform; 1-4 otherwise
    uint8_t projected = 0;
    uint8_t hasTexture = 0;
    uint8_t reserved = 0;

    friend bool operator==(const FfpStageKey&, const FfpStageKey&) = default;
};

struct FfpKey {
    uint32_t fvf = 0;
    uint8_t lighting = 0;  // never for pre-transformed vertices
    uint8_t lightEnabled = 0;
    uint8_t specular = 0;
    uint8_t localViewer = 0;
    uint8_t normalizeNormals = 0;
    uint8_t diffuseSource = 0;  // material sources, resolved against the layout
    uint8_t ambientSource = 0;
    uint8_t specularSource = 0;
    uint8_t emissiveSource = 0;
    uint8_t pointSprite = 0;
    uint8_t flatShade = 0;
    uint8_t alphaFunc = 0;  // 0 when the alpha test is off
    FfpStageKey stages[kMaxTextureStages];

    friend bool operator==(const FfpKey&, const FfpKey&) = default;
};

struct FfpKeyHash {
    size_t operator()(const FfpKey& key) const;
};

// The key for drawing with the given vertex layout. pointList tells whether
// the draw makes points (sprites only apply to them).
FfpKey makeFfpKey(const DeviceState& state, uint32_t fvf, bool pointList);

// Texture coordinates the fixed vertex pipeline hands an effect's fragment
// program: v_tc0 and v_tc1, each for its stage's coordinate index,
// generation and transform.
inline constexpr uint32_t kEffectTexCoords = 2;

// The key of the fixed vertex pipeline under an effect pass without a vertex
// program. Its stages only pass texture coordinates on; its alpha test, point
// sprite and flat shading flags are what the pass's fragment program must
// follow (effect_variants.h).
FfpKey makeEffectVertexKey(const DeviceState& state, uint32_t fvf, bool pointList);

// The alpha test for a comparison function (cmp values) as a GLSL condition
// over `a`, the fragment's alpha in 0..255, and `ref`, the reference value.
const char* alphaTestCondition(uint32_t func);

struct FfpSource {
    std::string vertex;
    std::string fragment;
};

// Vertex attribute locations the generated programs use.
namespace ffpAttrib {
enum : uint32_t { Position = 0, Normal = 1, Diffuse = 2, Specular = 3, Tex0 = 4 };
}

FfpSource generateFfpSource(const FfpKey& key);

}  // namespace lumivane::gfx
