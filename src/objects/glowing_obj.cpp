/*
 * Runs the glow object. The constructor fits the sprite geometry to the image aspect and binds
 * resources. When scene resources are installed, it also takes a kGlowTargetSize-square render
 * target under a fresh GUID. Update calls the item's PrepareFrame ahead of the clock, then moves
 * the sprites and rebuilds quads. Draw composes the glow first and then draws the sprites with
 * "Common", so the sprites end up above their own glow.
 */
#include "objects/glowing_obj.h"

#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "objects/effect_program.h"
#include "objects/effect_sprite_ctrl.h"
#include "objects/fx_obj.h"

namespace lumivane {

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> constructor)
    : DS_ABObj(std::move(constructor)),
      ParticleGeomArray(owner(), EffectSpriteAspect(owner())),
      glowTargetId(Guid::New()) {
    owner().BindResources();
    // Without scene resources glowTarget stays null, so DrawGlow returns at once and only the
    // sprites are drawn.
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        glowTarget = resources->GetRenderTarget(glowTargetId, kGlowTargetSize, kGlowTargetSize);
    }
}

DS_GlowingObj::~DS_GlowingObj() = default;

DS_GlowEffectCtrl& DS_GlowingObj::owner() const {
    return static_cast<DS_GlowEffectCtrl&>(*constructor());
}

void DS_GlowingObj::Update(SceneTime time) {
    DS_GlowEffectCtrl& c = owner();
    c.PrepareFrame();
    c.AdvanceTime(time);
    UpdateSprites();
    RebuildVertices();
}

void DS_GlowingObj::DrawGlow(DS_ABRender& render) {
    if (glowTarget == nullptr || !glowTarget->texture) {
        return;
    }
    DS_GlowEffectCtrl& c = owner();
    gfx::Effect& effect = c.effect;
    const std::uint32_t rgb = c.glowColor.value;
    // Channels go from 0–255 to 0–1; for example, red 255 becomes 1.0. The fourth component
    // carries glowStrength.result instead of a colour alpha.
    const Vector4 blendColor{static_cast<float>(ColorRed(rgb)) / 255,
                             static_cast<float>(ColorGreen(rgb)) / 255,
                             static_cast<float>(ColorBlue(rgb)) / 255, c.glowStrength.result};

    // The sprites' shapes into the glow target, fitted like an off-screen frame.
    effect.setTexture("Texture1", c.glowTexture);
    effect.setTechnique("Blend_Max");
    // The same mesh that the sprite pass draws is drawn here into the glow target, using
    // glowTexture.
    DrawIntoTarget(render, *glowTarget,
                   [&] { render.DrawColoredIndexedWithEffect(mesh, effect); });

    // The glow over the picture drawn so far.
    effect.setTechnique(c.blendMode.value == 1 ? "Blend_Screen" : "Blend_Normal");
    effect.setVector("BlendColor", blendColor);
    // Texture1 is switched from glowTexture to the layer's copy of the picture, which
    // NeedsSourceCopy requests.
    effect.setTexture("Texture1", render.GetSourceTexture());
    effect.setTexture("Texture2", glowTarget->texture);
    render.DrawWithEffect(render.GetPictureQuad(), effect);
}

void DS_GlowingObj::Draw(DS_ABRender& render) {
    DS_GlowEffectCtrl& c = owner();
    if (!c.effect) {
        return;
    }
    DrawGlow(render);
    // DrawGlow left a blend technique and the picture copy bound, so both are reset before the
    // sprites are drawn.
    c.effect.setTechnique("Common");
    c.effect.setTexture("Texture1", c.spriteTexture);
    render.DrawColoredIndexedWithEffect(mesh, c.effect);
}

}  // namespace lumivane
