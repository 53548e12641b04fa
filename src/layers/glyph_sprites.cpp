/*
 * Builds and fills the chunked vertex and index buffers behind a batch of screen-space glyph
 * quads. Resize makes the chunks and writes each quad's fixed index pattern and default texture
 * coordinates once. Lock maps every chunk's vertices; SetQuad, SetUV and SetColour then write
 * through those mappings to a quad number that may fall in any chunk, and Unlock releases them.
 * Draw comes after Unlock and issues one indexed draw per chunk for the first quads asked for.
 */
#include "layers/glyph_sprites.h"

#include <algorithm>

#include "platform/gfx/device.h"

namespace lumivane {

void GlyphSprites::Resize(gfx::Device* device, std::uint32_t quads) {
    chunks_.clear();
    capacity_ = quads;
    // One chunk per 16 383 quads, and a single empty chunk when quads is 0; 20 000 quads, for one,
    // give chunks of 16 383 and 3 617.
    for (std::uint32_t first = 0; first < quads || chunks_.empty(); first += kQuadsPerChunk) {
        Chunk chunk;
        chunk.quads = std::min(kQuadsPerChunk, quads - first);
        if (device != nullptr && chunk.quads > 0) {
            chunk.vertices = device->createVertexBuffer(
                chunk.quads * 4 * sizeof(ScreenTexturedVertex), gfx::usage::WriteOnly,
                ScreenTexturedVertex::kFvf, gfx::Pool::Managed);
            chunk.indices = device->createIndexBuffer(chunk.quads * 6 * sizeof(std::uint16_t),
                                                      gfx::usage::WriteOnly, gfx::Pool::Managed);
            auto* vertices = static_cast<ScreenTexturedVertex*>(chunk.vertices.lock());
            auto* indices = static_cast<std::uint16_t*>(chunk.indices.lock());
            if (vertices != nullptr && indices != nullptr) {
                for (std::uint32_t q = 0; q < chunk.quads; ++q) {
                    static constexpr float kU[4] = {0, 0, 1, 1};
                    static constexpr float kV[4] = {1, 0, 1, 0};
                    for (std::uint32_t k = 0; k < 4; ++k) {
                        // Each corner is zeroed apart from rhw 1 and its texture coordinate, in
                        // the corner order SetQuad and SetUV use.
                        vertices[q * 4 + k] = ScreenTexturedVertex{0, 0, 0, 1, 0, kU[k], kV[k]};
                    }
                    // Two triangles per quad, (0, 1, 2) and (2, 1, 3), offset by the quad's first
                    // vertex; 16 383 × 4 vertices keep the largest index at 65 531, within 16
                    // bits.
                    static constexpr std::uint16_t kCorners[6] = {0, 1, 2, 2, 1, 3};
                    for (std::uint32_t k = 0; k < 6; ++k) {
                        indices[q * 6 + k] = static_cast<std::uint16_t>(q * 4 + kCorners[k]);
                    }
                }
            }
            if (vertices != nullptr) {
                chunk.vertices.unlock();
            }
            if (indices != nullptr) {
                chunk.indices.unlock();
            }
            // If either buffer could not be locked, both are dropped: the chunk keeps its quad
            // count but Draw skips it.
            if (vertices == nullptr || indices == nullptr) {
                chunk.vertices.reset();
                chunk.indices.reset();
            }
        }
        chunks_.push_back(std::move(chunk));
        if (quads == 0) {
            break;
        }
    }
}

bool GlyphSprites::Lock() {
    for (Chunk& chunk : chunks_) {
        chunk.locked =
            static_cast<ScreenTexturedVertex*>(chunk.vertices.lock(0, 0, gfx::lockFlags::Discard));
        // An empty chunk has no buffer, so a null lock there is not a failure; on a real failure
        // the chunks already locked are unlocked first.
        if (chunk.locked == nullptr && chunk.quads > 0) {
            Unlock();
            return false;
        }
    }
    return true;
}

void GlyphSprites::Unlock() {
    for (Chunk& chunk : chunks_) {
        if (chunk.locked != nullptr) {
            chunk.vertices.unlock();
            chunk.locked = nullptr;
        }
    }
}

ScreenTexturedVertex* GlyphSprites::QuadVertices(std::uint32_t quad) const {
    // No bounds check: the quad must be below capacity() and the chunks locked. Quad 16 385, for
    // one, starts at vertex 8 of chunk 1.
    const Chunk& chunk = chunks_[quad / kQuadsPerChunk];
    return chunk.locked + std::size_t{quad % kQuadsPerChunk} * 4;
}

void GlyphSprites::SetQuad(std::uint32_t quad, float cx, float cy, float ax, float by) {
    ScreenTexturedVertex* v = QuadVertices(quad);
    // ax and by are half-extents: cx 10 and ax 4 put the corners at x 6 and 14.
    const float xs[4] = {cx - ax, cx - ax, cx + ax, cx + ax};
    const float ys[4] = {cy + by, cy - by, cy + by, cy - by};
    for (std::uint32_t k = 0; k < 4; ++k) {
        v[k].x = xs[k];
        v[k].y = ys[k];
        v[k].z = 0;
        v[k].rhw = 1;
    }
}

void GlyphSprites::SetUV(std::uint32_t quad, float ua, float ub, float va, float vb) {
    ScreenTexturedVertex* v = QuadVertices(quad);
    const float us[4] = {ua, ua, ub, ub};
    const float vs[4] = {vb, va, vb, va};
    for (std::uint32_t k = 0; k < 4; ++k) {
        v[k].u = us[k];
        v[k].v = vs[k];
    }
}

void GlyphSprites::SetColour(std::uint32_t quad, std::uint32_t argb) {
    ScreenTexturedVertex* v = QuadVertices(quad);
    for (std::uint32_t k = 0; k < 4; ++k) {
        v[k].color = argb;
    }
}

void GlyphSprites::Draw(gfx::Device& device, std::uint32_t quads) const {
    device.setTexture(0, texture_);
    device.setFVF(ScreenTexturedVertex::kFvf);
    for (const Chunk& chunk : chunks_) {
        // Each chunk takes what it can from the remaining count; a chunk without buffers still
        // uses up its share, so its quads are never drawn by a later chunk.
        const std::uint32_t count = std::min(chunk.quads, quads);
        quads -= count;
        if (count == 0 || !chunk.vertices) {
            continue;
        }
        device.setStreamSource(chunk.vertices, 0, sizeof(ScreenTexturedVertex));
        device.setIndices(chunk.indices);
        // count × 4 vertices from vertex 0 and count × 2 triangles from index 0.
        device.drawIndexedPrimitive(gfx::PrimitiveType::TriangleList, 0, 0, count * 4, 0,
                                    count * 2);
    }
}

}  // namespace lumivane
