#include "objects/glowing_obj.h"

#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "layers/scene_view.h"
#include "objects/effect_sprite_ctrl.h"
#include "objects/fx_obj.h"
#include "platform/gfx/device.h"

namespace lumivane {

DS_GlowingObj::DS_GlowingObj(std::unique_ptr<DS_GlowEffectCtrl> constructor)
    : DS_ABObj(std::move(constructor)),
      ParticleGeomArray(owner(), EffectSpriteAspect(owner())),
      glowTargetId(Guid::New()) {
    owner().BindResources();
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
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr || glowTarget == nullptr || !glowTarget->texture) {
        return;
    }
    DS_GlowEffectCtrl& c = owner();
    gfx::Effect& effect = c.effect;
    const std::uint32_t rgb = c.glowColor.value;
    const Vector4 blendColor{static_cast<float>(ColorRed(rgb)) / 255,
                             static_cast<float>(ColorGreen(rgb)) / 255,
                             static_cast<float>(ColorBlue(rgb)) / 255, c.glowStrength.result};

    // The sprites' shapes into the glow target, fitted like an off-screen frame.
    effect.setTexture("Texture1", c.glowTexture);
    effect.setTechnique("Blend_Max");
    const gfx::Surface savedTarget = device->renderTarget();
    const gfx::Surface savedDepth = device->depthStencilSurface();
    const gfx::Viewport savedViewport = device->viewport();
    device->setRenderTarget(glowTarget->surface);
    device->setDepthStencilSurface(gfx::Surface());
    render.PushTarget(glowTarget->texture, kOffscreen);
    CurrentSceneView().ResetTransforms(*device);
    device->clear(gfx::clearFlags::Target, 0, 1.0f, 0);
    render.DrawColoredIndexedWithEffect(mesh, effect);
    render.PopTarget();
    CurrentSceneView().ResetTransforms(*device);
    device->setRenderTarget(savedTarget);
    device->setDepthStencilSurface(savedDepth);
    device->setViewport(savedViewport);

    // The glow over the picture drawn so far.
    effect.setTechnique(c.blendMode.value == 1 ? "Blend_Screen" : "Blend_Normal");
    effect.setVector("BlendColor", blendColor);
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
    c.effect.setTechnique("Common");
    c.effect.setTexture("Texture1", c.spriteTexture);
    render.DrawColoredIndexedWithEffect(mesh, c.effect);
}

}  // namespace lumivane
