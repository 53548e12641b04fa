/*
 * Forwards the object's update, draw and source-copy question to the generator copy it owns, and
 * sizes the generator meshes.
 */
#include "objects/particles_obj.h"

#include <utility>

#include "objects/particle_generators.h"

namespace lumivane {

bool GeneratorMesh::Resize(std::uint32_t n) {
    // Zero quads clears the draw counts and returns false, so the caller records 0 quads for that
    // mesh.
    if (n == 0) {
        mesh.vertexCount = 0;
        mesh.indexedPrimitiveCount = 0;
        return false;
    }
    return SizeForQuads(n);
}

DS_ParticlesObj::DS_ParticlesObj(std::unique_ptr<DS_TexParticleGenerator> generator)
    : DS_ABObj(std::move(generator)) {
    // The generator learns its object here, before any Update or Draw.
    this->generator().InitObject(*this);
}

DS_ParticlesObj::~DS_ParticlesObj() = default;

DS_TexParticleGenerator& DS_ParticlesObj::generator() const {
    return static_cast<DS_TexParticleGenerator&>(*constructor());
}

void DS_ParticlesObj::Draw(DS_ABRender& render) {
    generator().DrawObject(render, *this);
}

void DS_ParticlesObj::Update(SceneTime time) {
    generator().UpdateObject(time, *this);
}

bool DS_ParticlesObj::NeedsSourceCopy() const {
    return generator().NeedsSourceCopy();
}

}  // namespace lumivane
