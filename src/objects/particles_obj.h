#pragma once
// The runtime object of the particle generators (the lightning): a few quad
// meshes that the object's generator copy fills and draws every frame. The
// object forwards its update, draw and source-copy question to the
// generator. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "layers/render_vertices.h"
#include "objects/ab_obj.h"
#include "objects/sprite_geometry.h"

namespace lumivane {

class DS_TexParticleGenerator;

// A quad mesh that the generator sizes itself.
class GeneratorMesh : public DS_SpriteArrayT<PCT> {
  public:
    // Buffers for at least n quads (made again only when they hold fewer),
    // and n quads drawn. False when n is 0 or they cannot be made.
    bool Resize(std::uint32_t n);
};

class DS_ParticlesObj final : public DS_ABObj {
  public:
    // Gives `generator` (not null) this object through InitObject.
    explicit DS_ParticlesObj(std::unique_ptr<DS_TexParticleGenerator> generator);
    ~DS_ParticlesObj() override;

    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    void Update(SceneTime time) override;
    void OnResize() override {}
    bool NeedsSourceCopy() const override;

    DS_TexParticleGenerator& generator() const;

    std::vector<GeneratorMesh> meshes;
    std::vector<std::uint32_t> quadCounts;  // quads written into each mesh this frame
};

}  // namespace lumivane
