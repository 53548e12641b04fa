/*
 * Loads the slide's picture and band texture from the document resources, fits the scene view to
 * the picture, the screen or a pushed target, and draws the picture, bands, veil and icon overlay
 * through the current device. Every size or mode change ends in Refit. PushTarget and PopTarget
 * keep outer sizes on the shared target stack, and BeginOffscreen, SwapTargets and EndOffscreen
 * move drawing into the render target pair that DrawItems uses for items that read what is drawn
 * so far. OnLostDevice drops the targets and the source texture, and OnResetDevice restores device
 * state and allows the targets to be made again. Update eases the camera between random positions
 * each frame.
 */
#include "layers/background_layer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/layer_device.h"
#include "layers/stage_states.h"
#include "layers/veil_drawing.h"
#include "objects/ab_obj.h"
#include "params/function_controls.h"
#include "params/scene_random.h"
#include "platform/gfx/device.h"

namespace lumivane {

namespace {

// Null when the scene services carry no device; every caller returns early on null.
gfx::Device* Device() {
    return CurrentSceneServices().device;
}

}  // namespace

DS_2D_Light::DS_2D_Light() {
    // Ties ReloadPicture to the picture link through holder_; such calls do nothing until
    // InitResources has set initialized_.
    BindCall(picture, &DS_2D_Light::ReloadPicture, *this, holder_);
}

DS_2D_Light::~DS_2D_Light() = default;

void DS_2D_Light::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lightTag, *this);
}

void DS_2D_Light::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lightTag, *this);
}

void DS_2D_Light::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lightTag, *this);
}

// ---- Fit and targets ------------------------------------------------------

void DS_2D_Light::Refit(std::int32_t mode) {
    // The buffer size starts at zero and is taken from the back buffer when a device exists.
    FitInput input{pictureWidth, pictureHeight, width, height, 0, 0, mode, inTarget};
    if (gfx::Device* device = Device()) {
        const gfx::BackBufferDesc desc = device->backBufferDesc();
        input.bufferWidth = desc.width;
        input.bufferHeight = desc.height;
    }
    // With no device or a zero-size back buffer, the scene size is used instead, clamped to at
    // least 1, so the fit never gets a zero buffer size.
    if (input.bufferWidth == 0 || input.bufferHeight == 0) {
        input.bufferWidth = static_cast<std::uint32_t>(std::max(width, 1));
        input.bufferHeight = static_cast<std::uint32_t>(std::max(height, 1));
    }
    const FitRectangle fitted = FitSceneView(CurrentSceneView(), input);
    // Inside a pushed target the screen mapping is kept, so drawing into a texture leaves the
    // screen-to-scene mapping of the slide unchanged.
    if (!inTarget) {
        CurrentScreenMapping() = MakeScreenMapping(CurrentSceneView(), input, fitted);
    }
}

void DS_2D_Light::SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight) {
    // Inside a target, width and height hold the target's size, so neither they nor the published
    // scene size are overwritten; the view is only refitted in its current mode.
    if (!inTarget) {
        width = sceneWidth;
        height = sceneHeight;
        CurrentSceneSize() = DesignSize();
    }
    Refit(CurrentSceneView().mode);
}

SceneSize DS_2D_Light::DesignSize() const {
    // Items are drawn in picture pixels (the view fits them with the
    // picture), so their areas span the picture whatever the screen's size.
    if (pictureWidth != 0 && pictureHeight != 0 && pictureWidth <= INT32_MAX &&
        pictureHeight <= INT32_MAX) {
        return SceneSize{static_cast<std::int32_t>(pictureWidth),
                         static_cast<std::int32_t>(pictureHeight)};
    }
    return SceneSize{width, height};
}

void DS_2D_Light::SetPicturePosition(std::int32_t mode) {
    // Remembered so that EndOffscreen and OnLostDevice can refit to this mode after off-screen
    // drawing.
    savedMode = mode;
    Refit(mode);
    SetSceneSize(width, height);
}

void DS_2D_Light::PushTarget(const gfx::Texture& target, std::int32_t mode) {
    // Only one mode is kept, while the stack keeps every outer size; PopTarget refits with this
    // mode.
    pushedMode = CurrentSceneView().mode;
    CurrentTargetStack().push_back({width, height});
    inTarget = true;
    // The target's top mip level size becomes the layer's size for the fit.
    width = static_cast<std::int32_t>(target.levelWidth(0));
    height = static_cast<std::int32_t>(target.levelHeight(0));
    Refit(mode);
}

void DS_2D_Light::PopTarget() {
    auto& stack = CurrentTargetStack();
    if (!stack.empty()) {
        width = stack.back().width;
        height = stack.back().height;
        stack.pop_back();
    }
    // inTarget stays true while outer pushes remain on the stack.
    inTarget = !stack.empty();
    Refit(pushedMode);
}

void DS_2D_Light::BeginOffscreen() {
    gfx::Device* device = LayerDrawingDevice();
    // When the pair cannot be made, offscreen_ stays false, so SwapTargets returns the picture and
    // EndOffscreen does nothing.
    if (device == nullptr || !EnsureTargets()) {
        return;  // effects read the picture and everything goes to the back buffer
    }
    // EndOffscreen and OnLostDevice refit back to this mode.
    savedMode = CurrentSceneView().mode;
    targets.Begin(*device);
    offscreen_ = true;
    Refit(kOffscreen);
}

gfx::Texture DS_2D_Light::SwapTargets() {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr || !offscreen_) {
        return pictureTexture;
    }
    return targets.Swap(*device);
}

RenderTargetPair& DS_2D_Light::EndOffscreen(bool clear) {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr || !offscreen_) {
        return targets;
    }
    offscreen_ = false;
    // The view is refitted before the targets end, so the last draws use the screen fit again.
    Refit(savedMode);
    targets.End(*device);
    if (clear) {
        // Opaque black colour and depth 1.
        device->clear(gfx::clearFlags::Target | gfx::clearFlags::ZBuffer, 0xFF000000, 1.0f, 0);
    }
    return targets;
}

void DS_2D_Light::DrawItems(const std::vector<std::shared_ptr<DS_ABObj>>& items,
                            std::int32_t copies) {
    // Items are drawn last to first. Each item that needs a source copy while off-screen uses up
    // one copy: with copies 2, the first such item gets SwapTargets (copies 1) and the second ends
    // off-screen (copies 0), reading the final target; later items draw straight to the back
    // buffer and read the picture.
    sourceTexture = pictureTexture;
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        DS_ABObj& item = **it;
        if (item.NeedsSourceCopy() && offscreen_) {
            --copies;
            sourceTexture = copies > 0 ? SwapTargets() : EndOffscreen(false).current;
        }
        item.Draw(*this);
        // Reset after every item, so an item that takes no copy reads the picture, not an earlier
        // target.
        sourceTexture = pictureTexture;
    }
}

// ---- Lifecycle ------------------------------------------------------------

void DS_2D_Light::InitResources() {
    // Set before ReloadPicture, which returns at once while it is false.
    initialized_ = true;
    ReloadPicture();
    // The band texture stays empty without resources or when the camera's border set is empty.
    borderTexture.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        const TextureSet& border = resources->GetTextureSet(camera.border.key());
        if (!border.empty()) {
            borderTexture = border.textures.front();
        }
    }
}

void DS_2D_Light::ReloadPicture() {
    if (!initialized_) {
        return;  // the picture loads with the layer's resources
    }
    // Cleared first so a missing set leaves no texture, a zero size and aspect 1; DesignSize then
    // uses the scene size.
    pictureTexture.reset();
    pictureWidth = pictureHeight = 0;
    pictureAspect = 1;
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        const TextureSet& set = resources->GetTextureSet(picture.key());
        if (!set.empty()) {
            pictureTexture = set.textures.front();
            pictureWidth = set.width;
            pictureHeight = set.height;
            pictureAspect = set.aspect;
        }
    }
    WritePictureQuad();
    // Republishes the design size for the new picture and refits.
    SetSceneSize(width, height);
}

void DS_2D_Light::WritePictureQuad() {
    const float pw = static_cast<float>(pictureWidth);
    const float ph = static_cast<float>(pictureHeight);
    // Strip order bottom-left, top-left, bottom-right, top-right; v is 1 at y = ph and 0 at y = 0.
    const TexturedQuad corners{TexturedVertex{0, ph, 0, 0, 1}, TexturedVertex{0, 0, 0, 0, 0},
                               TexturedVertex{pw, ph, 0, 1, 1}, TexturedVertex{pw, 0, 0, 1, 0}};
    pictureQuad.texture = pictureTexture;
    pictureQuad.vertexCount = 4;
    pictureQuad.primitiveType = gfx::PrimitiveType::TriangleStrip;
    pictureQuad.primitiveCount = 2;
    // The mesh fields are set even without a device; the vertex buffer is made once and its
    // contents rewritten on each reload.
    gfx::Device* device = Device();
    if (device == nullptr) {
        return;
    }
    if (!pictureQuad.vertices) {
        pictureQuad.vertices = device->createVertexBuffer(sizeof(corners), 0, TexturedVertex::kFvf,
                                                          gfx::Pool::Managed);
    }
    // When the lock fails, the buffer keeps its previous corners.
    if (void* data = pictureQuad.vertices.lock()) {
        std::memcpy(data, corners.data(), sizeof(corners));
        pictureQuad.vertices.unlock();
    }
}

void DS_2D_Light::OnResetDevice() {
    gfx::Device* device = Device();
    if (device == nullptr) {
        return;
    }
    using gfx::RenderState;
    using gfx::SamplerState;
    using gfx::TextureStageState;
    // Defaults: no lighting or depth, linear mirrored sampling, stage 0 passing texture colour,
    // stage 1 off, and source-alpha blend factors (blending itself is not switched on here).
    device->setRenderState(RenderState::Lighting, 0);
    device->setRenderState(RenderState::ZEnable, 0);
    device->setRenderState(RenderState::ZWriteEnable, 0);
    device->setSamplerState(0, SamplerState::MagFilter, gfx::filter::Linear);
    device->setSamplerState(0, SamplerState::MinFilter, gfx::filter::Linear);
    device->setSamplerState(0, SamplerState::AddressU, gfx::address::Mirror);
    device->setSamplerState(0, SamplerState::AddressV, gfx::address::Mirror);
    device->setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    device->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    device->setRenderState(RenderState::SrcBlend, gfx::blend::SrcAlpha);
    device->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        resources->RestoreDeviceObjects();
    }
    // The targets are made when off-screen drawing first needs them, so a
    // slide that never draws off-screen holds none.
    RenewTargets(*device);
}

void DS_2D_Light::RenewTargets(const gfx::Device& device) {
    // A pair of the back buffer's size is kept when the slide starts again.
    const gfx::BackBufferDesc desc = device.backBufferDesc();
    // A pair of the same size survives the reset; one of any other size is released and made again
    // by EnsureTargets.
    if (targets.width != desc.width || targets.height != desc.height) {
        targets.Release();
    }
    targetsFailed_ = false;
}

bool DS_2D_Light::EnsureTargets() {
    gfx::Device* device = LayerDrawingDevice();
    // Returns at once with a valid pair, or false after a failed attempt until RenewTargets clears
    // the flag.
    if (targets.valid() || targetsFailed_ || device == nullptr) {
        return targets.valid();
    }
    const gfx::BackBufferDesc desc = device->backBufferDesc();
    targetsFailed_ = !targets.Create(*device, desc.width, desc.height);
    return !targetsFailed_;
}

void DS_2D_Light::OnLostDevice() {
    // A loss in the middle of off-screen drawing restores the fit saved by BeginOffscreen without
    // ending the targets.
    if (offscreen_) {
        offscreen_ = false;
        Refit(savedMode);
    }
    targets.Release();
    sourceTexture.reset();
}

void DS_2D_Light::Update(SceneTime time) {
    camera.speed.Advance(time);
    float z = 1, x = 0, y = 0;
    // Only an enabled, running camera moves; otherwise the view gets zoom 1 at offset 0.
    if (camera.enabled.value != 0 && camera.state.value == 1) {
        const double d = camera.speed.phase;
        // After Activate segmentEnd is 0, so the first Update starts a new segment.
        if (d >= camera.segmentEnd) {
            // The next segment: hold still on an even draw, else move to a
            // random position over 5 to 7 phase units.
            camera.segmentStart = d;
            camera.fromX = camera.toX;
            camera.fromY = camera.toY;
            if (SceneRand() % 2 == 0) {
                // toX and toY stay equal to fromX and fromY, so the view holds still for 0.5 phase
                // units.
                camera.segmentEnd = d + 0.5;
            } else {
                // Each target coordinate is uniform in [-1, 1]; the segment then lasts 5 to 7
                // phase units.
                camera.toX = static_cast<float>(SceneRand()) / kSceneRandMax * 2 - 1;
                camera.toY = static_cast<float>(SceneRand()) / kSceneRandMax * 2 - 1;
                camera.segmentEnd = d + (static_cast<float>(SceneRand()) / kSceneRandMax * 2 + 5);
            }
        }
        z = camera.zoom.result;
        // Progress runs from 0 at the segment's start toward 1; a new segment begins once the
        // phase reaches the end, so progress stays below 1.
        const auto progress = static_cast<float>((d - camera.segmentStart) /
                                                 (camera.segmentEnd - camera.segmentStart));
        // Cosine easing: at progress 0.5, f = 0.5, so moving from 0 to 0.8 gives x = 0.4, with
        // slow starts and stops.
        const float f = (1 - std::cos(progress * std::numbers::pi_v<float>)) * 0.5f;
        x = camera.fromX + f * (camera.toX - camera.fromX);
        y = camera.fromY + f * (camera.toY - camera.fromY);
    }
    CurrentSceneView().cameraMatrix = CameraMatrix(CurrentSceneView(), z, x, y);
}

bool DS_2D_Light::Activate() {
    // Clearing the positions and segment bounds makes the next Update start a fresh segment from
    // the centre.
    const bool wasRunning = camera.state.value == 1;
    camera.state.Set(1, nullptr);
    camera.fromX = camera.toX = camera.fromY = camera.toY = 0;
    camera.segmentStart = camera.segmentEnd = 0;
    return wasRunning;
}

// ---- Drawing the slide ----------------------------------------------------

void DS_2D_Light::DrawPicture(std::int32_t /*pass*/) {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    const SceneView& view = CurrentSceneView();
    // The picture quad's world is composed with the view; the target is cleared to transparent
    // black before drawing.
    view.ResetTransforms(*device);
    device->setTransform(gfx::TransformType::World, view.World(pictureQuad.world));
    device->clear(gfx::clearFlags::Target, 0, 1.0f, 0);
    device->setTexture(0, pictureTexture);
    device->setFVF(TexturedVertex::kFvf);
    device->setStreamSource(pictureQuad.vertices, 0, sizeof(TexturedVertex));
    // An opaque picture blended over the cleared target gives the picture
    // itself: drawing it without blending gives the same pixels for less.
    const std::uint32_t blending = device->renderState(gfx::RenderState::AlphaBlendEnable);
    const bool opaque = pictureTexture && !gfx::hasAlpha(pictureTexture.desc().format);
    if (opaque && blending != 0) {
        device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    }
    device->drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
    // The blending state read before the draw is put back.
    if (opaque && blending != 0) {
        device->setRenderState(gfx::RenderState::AlphaBlendEnable, blending);
    }
}

void DS_2D_Light::DrawBorders() {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    const SceneView& view = CurrentSceneView();
    view.ResetTransforms(*device);
    device->setTransform(gfx::TransformType::World, view.World(view.worldIdentity));
    device->setTexture(0, borderTexture);
    device->setFVF(TexturedVertex::kFvf);
    for (const TexturedQuad& band : view.borderQuads) {
        // Bands outside the screen are skipped; with an empty border texture the bands draw
        // untextured.
        if (!view.OnScreen(band)) {
            continue;
        }
        // Each band is drawn from memory as a two-triangle strip.
        device->drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, band.data(),
                                sizeof(TexturedVertex));
    }
}

void DS_2D_Light::DrawTransition(const ScreenColorQuad& quad) {
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // The veil turns blending off again, so the next frame's picture draws
    // the same as the first frame's; stage 0 takes the texture again.
    DrawVeil(*device, quad);
    // The veil leaves stage 0 reading other arguments, so colour and alpha are pointed back at the
    // texture.
    device->setTextureStageState(0, gfx::TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(0, gfx::TextureStageState::AlphaArg1, gfx::textureArg::Texture);
}

void DS_2D_Light::DrawIconLayer(std::span<const ScreenTexturedVertex> triangles,
                                const gfx::Texture& icons) {
    gfx::Device* device = LayerDrawingDevice();
    // Fewer than 3 vertices draw nothing; a remainder is dropped, so 7 vertices draw 2 triangles.
    if (device == nullptr || triangles.size() < 3) {
        return;
    }
    using gfx::TextureStageState;
    // Colour comes from the texture alone; alpha is texture alpha times vertex diffuse alpha.
    BlendBySourceAlpha(*device);
    device->setRenderState(gfx::RenderState::ZEnable, 0);
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::Modulate);
    device->setTextureStageState(0, TextureStageState::AlphaArg1, gfx::textureArg::Texture);
    device->setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::Diffuse);
    device->setTexture(0, icons);
    device->setFVF(ScreenTexturedVertex::kFvf);
    device->drawPrimitiveUP(gfx::PrimitiveType::TriangleList,
                            static_cast<std::uint32_t>(triangles.size() / 3), triangles.data(),
                            sizeof(ScreenTexturedVertex));
    // Back to the stage defaults that the next frame's items expect.
    device->setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::Current);
    // Blending is left off after the overlay.
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
}

}  // namespace lumivane
