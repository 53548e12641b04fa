/*
 * Runtime side of textured generators: CreateObject wraps a Clone of the item in a
 * DS_ParticlesObj, whose constructor calls InitObject on that copy. InitObject then resolves one
 * image per textureSet entry and the effect. The base Clone returns null, so an item without its
 * own Clone yields no object, and the base update and draw do nothing.
 */
#include "objects/particle_generators.h"

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "objects/effect_program.h"
#include "objects/particles_obj.h"

namespace lumivane {

std::unique_ptr<DS_ABObj> DS_TexParticleGenerator::CreateObject() {
    std::unique_ptr<DS_TexParticleGenerator> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_ParticlesObj>(std::move(copy));
}

std::unique_ptr<DS_TexParticleGenerator> DS_TexParticleGenerator::Clone() const {
    return nullptr;
}

void DS_TexParticleGenerator::SetOwnProgram(std::int64_t id) {
    ownProgram_ = id;
    effectLink.Set(FileLinkKey{kCommonResources, id}, nullptr);
}

void DS_TexParticleGenerator::InitObject(DS_ParticlesObj& target) {
    object = &target;
    textures.clear();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        textures.reserve(textureSet.size());
        for (const DS_ImageFileLink& link : textureSet) {
            GeneratorImage& image = textures.emplace_back();
            // An empty link keeps its empty entry, so image k stays aligned with mesh k.
            if (link.empty()) {
                continue;
            }
            const TextureSet& set = resources->GetTextureSet(link.key());
            if (!set.empty()) {
                image = {set.textures.front(), set.width, set.height};
            }
        }
    }
    effect = ResolveEffect(effectLink, ownProgram_, name);
}

void DS_TexParticleGenerator::UpdateObject(SceneTime, DS_ParticlesObj&) {}

void DS_TexParticleGenerator::DrawObject(DS_ABRender&, DS_ParticlesObj&) {}

}  // namespace lumivane
