/*
 * Builds and runs the effect-drawn sprite object. The constructor gives the item to DS_ABObj and
 * sizes the sprite geometry by the image's aspect. Update advances the item's clock before moving
 * the sprites and rebuilding their quads, and Draw lets the item set its effect values before the
 * mesh is drawn.
 */
#include "objects/fx_obj.h"

#include <cmath>
#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "objects/effect_sprite_ctrl.h"

namespace lumivane {

float EffectSpriteAspect(const DS_FXParticleSystemCtrl& constructor) {
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr || constructor.texture.empty()) {
        return 1;
    }
    const float aspect = resources->GetTextureSet(constructor.texture.key()).aspect;
    // A non-finite or non-positive aspect, such as NaN or 0, falls back to 1.
    return std::isfinite(aspect) && aspect > 0 ? aspect : 1;
}

DS_FXObj::DS_FXObj(std::unique_ptr<DS_FXParticleSystemCtrl> constructor)
    : DS_ABObj(std::move(constructor)), ParticleGeomArray(owner(), EffectSpriteAspect(owner())) {
    owner().BindResources();
}

DS_FXObj::~DS_FXObj() = default;

DS_FXParticleSystemCtrl& DS_FXObj::owner() const {
    return static_cast<DS_FXParticleSystemCtrl&>(*constructor());
}

void DS_FXObj::Draw(DS_ABRender& render) {
    DS_FXParticleSystemCtrl& c = owner();
    if (!c.effect) {
        return;
    }
    c.PrepareEffect(render);
    render.DrawColoredIndexedWithEffect(mesh, c.effect);
}

void DS_FXObj::Update(SceneTime time) {
    // The order matters: the clock first, then the sprites, then the vertices built from them.
    owner().AdvanceTime(time);
    UpdateSprites();
    RebuildVertices();
}

}  // namespace lumivane
