#pragma once
// A batch of screen-space textured quads (the matrix code's glyphs), in
// chunks of at most 16 383 quads so that 16-bit indices reach every vertex.
// Buffers are managed (they survive a device reset); a chunk whose buffers
// could not be made draws nothing. Main thread only.

#include <cstdint>
#include <vector>

#include "layers/render_vertices.h"
#include "platform/gfx/resources.h"

namespace lumivane {

namespace gfx {
class Device;
}

class GlyphSprites {
  public:
    static constexpr std::uint32_t kQuadsPerChunk = 16383;

    // Room for `quads` quads (made on `device`; none without one), all
    // zeroed with texture coordinates (0, 1), (0, 0), (1, 1), (1, 0).
    void Resize(gfx::Device* device, std::uint32_t quads);
    void SetTexture(const gfx::Texture& texture) { texture_ = texture; }
    std::uint32_t capacity() const { return capacity_; }

    // Between Lock and Unlock the quads may be written; false when a chunk
    // cannot be locked (nothing is written then).
    bool Lock();
    void Unlock();
    // Corners c - A + B, c - A - B, c + A + B, c + A - B with A = (ax, 0)
    // and B = (0, by).
    void SetQuad(std::uint32_t quad, float cx, float cy, float ax, float by);
    // Corners (ua, vb), (ua, va), (ub, vb), (ub, va).
    void SetUV(std::uint32_t quad, float ua, float ub, float va, float vb);
    void SetColour(std::uint32_t quad, std::uint32_t argb);
    // The first `quads` quads, one indexed draw per chunk.
    void Draw(gfx::Device& device, std::uint32_t quads) const;

  private:
    struct Chunk {
        gfx::VertexBuffer vertices;
        gfx::IndexBuffer indices;
        std::uint32_t quads = 0;
        ScreenTexturedVertex* locked = nullptr;
    };
    ScreenTexturedVertex* QuadVertices(std::uint32_t quad) const;

    std::vector<Chunk> chunks_;
    std::uint32_t capacity_ = 0;
    gfx::Texture texture_;
};

}  // namespace lumivane
