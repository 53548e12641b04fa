#pragma once
// The geometry of a sprite field: one textured, coloured quad per sprite in
// a quad list, the sprite records themselves, and the texture-frame
// animation. Levels, each with its own job:
//
//   DS_Frame                      transforms (the combined one is what the
//                                 layer draws with)
//   DS_SimpleMesh<V>              the vertex buffer and its counts
//   DS_IndexedMesh<V>             the 16-bit index buffer
//   DS_SpriteArrayT<V>            both sized for n quads
//   ParticleGeomArray             the sprites of a constructor and their quads
//   AnimatedTexture<Base>         the frames of the sprite image
//
// Buffers live in the managed pool (nothing to do when the device is lost)
// and keep their size when the sprite count drops, so counts that move
// within what was reached never allocate. Main thread only; the device comes
// from the installed scene services.

#include <cstdint>
#include <vector>

#include "layers/render_mesh.h"
#include "layers/render_vertices.h"
#include "objects/sprite.h"
#include "params/control_holder.h"
#include "params/scene_time.h"
#include "platform/gfx/resources.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_BaseSpriteProp;

// The most sprites one object draws: 100 000 quads are 9.6 MB of vertices.
// A document asking for more gets this many (a diagnostic says so).
inline constexpr std::uint32_t kMaxSprites = 100'000;
// Quads whose vertices 16-bit indices reach; longer lists draw in batches.
inline constexpr std::uint32_t kQuadsPerBatch = 16'384;

struct DS_Frame {
    float radius = 0;  // bounding sphere, for loaded meshes
    Vector3 centre;
    Matrix local = Matrix::identity();
    std::uint8_t mirror = 1;  // chooses the cull order of mesh instances
    // The geometry as the layer draws it; its world matrix is the frame's
    // combined transform (identity for sprites, which are in picture pixels).
    RenderMesh mesh;
};

template <class V>
class DS_SimpleMesh : public DS_Frame {
  protected:
    // A write-only vertex buffer for `vertices` vertices, rewritten often.
    bool CreateVertices(std::uint32_t vertices);
};

template <class V>
class DS_IndexedMesh : public DS_SimpleMesh<V> {
  protected:
    // A write-only 16-bit index buffer for `indices` indices.
    bool CreateIndices(std::uint32_t indices);
};

template <class V>
class DS_SpriteArrayT : public DS_IndexedMesh<V> {
  public:
    // Quads the buffers hold.
    std::uint32_t capacity() const { return capacity_; }

  protected:
    // Makes the buffers hold n quads (kept when they already do): four
    // vertices each, and indices 4j, 4j + 1, 4j + 2, 4j + 2, 4j + 1, 4j + 3
    // for the quads one draw takes. Then n quads are drawn. False when the
    // buffers cannot be made (nothing is drawn then).
    bool SizeForQuads(std::uint32_t n);

  private:
    std::uint32_t capacity_ = 0;
};

class ParticleGeomArray : public DS_SpriteArrayT<PCT> {
  public:
    // The constructor copy that spawns and moves the sprites; `aspect` is
    // height / width of the sprite image (1 without one). Attaches the count
    // control, which makes the first sprites at once.
    ParticleGeomArray(DS_BaseSpriteProp& constructor, float aspect);
    ParticleGeomArray(const ParticleGeomArray&) = delete;
    ParticleGeomArray& operator=(const ParticleGeomArray&) = delete;

    // A new count (capped at kMaxSprites): 0 changes nothing; else the
    // buffers are sized and missing sprites made (reset, twinkle reset,
    // InitSprite), in order. The list is never shortened: surplus sprites
    // keep moving and are not drawn.
    void OnCountChanged(std::uint32_t n);
    // Writes the quads of the first `count` sprites (nothing while the
    // buffers hold another count or cannot be locked).
    void RebuildVertices();
    // True from a count change until the quads have been written.
    bool quadsStale() const { return quadsStale_; }
    // The constructor's UpdateSprite on every sprite, in order.
    void UpdateSprites();

    std::vector<Sprite>& sprites() { return sprites_; }
    const std::vector<Sprite>& sprites() const { return sprites_; }
    // The count the sprite list is drawn with.
    std::uint32_t drawnCount() const;

    // The strip frame all sprites show, and when it last changed.
    std::uint32_t stripFrame = 0;
    SceneTime stripMark = 0;

  private:
    DS_BaseSpriteProp* constructor_;
    float aspect_;
    std::vector<Sprite> sprites_;
    bool quadsStale_ = false;
    ControlHolder controls_;  // the count control
};

// The frames of a sprite image (one for a single picture, several for a
// sequence) and which of them shows.
template <class Base>
class AnimatedTexture : public Base {
  public:
    using Base::Base;

    // Steps the sequence to time t: the next frame once the current one has
    // shown longer than its delay. True when the frame changed.
    bool AdvanceFrame(SceneTime t);
    // The frame that shows; empty without frames.
    const gfx::Texture& CurrentFrame() const;

    std::vector<gfx::Texture> frames;
    std::vector<float> delays;
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
    float imageAspect = 1;
    std::uint32_t frameIndex = 0;
    SceneTime frameMark = 0;
};

template <class Base>
bool AnimatedTexture<Base>::AdvanceFrame(SceneTime t) {
    if (delays.empty()) {
        return false;
    }
    if (frameIndex >= delays.size()) {
        frameIndex = 0;
    }
    if (t - frameMark > delays[frameIndex]) {
        frameMark = t;
        frameIndex = static_cast<std::uint32_t>((frameIndex + 1) % delays.size());
        return true;
    }
    return false;
}

template <class Base>
const gfx::Texture& AnimatedTexture<Base>::CurrentFrame() const {
    static const gfx::Texture none;
    return frameIndex < frames.size() ? frames[frameIndex] : none;
}

}  // namespace lumivane
