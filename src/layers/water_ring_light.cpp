/*
 * Runs the water ring layer around its WaterSurface. InitResources turns the stored integers into
 * the surface's factors, builds the eye's view and sizes the grid. OnResetDevice sets the device
 * states and remakes the grid's buffers, projection and targets. Each Update adds any drop that is
 * due, steps the simulation and rewrites the vertex buffer; DrawPicture or DrawBorders then pass
 * the picture or the off-screen frame to DrawWater. storedWidth and storedHeight keep the last
 * scene size, so a reset or a new picture position can apply it again.
 */
#include "layers/water_ring_light.h"

#include <algorithm>
#include <numbers>

#include "document/document_resources.h"
#include "layers/layer_device.h"
#include "layers/stage_states.h"

namespace lumivane {

namespace {

constexpr Vector3 kEye{0, 120, 0};
// Fixed per Update call, so how fast the ripples spread in real time follows how often Update
// runs.
constexpr std::uint32_t kSimulationSteps = 4;

}  // namespace

// With the header's per-unit scales, the defaults give 30 / 60 = 0.5 drops per second, a specular
// of 0.9 and a shininess power of 40.
DS_WaterRingLight::DS_WaterRingLight() {
    dropRate.SetScale(1.0f / 60.0f, 0.0f);
    specular.SetScale(0.01f, 0.0f);
    shininess.SetScale(0.8f, 0.0f);
}

void DS_WaterRingLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, waterRingTag, *this);
}

void DS_WaterRingLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, waterRingTag, *this);
}

void DS_WaterRingLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, waterRingTag, *this);
}

float DS_WaterRingLight::PictureAspectOrOne() const {
    // A missing picture counts as square.
    return pictureWidth != 0 && pictureHeight != 0
               ? static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth)
               : 1.0f;
}

// ---- Resources -----------------------------------------------------------------

void DS_WaterRingLight::InitResources() {
    DS_2D_Light::InitResources();
    RefractionTable();
    // The eye looks down at the water from 120 units above its middle.
    eyeMatrix = rotationX(-std::numbers::pi_v<float> / 2);
    eyeMatrix.m[3][0] = kEye.x;
    eyeMatrix.m[3][1] = kEye.y;
    eyeMatrix.m[3][2] = kEye.z;
    waterView = inverse(eyeMatrix).value_or(Matrix::identity());
    surface.speedFactor = static_cast<float>(waveSpeed.value) * 0.02f + 1.0f;
    // The default dropStrength 50 gives 50 x 0.007 + 0.1 = 0.45.
    surface.strength = static_cast<float>(dropStrength.value) * 0.01f * 0.7f + 0.1f;
    const auto v = static_cast<float>(damping.value);
    // Two slopes that meet at 50: 0 gives 0.9, 50 gives 0.99 and 100 gives 0.999, so the upper
    // half of the range only tunes how slowly the ripples die.
    surface.dampingFactor = v < 50 ? v * 0.09f * 0.02f + 0.9f : (v - 50) * 0.009f * 0.02f + 0.99f;
    surface.depthFactor = static_cast<float>(depth.value) * 0.01f;
    RebuildGrid();
}

void DS_WaterRingLight::RebuildGrid() {
    // Resize zeroes the cells and sets the counts that MakeBuffers sizes from; without a device
    // the grid has no buffers and DrawWater draws nothing.
    const float aspect = PictureAspectOrOne();
    surface.Resize(WaterGrid(resolution.value, rowDensity.value, aspect), aspect);
    if (gfx::Device* device = CurrentSceneServices().device) {
        surface.MakeBuffers(*device);
    }
    // Each rebuilt grid starts with one drop, at the strength just set.
    surface.Drop();
}

void DS_WaterRingLight::OnResetDevice() {
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr) {
        return;
    }
    using gfx::RenderState;
    using gfx::TextureStageState;
    // The blend factors are set for later use, but blending starts off.
    BlendBySourceAlpha(*device);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
    device->setRenderState(RenderState::ZFunc, gfx::cmp::LessEqual);
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::ShadeMode, gfx::shade::Gouraud);
    device->setRenderState(RenderState::ZEnable, 0);
    // Lighting is on only while the water draws, so that the slide's items
    // (which carry no normals) draw unlit as on every other layer.
    device->setRenderState(RenderState::Lighting, 0);
    for (std::uint32_t stage = 0; stage < 2; ++stage) {
        device->setTextureStageState(stage, TextureStageState::ColorOp, gfx::textureOp::Disable);
        device->setTextureStageState(stage, TextureStageState::AlphaOp, gfx::textureOp::Disable);
        device->setTextureStageState(stage, TextureStageState::ColorArg1, gfx::textureArg::Texture);
        device->setTextureStageState(stage, TextureStageState::ColorArg2, gfx::textureArg::Current);
        device->setTextureStageState(stage, TextureStageState::TexCoordIndex, 0);
    }
    device->setSamplerState(0, gfx::SamplerState::MagFilter, gfx::filter::Linear);
    device->setSamplerState(0, gfx::SamplerState::MinFilter, gfx::filter::Linear);
    // Refracted texture coordinates can pass 0 or 1 near the edges; mirroring keeps them on the
    // picture.
    device->setSamplerState(0, gfx::SamplerState::AddressU, gfx::address::Mirror);
    device->setSamplerState(0, gfx::SamplerState::AddressV, gfx::address::Mirror);
    // As every layer does, the document's brush masks, effects and fonts
    // come back after a reset.
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        resources->RestoreDeviceObjects();
    }
    // Remakes the buffers lost with the device; the cells restart from zero with one drop.
    RebuildGrid();
    SetSceneSize(storedWidth, storedHeight);
    RenewTargets(*device);
    if (NeedsOffscreen()) {
        EnsureTargets();
    }
}

void DS_WaterRingLight::OnLostDevice() {
    // The buffers live in the default pool and go with the lost device; OnResetDevice remakes
    // them, and the cells are kept.
    DS_2D_Light::OnLostDevice();
    surface.ReleaseBuffers();
}

// ---- Size and view ---------------------------------------------------------------

Matrix DS_WaterRingLight::WaterProjection(std::int32_t sceneWidth, std::int32_t sceneHeight) const {
    // Half extents fitted to the surface: when a * s > 1 the picture is taller than the scene, so
    // the height of 30 fills it (e = 15) and the width follows the scene; otherwise the width 30 /
    // a fills it. Example: a 0.5625 picture on a 1000 x 1000 scene gives a * s = 0.5625, so f = e
    // = 26.7 and the 30-unit height leaves bands above and below.
    const float a = PictureAspectOrOne();
    const float s = static_cast<float>(sceneWidth) / static_cast<float>(sceneHeight);
    float f = 0;
    float e = 0;
    if (a * s > 1) {
        f = s * 15;
        e = 15;
    } else {
        f = 30 / a * 0.5f;
        e = f / s;
    }
    // The surface lies 120 units below the eye, behind the camera of the
    // view, so the depth range reaches back to it.
    return orthoOffCenterLH(-f, f, -e, e, -2000, 2000);
}

void DS_WaterRingLight::SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight) {
    storedWidth = sceneWidth;
    storedHeight = sceneHeight;
    // Recorded first so a reset can reapply it; a zero side would break the ratio s in
    // WaterProjection, so nothing else changes.
    if (sceneWidth == 0 || sceneHeight == 0) {
        return;
    }
    DS_2D_Light::SetSceneSize(sceneWidth, sceneHeight);
    waterProjection = WaterProjection(sceneWidth, sceneHeight);
}

void DS_WaterRingLight::SetPicturePosition(std::int32_t positionMode) {
    DS_2D_Light::SetPicturePosition(positionMode);
    SetSceneSize(storedWidth, storedHeight);
}

Matrix DS_WaterRingLight::WaterViewForScene() const {
    const SceneView& view = CurrentSceneView();
    // Layer, camera and placement act in picture pixels: their pan becomes a share of the picture,
    // then surface units placed before the eye's view, while their scale stays after it. Example:
    // a pan of 192 at scale 1 on a 1920-pixel picture gives kx = 0.1, and on a 53.3-unit surface
    // ox = 5.3 + 26.7 = 32. The max with 1 covers a missing picture.
    Matrix m = view.layerMatrix * view.cameraMatrix * view.placementMatrix;
    const float pw = static_cast<float>(std::max(pictureWidth, 1u));
    const float ph = static_cast<float>(std::max(pictureHeight, 1u));
    const float kx = m.m[3][0] / m.m[0][0] / pw;
    const float kz = m.m[3][1] / m.m[1][1] / ph;
    const float ox = surface.width * kx + surface.width * 0.5f;
    const float oz = surface.height * kz + surface.height * 0.5f;
    // Cleared so the pan is not applied twice.
    m.m[3][0] = 0;
    m.m[3][1] = 0;
    return translation(ox, 0, oz) * waterView * m *
           translation(-surface.width / 2, surface.height / 2, 0);
}

// ---- Frames ----------------------------------------------------------------------

void DS_WaterRingLight::Update(SceneTime time) {
    DS_2D_Light::Update(time);
    // If scene time moves back, the last drop follows it; otherwise no drop would fall until time
    // passed the old point.
    if (time < lastDrop) {
        lastDrop = time;
    }
    // A rate of 0 makes the interval infinite: only the grid's own drop.
    if (time - lastDrop > 1 / static_cast<double>(dropRate.result)) {
        surface.Drop();
        lastDrop = time;
    }
    for (std::uint32_t step = 0; step < kSimulationSteps; ++step) {
        surface.Step();
    }
    // Discard, since every vertex is rewritten; if no memory comes back the vertices stay as they
    // were, though the simulation has advanced.
    auto* vertices =
        static_cast<WaterVertex*>(surface.vertexBuffer.lock(0, 0, gfx::lockFlags::Discard));
    if (vertices != nullptr) {
        surface.BuildVertices(vertices, kEye);
        surface.vertexBuffer.unlock();
    }
}

void DS_WaterRingLight::DrawPicture(std::int32_t pass) {
    // Mode 1 leaves the picture to the base, drawn off-screen; the water is applied to the whole
    // frame in DrawBorders.
    if (mode.value == 1) {
        DS_2D_Light::DrawPicture(pass);
        return;
    }
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // Only the colour is cleared, to 0, before the water, which covers only the surface's fitted
    // area.
    device->clear(gfx::clearFlags::Target, 0, 1.0f, 0);
    DrawWater(*device, pictureTexture);
}

void DS_WaterRingLight::DrawBorders() {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // Without render targets the frame never went off-screen and is on the
    // screen already.
    if (mode.value == 1 && offscreen()) {
        const gfx::Texture frame = EndOffscreen(false).current;
        device->clear(gfx::clearFlags::Target | gfx::clearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
        DrawWater(*device, frame);
    }
    DS_2D_Light::DrawBorders();
}

void DS_WaterRingLight::DrawWater(gfx::Device& device, const gfx::Texture& texture) {
    // No buffers, no drawing; the device's states stay untouched.
    if (!surface.vertexBuffer || !surface.indexBuffer) {
        return;
    }
    using gfx::RenderState;
    using gfx::TextureStageState;
    SelectStage0(device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::Current);
    device.setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    device.setTransform(gfx::TransformType::World, world);
    device.setTransform(gfx::TransformType::View, WaterViewForScene());
    device.setTransform(gfx::TransformType::Projection, waterProjection);

    gfx::Light light;
    light.type = gfx::LightType::Directional;
    light.diffuse = {lightColour.x, lightColour.y, lightColour.z, lightColour.w};
    light.specular = {1, 1, 1, 0};
    light.direction = lightDirection;
    device.setLight(0, light);
    device.lightEnable(0, true);
    gfx::Material material;
    material.diffuse = {0, 0, 0, 1};
    const float s = specular.result;
    material.specular = {s, s, s, 0};
    material.power = shininess.result;
    device.setMaterial(material);
    device.setRenderState(RenderState::Lighting, 1);
    device.setRenderState(RenderState::SpecularEnable, 1);
    device.setRenderState(RenderState::AlphaBlendEnable, 0);

    device.setTexture(0, texture);
    device.setFVF(surface.vertexBuffer.fvf());
    device.setStreamSource(surface.vertexBuffer, 0, sizeof(WaterVertex));
    device.setIndices(surface.indexBuffer);
    // A strip of n indices gives n - 2 triangles.
    device.drawIndexedPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 0, surface.vertexCount, 0,
                                surface.indexCount - 2);

    // Lighting, specular and the water's transforms are undone for what the layer draws next.
    device.setRenderState(RenderState::Lighting, 0);
    device.setRenderState(RenderState::SpecularEnable, 0);
    CurrentSceneView().ResetTransforms(device);
}

}  // namespace lumivane
