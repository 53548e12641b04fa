#include "layers/flame_light.h"

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/layer_device.h"
#include "layers/quad_mesh.h"
#include "layers/stage_states.h"
#include "platform/gfx/device.h"

namespace lumivane {

void DS_FlameLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, flameTag, *this);
}

void DS_FlameLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, flameTag, *this);
}

void DS_FlameLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, flameTag, *this);
}

// ---- Resources ---------------------------------------------------------------

void DS_FlameLight::InitResources() {
    DS_2D_Light::InitResources();
    if (!distortion.Load()) {
        postProcess.Set(0, nullptr);
    }
    ready_ = true;
    ReloadPicture();
    // The band has no mask: the fire draws its own pattern ("AsEffect").
    fire.InitResources(gfx::Texture{});
}

void DS_FlameLight::ReloadPicture() {
    DS_2D_Light::ReloadPicture();
    if (!ready_) {
        return;  // the quads are made with the layer's resources
    }
    distortion.Fit(pictureWidth, pictureHeight);
    const float w = static_cast<float>(pictureWidth);
    const float h = static_cast<float>(pictureHeight);
    const float bottom = (1 + 0.005f * static_cast<float>(fireOffset.value)) * h;
    const float top = bottom - 0.65f * h;
    WriteQuadMesh(fireQuad,
                  {TexturedVertex{0, top, 0, 0, 0}, TexturedVertex{w, top, 0, 1, 0},
                   TexturedVertex{0, bottom, 0, 0, 0.95f}, TexturedVertex{w, bottom, 0, 1, 0.95f}});
}

void DS_FlameLight::OnResetDevice() {
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr) {
        return;
    }
    using gfx::RenderState;
    using gfx::SamplerState;
    using gfx::TextureStageState;
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::Lighting, 0);
    device->setTransform(gfx::TransformType::World, Matrix::identity());
    device->setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    for (std::uint32_t sampler = 0; sampler < 4; ++sampler) {
        device->setSamplerState(sampler, SamplerState::MagFilter, gfx::filter::Linear);
        device->setSamplerState(sampler, SamplerState::MinFilter, gfx::filter::Linear);
    }
    device->setSamplerState(0, SamplerState::AddressU, gfx::address::Clamp);
    device->setSamplerState(0, SamplerState::AddressV, gfx::address::Clamp);
    BlendBySourceAlpha(*device);
    device->setRenderState(RenderState::ZEnable, 0);
    DS_2D_Light::SetSceneSize(width, height);
    // Brush masks let go before the reset are made again here, as the plain
    // layer does, so the slide's effects keep their masks.
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        resources->RestoreDeviceObjects();
    }
    RenewTargets(*device);
    if (NeedsOffscreen()) {
        EnsureTargets();
    }
}

void DS_FlameLight::OnLostDevice() {
    DS_2D_Light::OnLostDevice();
    // The haze's effect still reads the last frame's render target, which
    // must go before the device can be reset.
    distortion.effect.releaseTextures();
}

// ---- Frames --------------------------------------------------------------------

void DS_FlameLight::Update(SceneTime time) {
    fire.Advance(time);
    DS_2D_Light::Update(time);
    distortion.Update(time);
}

void DS_FlameLight::DrawPicture(std::int32_t pass) {
    DS_2D_Light::DrawPicture(pass);
    if (flameOn.value != 0) {
        DrawFire();
    }
}

void DS_FlameLight::DrawFire() {
    if (!fire.effect) {
        return;
    }
    fire.SetFlameValues(fireQuad.world);
    fire.effect.setTechnique("AsEffect");
    DrawWithEffect(fireQuad, fire.effect);
}

void DS_FlameLight::DrawBorders() {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // Off-screen drawing still running here is the layer's own: the slide
    // counts it among the copies, so its items never end it. Without render
    // targets it never began, and the frame is already on the screen.
    if (offscreen()) {
        const gfx::Texture frame = EndOffscreen(false).current;
        distortion.Draw(*device, frame);
    }
    device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    DS_2D_Light::DrawBorders();
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 1);
}

}  // namespace lumivane
