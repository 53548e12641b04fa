/*
 * Builds and draws the fake lake on top of the plain layer. InitResources brings in or makes the
 * ripple map, sets ready_, and calls ReloadPicture. ReloadPicture then rebuilds the lake's
 * vertices and the square copy of the picture used as the reflection; before ready_ is set, a
 * reload only refreshes the plain layer. The reflection is a default-pool render target, so
 * OnLostDevice drops it and OnResetDevice makes it again. Each frame, Update turns the bump matrix
 * and DrawPicture draws the picture, the rippled reflection and then the tint and haze veils.
 */
#include "layers/fake_lake.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "document/document_resources.h"
#include "document/guid.h"
#include "layers/layer_device.h"
#include "layers/stage_states.h"
#include "layers/target_scope.h"
#include "layers/veil_drawing.h"
#include "platform/gfxutil/normal_map.h"

namespace lumivane {

namespace {

constexpr std::int32_t kMaxReflectionDetail = 4;  // 2048 x 2048

// The alpha is clamped to [0, 1], scaled to 0-255, truncated and put in the top byte. For example,
// 0.248 gives 63.24, so 63 (0x3F) goes over the colour.
std::uint32_t WithAlpha(std::uint32_t rgb, float alpha) {
    return static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255) << 24 | rgb;
}

}  // namespace

// Each constructed layer gets a new bump key; Transfer carries the key, so a read layer takes its
// stored one.
FakeLake2D::FakeLake2D() : bumpId(Guid::New()) {
    speed.SetScale(0.02f, 0.0f);
    rippleRepeat.SetScale(0.01f, 0.0f);
    horizon.SetScale(-0.005f, 0.5f);
    bumpFlatten.SetScale(0.01f, 0.0f);
    tintAlpha.SetScale(0.008f, 0.0f);
    tintFade.SetScale(0.01f, 0.0f);
}

void FakeLake2D::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lakeTag, *this);
}

void FakeLake2D::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lakeTag, *this);
}

void FakeLake2D::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lakeTag, *this);
}

// For example, a stored 120 gives 0.5 - 0.6 = -0.1, which is raised to 0.001.
float FakeLake2D::LakeFraction() const {
    // A horizon at or above the picture's top (stored 100 or more) would make
    // the lake empty and the haze divide by zero.
    return std::clamp(horizon.result, 0.001f, 1.0f);
}

// ---- Resources -----------------------------------------------------------------

void FakeLake2D::InitResources() {
    DS_2D_Light::InitResources();
    // Set before the ReloadPicture call below, which builds the lake only once ready_ is true.
    ready_ = true;
    // A layer initialised before makes its ripple map again; the first time
    // it takes the one the document keeps, or makes one when there is none.
    bumpTexture.reset();
    if (!generated) {
        GenerateBumpMap();
    } else if (DocumentResources* resources = CurrentSceneServices().resources) {
        bumpTexture = resources->GetBrushTexture(bumpId);
        if (!bumpTexture) {
            GenerateBumpMap();
        }
    }
    generated = false;
    ReloadPicture();
}

void FakeLake2D::ReloadPicture() {
    // The lake reads pictureWidth, pictureHeight and pictureTexture after the plain layer's reload
    // has run.
    DS_2D_Light::ReloadPicture();
    if (!ready_) {
        return;  // the lake is made with the layer's resources
    }
    BuildLake();
    BuildReflection();
}

void FakeLake2D::BuildLake() {
    const auto w = static_cast<float>(pictureWidth);
    const auto ht = static_cast<float>(pictureHeight);
    const float h = LakeFraction();
    // For example, an 800 x 600 picture with h = 0.375 puts the horizon at y = 375.
    const float top = (1 - h) * ht;
    const float r = rippleRepeat.result;
    // Corners top-left, bottom-left, bottom-right, top-right; the picture
    // above the horizon is mirrored into the lake.
    const TwoTexturedVertex tl{0, top, 0, 0.01f, 0.01f, 0, 1 - h};
    // The second coordinates run from 1 - h at the horizon to 1 - 2h at the bottom, so going down,
    // the lake samples the picture upwards from the horizon; h = 0.375 gives 0.625 to 0.25. Above
    // h = 0.5 the bottom value is negative, and stage 1's mirror addressing folds it back.
    const TwoTexturedVertex bl{0, ht, 0, 0.01f, r, 0, 1 - 2 * h};
    const TwoTexturedVertex br{w, ht, 0, r, r, 1, 1 - 2 * h};
    const TwoTexturedVertex tr{w, top, 0, r, 0.01f, 1, 1 - h};
    lake = {tl, bl, br, tl, br, tr};

    const std::uint32_t rgb = std::uint32_t{waterColour.Red()} << 16 |
                              std::uint32_t{waterColour.Green()} << 8 | waterColour.Blue();
    // The tint is strongest at the bottom and weakens toward the horizon. Alpha 0.248 with fade
    // 0.58 gives 0.248 * 0.42, about 0.104, at the horizon.
    const float a = tintAlpha.result;
    const float b = a * (1 - tintFade.result);
    lakeVeil = {
        ColoredVertex{0, ht, 0, WithAlpha(rgb, a)}, ColoredVertex{0, top, 0, WithAlpha(rgb, b)},
        ColoredVertex{w, ht, 0, WithAlpha(rgb, a)}, ColoredVertex{w, top, 0, WithAlpha(rgb, b)}};
    // The haze rises above the horizon by hazeHeight / horizon of the lake's
    // share of the picture.
    const float d =
        std::trunc((ht - top) / std::max(ht, 1.0f) * static_cast<float>(hazeHeight.value) / h);
    // Because ht - top equals h * ht, d comes out close to hazeHeight pixels. The min keeps
    // hazeTop from going above y = 0. The haze starts at the lake veil's top alpha, so the two
    // veils meet without a step.
    const float hazeTop = top - std::min(d, top);
    hazeVeil = {ColoredVertex{0, top, 0, WithAlpha(rgb, b)},
                ColoredVertex{0, hazeTop, 0, WithAlpha(rgb, 0)},
                ColoredVertex{w, top, 0, WithAlpha(rgb, b)},
                ColoredVertex{w, hazeTop, 0, WithAlpha(rgb, 0)}};
}

void FakeLake2D::BuildReflection() {
    // Reset first, so a missing device or picture, or a failed creation, leaves no old reflection.
    reflectionTexture.reset();
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr || !pictureTexture) {
        return;
    }
    // reflectionDetail is clamped to 0-4. The default of 1 gives 256 x 256, and a stored 9 gives
    // 2048.
    const std::uint32_t side = 128u << std::clamp(reflectionDetail.value, 0, kMaxReflectionDetail);
    gfx::Texture target = device->createTexture(side, side, 1, gfx::usage::RenderTarget,
                                                gfx::Format::A8R8G8B8, gfx::Pool::Default);
    if (!target) {
        return;
    }
    // The whole picture is stretched into the square with linear filtering; the lake's second
    // coordinates address it as a unit square.
    device->stretchRect(pictureTexture.surface(0), nullptr, target.surface(0), nullptr,
                        gfx::filter::Linear);
    reflectionTexture = target;
}

void FakeLake2D::GenerateBumpMap() {
    gfx::Device* device = LayerDrawingDevice();
    DocumentResources* resources = CurrentSceneServices().resources;
    if (device == nullptr || resources == nullptr) {
        return;
    }
    // The player's own noise picture (resource 2) when it carries one, else
    // the shared module's fine noise.
    auto usable = [](const TextureSet& set) {
        return !set.empty() && set.textures.front() && set.width != 0 && set.height != 0;
    };
    // The fallback uses the same key as DistortionPass's default bump map. A set is unusable when
    // it has no first texture or a side of zero.
    const TextureSet* noise = &resources->GetTextureSet(FileLinkKey{u"", 2});
    if (!usable(*noise)) {
        noise = &resources->GetTextureSet(FileLinkKey{u"common_res.dll", 62});
    }
    if (!usable(*noise)) {
        return;
    }
    gfx::Texture target =
        device->createTexture(noise->width, noise->height, 1, gfx::usage::RenderTarget,
                              gfx::Format::A8R8G8B8, gfx::Pool::Default);
    if (!target) {
        return;
    }
    device->stretchRect(noise->textures.front().surface(0), nullptr, target.surface(0), nullptr,
                        gfx::filter::Linear);
    {
        // The veil's alpha runs from 0 at the top row to bumpFlatten at the bottom. At the default
        // 1.0 the bottom becomes plain grey, a flat height, so the ripples die away toward the
        // map's bottom.
        TargetScope scope(*device, target);
        // A grey veil flattens the noise towards the bottom.
        const auto w = static_cast<float>(noise->width);
        const auto h = static_cast<float>(noise->height);
        const std::uint32_t grey = 0x808080;
        const float flatten = bumpFlatten.result;
        const ScreenColorQuad veil{ScreenColorVertex{0, 0, 0, 1, WithAlpha(grey, 0)},
                                   ScreenColorVertex{w, 0, 0, 1, WithAlpha(grey, 0)},
                                   ScreenColorVertex{0, h, 0, 1, WithAlpha(grey, flatten)},
                                   ScreenColorVertex{w, h, 0, 1, WithAlpha(grey, flatten)}};
        DrawVeil(*device, veil);
    }
    // The blended target is read back as a height field, turned into normals scaled by
    // bumpAmplitude, and then into a (du, dv) bump texture.
    const gfx::Image heights = device->readBack(target.surface(0));
    bumpTexture = gfx::createBumpTexture(
        *device, gfx::computeNormalMap(heights, static_cast<float>(bumpAmplitude.value)));
}

void FakeLake2D::OnResetDevice() {
    // The plain layer's states, the document's device objects and targets;
    // then what the lake adds: both samplers filtered and mirrored, stage 1's
    // coordinates untransformed, no lighting or culling.
    DS_2D_Light::OnResetDevice();
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr) {
        return;
    }
    using gfx::RenderState;
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setTransform(gfx::TransformType::World, Matrix::identity());
    device->setRenderState(RenderState::Ambient, 0xFFFFFFFF);
    device->setRenderState(RenderState::SpecularEnable, 0);
    device->setSamplerState(1, gfx::SamplerState::MagFilter, gfx::filter::Linear);
    device->setSamplerState(1, gfx::SamplerState::MinFilter, gfx::filter::Linear);
    // Mirroring stage 1's sampler folds the reflection coordinates below 0 back into the picture.
    device->setSamplerState(1, gfx::SamplerState::AddressU, gfx::address::Mirror);
    device->setSamplerState(1, gfx::SamplerState::AddressV, gfx::address::Mirror);
    device->setTextureStageState(1, gfx::TextureStageState::TextureTransformFlags,
                                 gfx::textureTransform::Disable);
    // The render target dropped in OnLostDevice is made again here, but only once InitResources
    // has run.
    if (ready_ && !reflectionTexture) {
        BuildReflection();
    }
}

void FakeLake2D::OnLostDevice() {
    DS_2D_Light::OnLostDevice();
    reflectionTexture.reset();  // a render target: made again after the reset
}

// ---- Frames ----------------------------------------------------------------------

void FakeLake2D::Update(SceneTime time) {
    DS_2D_Light::Update(time);
    speed.Advance(time);
    // Whole turns dropped: the phase grows for as long as the scene plays.
    const auto a =
        static_cast<float>(DropWholePeriods(speed.phase * 0.5 * 9, 2 * std::numbers::pi));
    // This is a rotation by the angle scaled by 0.04, and at angle 0 it equals the default {0.04,
    // 0, 0, 0.04}. The angle is phase * 4.5 with whole turns removed, so phase 1 gives 4.5 rad.
    bumpMatrix = {std::cos(a) * 0.04f, -std::sin(a) * 0.04f, std::sin(a) * 0.04f,
                  std::cos(a) * 0.04f};
}

void FakeLake2D::DrawPicture(std::int32_t pass) {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    device->clear(gfx::clearFlags::ZBuffer, 0, 1.0f, 0);
    DS_2D_Light::DrawPicture(pass);

    using gfx::TextureStageState;
    const SceneView& view = CurrentSceneView();
    view.ResetTransforms(*device);
    device->setTransform(gfx::TransformType::World, view.World(Matrix::identity()));
    // With blending off, the lake replaces the lower part of the picture instead of mixing with
    // it.
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    if (bumpTexture) {
        // Stage 0 reads the clamped ripple map and turns its (du, dv) through bumpMatrix. The
        // result offsets stage 1's lookup of the reflection, which uses the second coordinate set.
        device->setTexture(0, bumpTexture);
        device->setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Clamp);
        device->setSamplerState(0, gfx::SamplerState::AddressV, gfx::address::Clamp);
        device->setTextureStageState(0, TextureStageState::BumpEnvMat00,
                                     gfx::floatBits(bumpMatrix[0]));
        device->setTextureStageState(0, TextureStageState::BumpEnvMat01,
                                     gfx::floatBits(bumpMatrix[1]));
        device->setTextureStageState(0, TextureStageState::BumpEnvMat10,
                                     gfx::floatBits(bumpMatrix[2]));
        device->setTextureStageState(0, TextureStageState::BumpEnvMat11,
                                     gfx::floatBits(bumpMatrix[3]));
        device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::BumpEnvMap);
        device->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
        device->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
        device->setTexture(1, reflectionTexture);
        device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
        device->setTextureStageState(1, TextureStageState::ColorArg1, gfx::textureArg::Texture);
        device->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
        device->setTextureStageState(1, TextureStageState::AlphaOp, gfx::textureOp::SelectArg1);
        device->setTextureStageState(1, TextureStageState::AlphaArg1, gfx::textureArg::Texture);
    } else {
        // Without ripples the lake is the still reflection.
        device->setTexture(0, reflectionTexture);
        device->setTextureStageState(0, TextureStageState::TexCoordIndex, 1);
        SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    }
    device->setFVF(TwoTexturedVertex::kFvf);
    device->drawPrimitiveUP(gfx::PrimitiveType::TriangleList, 2, lake.data(),
                            sizeof(TwoTexturedVertex));

    // Turns stage 1 off and returns stage 0 to the first coordinate set with mirrored addressing.
    // Stage 0 then takes the vertex colour for the untextured veils, which are blended by their
    // alpha.
    device->setTexture(1, gfx::Texture{});
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    device->setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Mirror);
    device->setSamplerState(0, gfx::SamplerState::AddressV, gfx::address::Mirror);
    SelectStage0(*device, gfx::textureArg::Diffuse, gfx::textureArg::Diffuse);
    BlendBySourceAlpha(*device);
    device->setFVF(ColoredVertex::kFvf);
    for (const auto* veil : {&lakeVeil, &hazeVeil}) {
        device->drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, veil->data(),
                                sizeof(ColoredVertex));
    }
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
}

}  // namespace lumivane
