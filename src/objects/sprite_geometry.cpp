/*
 * Implements the buffer levels and the sprite list of a sprite field. SizeForQuads sets the draw
 * counts for n quads. It makes new buffers only when the current ones are missing or too small,
 * and writes one index pattern for at most kQuadsPerBatch quads, which longer lists reuse batch by
 * batch. ParticleGeomArray grows its sprite list when the bound count control changes, and moves
 * every sprite through the constructor. It then writes the quads of the first drawnCount sprites
 * into the vertex buffer under a discard lock.
 */
#include "objects/sprite_geometry.h"

#include <algorithm>
#include <string>
#include <utility>

#include "document/ds_string.h"
#include "document/scene_services.h"
#include "objects/base_sprite_prop.h"
#include "params/function_controls.h"
#include "platform/gfx/device.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// Null when no device is installed; the buffer makers then leave their buffer empty and return
// false.
gfx::Device* SceneDevice() {
    return CurrentSceneServices().device;
}

}  // namespace

template <class V>
bool DS_SimpleMesh<V>::CreateVertices(std::uint32_t vertices) {
    // The old buffer is dropped first, so a failure leaves no buffer rather than one of the wrong
    // size.
    this->mesh.vertices.reset();
    if (gfx::Device* device = SceneDevice()) {
        this->mesh.vertices = device->createVertexBuffer(
            vertices * static_cast<std::uint32_t>(sizeof(V)),
            gfx::usage::Dynamic | gfx::usage::WriteOnly, V::kFvf, gfx::Pool::Managed);
    }
    return static_cast<bool>(this->mesh.vertices);
}

template <class V>
bool DS_IndexedMesh<V>::CreateIndices(std::uint32_t indices) {
    this->mesh.indices.reset();
    if (gfx::Device* device = SceneDevice()) {
        this->mesh.indices =
            device->createIndexBuffer(indices * static_cast<std::uint32_t>(sizeof(std::uint16_t)),
                                      gfx::usage::WriteOnly, gfx::Pool::Managed);
    }
    return static_cast<bool>(this->mesh.indices);
}

template <class V>
bool DS_SpriteArrayT<V>::SizeForQuads(std::uint32_t n) {
    RenderMesh& quads = this->mesh;
    // The counts are set before the buffers are checked, so they describe n even when making the
    // buffers fails.
    quads.vertexCount = 4 * n;
    quads.primitiveType = gfx::PrimitiveType::TriangleList;
    quads.primitiveCount = 0;
    quads.indexedPrimitiveCount = 2 * n;
    // For example, n = 20 000 gives 40 000 triangles drawn in batches of 32 768; up to 16 384
    // quads, 0 means one draw.
    quads.batchPrimitives = n > kQuadsPerBatch ? 2 * kQuadsPerBatch : 0;
    // Buffers that already hold n quads are kept, so a dropping count never reallocates.
    if (n <= capacity_ && quads.vertices && quads.indices) {
        return true;
    }
    // Cleared first, so a failure part-way claims no capacity and the next call tries again.
    capacity_ = 0;
    // 16 384 quads use vertices 0 to 65 535, the whole reach of a 16-bit index; the last quad's
    // highest index is 4 × 16 383 + 3 = 65 535.
    const std::uint32_t indexed = std::min(n, kQuadsPerBatch);
    if (!this->CreateVertices(4 * n) || !this->CreateIndices(6 * indexed)) {
        return false;
    }
    auto* index = static_cast<std::uint16_t*>(quads.indices.lock());
    if (index == nullptr) {
        return false;
    }
    for (std::uint32_t j = 0; j < indexed; ++j) {
        const auto first = static_cast<std::uint16_t>(4 * j);
        // Quad j is drawn as the triangles (4j, 4j+1, 4j+2) and (4j+2, 4j+1, 4j+3), which share
        // the edge from vertex 1 to vertex 2.
        const std::uint16_t quad[6] = {first,
                                       static_cast<std::uint16_t>(first + 1),
                                       static_cast<std::uint16_t>(first + 2),
                                       static_cast<std::uint16_t>(first + 2),
                                       static_cast<std::uint16_t>(first + 1),
                                       static_cast<std::uint16_t>(first + 3)};
        std::copy(std::begin(quad), std::end(quad), index + 6 * j);
    }
    quads.indices.unlock();
    capacity_ = n;
    return true;
}

template class DS_SimpleMesh<PCT>;
template class DS_IndexedMesh<PCT>;
template class DS_SpriteArrayT<PCT>;

ParticleGeomArray::ParticleGeomArray(DS_BaseSpriteProp& constructor, float aspect)
    : constructor_(&constructor), aspect_(aspect) {
    // controls_ holds the binding, so count changes reach OnCountChanged for as long as this
    // object lives.
    BindValue(
        constructor.count, [](ParticleGeomArray& self, std::uint32_t n) { self.OnCountChanged(n); },
        *this, controls_);
}

std::uint32_t ParticleGeomArray::drawnCount() const {
    // The raw count may exceed kMaxSprites; OnCountChanged sizes for the capped value, so the two
    // agree.
    return std::min(constructor_->count.value, kMaxSprites);
}

void ParticleGeomArray::OnCountChanged(std::uint32_t n) {
    // A count of 0 keeps the buffers, the sprites and the stale flag as they were.
    if (n == 0) {
        return;
    }
    if (n > kMaxSprites) {
        // The diagnostic names the constructor, so the capped document can be found.
        std::string line = "\"";
        line.append(ToUtf8(constructor_->name)).append("\" asks for ");
        line.append(std::to_string(n)).append(" sprites; it draws ");
        line.append(std::to_string(kMaxSprites));
        Diagnose(line);
        n = kMaxSprites;
    }
    SizeForQuads(n);
    // Static geometry is rewritten by the next Update because of this flag.
    quadsStale_ = true;
    if (sprites_.size() < n) {
        sprites_.reserve(n);
        // Only missing sprites are made, each one reset, twinkle-reset and initialised before the
        // next is added.
        while (sprites_.size() < n) {
            Sprite& sprite = sprites_.emplace_back();
            constructor_->ResetSprite(sprite, aspect_);
            constructor_->ResetTwinkle(sprite);
            constructor_->InitSprite(sprite);
        }
    }
}

void ParticleGeomArray::UpdateSprites() {
    for (Sprite& sprite : sprites_) {
        constructor_->UpdateSprite(sprite);
    }
}

void ParticleGeomArray::RebuildVertices() {
    const std::uint32_t count = drawnCount();
    // The checks keep the write within the buffer: a vertex count for another count, or too few
    // sprites, skips the write.
    if (count == 0 || mesh.vertexCount != 4 * count || sprites_.size() < count) {
        return;
    }
    auto* vertex = static_cast<PCT*>(mesh.vertices.lock(
        0, 4 * count * static_cast<std::uint32_t>(sizeof(PCT)), gfx::lockFlags::Discard));
    if (vertex == nullptr) {
        return;
    }
    const DS_BaseSpriteProp& c = *constructor_;
    const bool flipV = c.flipV.value != 0;
    const bool flipH = c.flipH.value != 0;
    float stripU[2] = {0, 1};
    if (c.animated != 0) {
        // All sprites show one strip frame. A frame lasts 1 / frameRate of
        // the constructor's clock; a rate of 0 or less (or not a number)
        // holds the frame.
        if (c.frameRate > 0 && 1 / c.frameRate < c.sceneTime - stripMark) {
            stripFrame = c.NextFrame(stripFrame);
            stripMark = c.sceneTime;
        } else if (stripMark > c.sceneTime) {
            // When the clock goes back, the mark returns to 0, so the strip does not freeze until
            // time catches up.
            stripMark = 0;
        }
        const auto frames = static_cast<float>(c.FrameCount());
        // With 4 frames and frame 1, u runs from 0.25 to 0.5.
        stripU[0] = static_cast<float>(stripFrame) / frames;
        stripU[1] = static_cast<float>(stripFrame + 1) / frames;
    }
    for (std::uint32_t i = 0; i < count; ++i, vertex += 4) {
        const Sprite& s = sprites_[i];
        // p0 is the corner at minus the right half and minus the up half; r2 and u2 are full
        // edges. A sheared upAxis therefore leans the whole quad.
        const Vector3 p0 = s.position - s.rightAxis * s.halfWidth - s.upAxis * s.halfHeight;
        const Vector3 r2 = s.rightAxis * (2 * s.halfWidth);
        const Vector3 u2 = s.upAxis * (2 * s.halfHeight);
        float va = s.vRange[0], vb = s.vRange[1];
        if (flipV) {
            std::swap(va, vb);
        }
        // While animated, every sprite uses the strip range and its own uRange is ignored.
        float ua = c.animated != 0 ? stripU[0] : s.uRange[0];
        float ub = c.animated != 0 ? stripU[1] : s.uRange[1];
        if (flipH) {
            std::swap(ua, ub);
        }
        const Vector3 corners[4] = {p0 + u2, p0, p0 + r2 + u2, p0 + r2};
        const float u[4] = {ua, ua, ub, ub};
        // Corners along u2 get vRange[1] and those at p0's edge get vRange[0]; flipV swaps them.
        const float v[4] = {vb, va, vb, va};
        for (int k = 0; k < 4; ++k) {
            vertex[k] = PCT{corners[k].x, corners[k].y, corners[k].z, s.colorARGB, u[k], v[k]};
        }
    }
    mesh.vertices.unlock();
    // Cleared only after a full write; the early returns leave it set, so static geometry tries
    // again on the next Update.
    quadsStale_ = false;
}

}  // namespace lumivane
