#pragma once
// The vertex layouts that the background layer and the scene items draw
// with, each with its flexible vertex format. Colours are 0xAARRGGBB words.
// Loaded meshes draw with the mesh loader's own vertex (gfx::MeshVertex).

#include <array>
#include <cstdint>

#include "platform/gfx/types.h"

namespace lumivane {

// Position and one texture coordinate (20 bytes): the picture quad, the
// border bands, brush grids, area quads.
struct TexturedVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float u = 0;
    float v = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZ | gfx::fvf::Tex1;
};
static_assert(sizeof(TexturedVertex) == 20);

// Position and colour (16 bytes): outlines and veils drawn in scene space.
struct ColoredVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    std::uint32_t color = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZ | gfx::fvf::Diffuse;
};
static_assert(sizeof(ColoredVertex) == 16);

// Position, colour and one texture coordinate (24 bytes): sprites and quads.
struct PCT {
    float x = 0;
    float y = 0;
    float z = 0;
    std::uint32_t color = 0;
    float u = 0;
    float v = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZ | gfx::fvf::Diffuse | gfx::fvf::Tex1;
};
static_assert(sizeof(PCT) == 24);

// Position and two texture coordinates (28 bytes): the lake (ripple map
// and reflection) and the glass ball.
struct TwoTexturedVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float u0 = 0;
    float v0 = 0;
    float u1 = 0;
    float v1 = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZ | gfx::fvf::Tex2;
};
static_assert(sizeof(TwoTexturedVertex) == 28);

// A transformed screen position (pixels, with rhw) and colour (20 bytes):
// the slide transition's black veil.
struct ScreenColorVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    std::uint32_t color = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZRHW | gfx::fvf::Diffuse;
};
static_assert(sizeof(ScreenColorVertex) == 20);

// A transformed screen position, colour and texture coordinate (28 bytes):
// the desktop-icon overlay.
struct ScreenTexturedVertex {
    float x = 0;
    float y = 0;
    float z = 0;
    float rhw = 1;
    std::uint32_t color = 0;
    float u = 0;
    float v = 0;
    static constexpr std::uint32_t kFvf = gfx::fvf::XYZRHW | gfx::fvf::Diffuse | gfx::fvf::Tex1;
};
static_assert(sizeof(ScreenTexturedVertex) == 28);

// Four corners drawn as a two-triangle strip.
using TexturedQuad = std::array<TexturedVertex, 4>;
using ScreenColorQuad = std::array<ScreenColorVertex, 4>;
using ScreenTexturedQuad = std::array<ScreenTexturedVertex, 4>;

}  // namespace lumivane
