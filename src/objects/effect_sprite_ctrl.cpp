#include "objects/effect_sprite_ctrl.h"

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "objects/fx_obj.h"
#include "objects/glowing_obj.h"

namespace lumivane {

namespace {

gfx::Texture FirstPicture(DocumentResources& resources, const DS_ImageFileLink& link) {
    if (link.empty()) {
        return {};
    }
    const TextureSet& set = resources.GetTextureSet(link.key());
    return set.empty() ? gfx::Texture() : set.textures.front();
}

}  // namespace

std::unique_ptr<DS_ABObj> DS_FXParticleSystemCtrl::CreateObject() {
    std::unique_ptr<DS_BaseSpriteProp> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_FXObj>(std::unique_ptr<DS_FXParticleSystemCtrl>(
        static_cast<DS_FXParticleSystemCtrl*>(copy.release())));
}

void DS_FXParticleSystemCtrl::BindResources() {
    effect.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        effect = resources->GetEffect(effectLink.key());
    }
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
    glowTexture.reset();
    spriteTexture.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        glowTexture = FirstPicture(*resources, maskTexture);
        spriteTexture = FirstPicture(*resources, texture);
    }
}

}  // namespace lumivane
