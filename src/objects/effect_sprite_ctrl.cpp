/*
 * Turns the effect and glow constructors into runtime objects and binds their resources.
 * CreateObject clones the item and hands the clone to a DS_FXObj or DS_GlowingObj, casting on the
 * assumption that Clone returns an object of the calling level's class. The glow level's
 * BindResources resolves the effect first, then the two textures.
 */
#include "objects/effect_sprite_ctrl.h"

#include "document/scene_services.h"
#include "objects/effect_program.h"
#include "objects/fx_obj.h"
#include "objects/glowing_obj.h"

namespace lumivane {

std::unique_ptr<DS_ABObj> DS_FXParticleSystemCtrl::CreateObject() {
    std::unique_ptr<DS_BaseSpriteProp> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_FXObj>(std::unique_ptr<DS_FXParticleSystemCtrl>(
        static_cast<DS_FXParticleSystemCtrl*>(copy.release())));
}

void DS_FXParticleSystemCtrl::SetOwnProgram(std::int64_t id) {
    ownProgram_ = id;
    // The default link points at the same program, so the fallback in ResolveEffect matters only
    // when a stored link fails.
    effectLink.Set(FileLinkKey{kCommonResources, id}, nullptr);
}

void DS_FXParticleSystemCtrl::BindResources() {
    effect = ResolveEffect(effectLink, ownProgram_, name);
}

void DS_FXParticleSystemCtrl::PrepareEffect(DS_ABRender&) {}

std::unique_ptr<DS_ABObj> DS_GlowEffectCtrl::CreateObject() {
    std::unique_ptr<DS_BaseSpriteProp> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_GlowingObj>(
        std::unique_ptr<DS_GlowEffectCtrl>(static_cast<DS_GlowEffectCtrl*>(copy.release())));
}

void DS_GlowEffectCtrl::BindResources() {
    DS_FXParticleSystemCtrl::BindResources();
    glowTexture = FirstPicture(maskTexture);
    spriteTexture = FirstPicture(texture);
}

}  // namespace lumivane
