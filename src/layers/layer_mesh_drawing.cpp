// The layer's services for scene items that bring their own geometry:
// effect-driven quads and grids, coloured sprite quads, loaded meshes, the
// emission-area overlay and the pulsing quad.

#include <algorithm>
#include <chrono>
#include <cmath>

#include "document/scene_services.h"
#include "layers/background_layer.h"
#include "layers/stage_states.h"
#include "platform/gfx/device.h"
#include "platform/gfxutil/x_mesh.h"

namespace lumivane {

namespace {

using gfx::PrimitiveType;
using gfx::RenderState;
using gfx::TextureStageState;

// Null unless a device is installed and its status is Ok, so every draw method below returns
// without drawing while the device is lost.
gfx::Device* DrawingDevice() {
    gfx::Device* device = CurrentSceneServices().device;
    return device != nullptr && device->status() == gfx::DeviceStatus::Ok ? device : nullptr;
}

// Runs `draw` once per pass of the effect's current technique.
template <class Draw>
void ForEachPass(gfx::Effect& effect, Draw&& draw) {
    // begin reports the technique's pass count; a pass whose beginPass fails is skipped without
    // endPass, and end runs even when there are no passes.
    const std::uint32_t passes = effect.begin();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (effect.beginPass(pass)) {
            draw();
            effect.endPass();
        }
    }
    effect.end();
}

void DrawIndexed(gfx::Device& device, const RenderMesh& mesh, std::uint32_t primitives) {
    // A batch size of 0 means no batching; otherwise one draw suffices while the primitives fit in
    // one batch.
    if (mesh.batchPrimitives == 0 || primitives <= mesh.batchPrimitives) {
        device.drawIndexedPrimitive(PrimitiveType::TriangleList, 0, 0, mesh.vertexCount, 0,
                                    primitives);
        return;
    }
    // Quad lists past the 16-bit indices: each batch starts at its first
    // quad's vertex and reuses the indices of the first batch.
    for (std::uint32_t first = 0; first < primitives; first += mesh.batchPrimitives) {
        const std::uint32_t count = std::min(mesh.batchPrimitives, primitives - first);
        // Primitives come two per quad and quads four vertices each, so primitive first belongs to
        // the quad starting at vertex 2 × first. With batches of 32 766 and 40 000 primitives, the
        // second draw starts at vertex 65 532 and spans 7 234 primitives over 14 468 vertices; the
        // inner min keeps the subtraction from wrapping when base passes vertexCount.
        const std::uint32_t base = 2 * first;
        device.drawIndexedPrimitive(
            PrimitiveType::TriangleList, static_cast<std::int32_t>(base), 0,
            std::min(2 * count, mesh.vertexCount - std::min(base, mesh.vertexCount)), 0, count);
    }
}

// Vertex stream from offset 0 with the caller's stride, which must match the format given.
void Bind(gfx::Device& device, const RenderMesh& mesh, std::uint32_t fvf, std::uint32_t stride) {
    device.setFVF(fvf);
    device.setStreamSource(mesh.vertices, 0, stride);
    device.setIndices(mesh.indices);
}

// The overlay's pulse: 207 sin²(k s) + 48 over a clock in seconds that wraps
// every 1000 s.
std::uint32_t PulseAlpha(float k) {
    using namespace std::chrono;
    // Milliseconds of the steady clock; whole seconds are taken modulo 1000 before the millisecond
    // fraction is added back, so s stays below 1000 and the float keeps millisecond resolution.
    const auto now = duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
    const float s = static_cast<float>((now / 1000) % 1000) + static_cast<float>(now % 1000) / 1000;
    const float sine = std::sin(k * s);
    // sin² runs from 0 to 1, so the alpha runs from 48 to 255; its period is π / k seconds, about
    // 1.26 s for k 2.5.
    return static_cast<std::uint32_t>(207 * sine * sine + 48);
}

void SetTextureTimesFactor(gfx::Device& device, std::uint32_t alpha) {
    // Alpha in the top byte and white colour: the modulate ops below leave the texture's colour as
    // it is and scale its alpha by alpha / 255, so 128 roughly halves it.
    device.setRenderState(RenderState::TextureFactor, (alpha << 24) | 0xFFFFFF);
    device.setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
    device.setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    // Both second arguments now name the factor; RestoreSecondArguments returns them to Current
    // for later draws.
    device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::TFactor);
    device.setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::Modulate);
    device.setTextureStageState(0, TextureStageState::AlphaArg1, gfx::textureArg::Texture);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::TFactor);
}

void RestoreSecondArguments(gfx::Device& device) {
    device.setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
    device.setTextureStageState(0, TextureStageState::AlphaArg2, gfx::textureArg::Current);
}

}  // namespace

void DS_2D_Light::LimitMaskedDraws(const MaskBounds* bounds) {
    // The bounds are copied, so the pointer need not outlive the call; null lifts the limit.
    maskedDrawBounds_.reset();
    if (bounds != nullptr) {
        maskedDrawBounds_ = *bounds;
    }
}

bool DS_2D_Light::BeginLimitedDraw(gfx::Device& device, const RenderMesh& mesh,
                                   const gfx::Effect& effect) {
    // True means draw with no scissor: nothing limits draws, or the effect samples no mask. False
    // means skip the draw.
    if (!maskedDrawBounds_ || effect.maskSampler().empty()) {
        return true;
    }
    const MaskBounds& b = *maskedDrawBounds_;
    if (b.empty()) {
        return false;
    }
    // The bounds' corners on the target, through the transform the mesh is
    // drawn with (the mask is read at the picture fraction of each point).
    const float pw = static_cast<float>(pictureWidth);
    const float ph = static_cast<float>(pictureHeight);
    const Matrix toClip = CurrentSceneView().WorldViewProj(mesh.world);
    const gfx::Viewport v = device.viewport();
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    for (int corner = 0; corner < 4; ++corner) {
        // The bits of corner pick the edges: 0 left-top, 1 right-top, 2 left-bottom, 3
        // right-bottom; bounds are picture fractions scaled to pixels.
        const Vector3 p{(corner & 1 ? b.right : b.left) * pw,
                        (corner & 2 ? b.bottom : b.top) * ph, 0};
        const Vector4 c = transform(p, toClip);
        // Also true when w is NaN, since the comparison is then false.
        if (!(c.w > 0)) {
            return true;  // behind the eye: no rectangle to limit to
        }
        // Clip space to viewport pixels with y flipped: x / w of 0 in a viewport at 0 that is 800
        // wide lands at 400, and y / w of 1 lands on the viewport's top edge.
        const float x = static_cast<float>(v.x) + (c.x / c.w + 1) * 0.5f * static_cast<float>(v.width);
        const float y =
            static_cast<float>(v.y) + (1 - c.y / c.w) * 0.5f * static_cast<float>(v.height);
        // The first corner seeds the box and the others widen it.
        x0 = corner == 0 ? x : std::min(x0, x);
        x1 = corner == 0 ? x : std::max(x1, x);
        y0 = corner == 0 ? y : std::min(y0, y);
        y1 = corner == 0 ? y : std::max(y1, y);
    }
    // A pixel of margin on each side covers the rasteriser's half-pixel
    // offset; the rectangle never leaves the viewport.
    const auto clampTo = [](float value, std::uint32_t low, std::uint32_t high) {
        return static_cast<std::int32_t>(
            std::clamp(value, static_cast<float>(low), static_cast<float>(high)));
    };
    const gfx::Rect rect{clampTo(std::floor(x0) - 1, v.x, v.x + v.width),
                         clampTo(std::floor(y0) - 1, v.y, v.y + v.height),
                         clampTo(std::ceil(x1) + 1, v.x, v.x + v.width),
                         clampTo(std::ceil(y1) + 1, v.y, v.y + v.height)};
    // A box wholly outside the viewport clamps to zero width or height, and the draw is skipped.
    if (rect.right <= rect.left || rect.bottom <= rect.top) {
        return false;
    }
    device.setScissorRect(rect);
    device.setRenderState(RenderState::ScissorTestEnable, 1);
    // Remembered so that EndLimitedDraw turns the scissor test off only when this call turned it
    // on.
    scissoring_ = true;
    return true;
}

void DS_2D_Light::EndLimitedDraw(gfx::Device& device) {
    if (scissoring_) {
        device.setRenderState(RenderState::ScissorTestEnable, 0);
        scissoring_ = false;
    }
}

void DS_2D_Light::DrawIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) {
    gfx::Device* device = DrawingDevice();
    // Each draw that passes BeginLimitedDraw must end with EndLimitedDraw, or the scissor stays on
    // for the draws after it.
    if (device == nullptr || !BeginLimitedDraw(*device, mesh, effect)) {
        return;
    }
    Bind(*device, mesh, TexturedVertex::kFvf, sizeof(TexturedVertex));
    // Every pass draws the whole indexed mesh, split into batches by DrawIndexed when it passes
    // the batch size.
    ForEachPass(effect, [&] { DrawIndexed(*device, mesh, mesh.indexedPrimitiveCount); });
    EndLimitedDraw(*device);
}

void DS_2D_Light::DrawWithEffect(const RenderMesh& mesh, gfx::Effect& effect) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr || !BeginLimitedDraw(*device, mesh, effect)) {
        return;
    }
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(mesh.world));
    device->setFVF(TexturedVertex::kFvf);
    device->setStreamSource(mesh.vertices, 0, sizeof(TexturedVertex));
    // Not indexed: the mesh's own primitive type and count, from vertex 0.
    ForEachPass(effect, [&] { device->drawPrimitive(mesh.primitiveType, 0, mesh.primitiveCount); });
    EndLimitedDraw(*device);
}

// The primitive count is the caller's, not the mesh's, and no mask limit or world transform is
// applied here.
void DS_2D_Light::DrawColoredIndexed(const RenderMesh& mesh, gfx::Effect* effect,
                                     std::uint32_t primitives) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr) {
        return;
    }
    Bind(*device, mesh, PCT::kFvf, sizeof(PCT));
    if (effect != nullptr) {
        ForEachPass(*effect, [&] { DrawIndexed(*device, mesh, primitives); });
        return;
    }
    // Without an effect the mesh's texture is drawn with source-alpha blending, with stage 0 given
    // the texture as both arguments.
    BlendBySourceAlpha(*device);
    SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    device->setTexture(0, mesh.texture);
    DrawIndexed(*device, mesh, primitives);
}

void DS_2D_Light::DrawColoredIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr) {
        return;
    }
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(mesh.world));
    Bind(*device, mesh, PCT::kFvf, sizeof(PCT));
    ForEachPass(effect, [&] { DrawIndexed(*device, mesh, mesh.indexedPrimitiveCount); });
}

void DS_2D_Light::DrawSpriteArray(const RenderMesh& mesh, const gfx::Texture& frame,
                                  const gfx::Texture& mask, std::int32_t blendMode) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr || !frame) {
        return;
    }
    // With a mask the frame blends by source alpha; without one, blendMode 0 blends by source
    // alpha and any other value adds. blendMode 1 with a mask draws the frame blended and then the
    // mask added.
    const bool masked = static_cast<bool>(mask);
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(mesh.world));
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    ModulateStage0(*device);
    device->setRenderState(RenderState::DestBlend,
                           masked || blendMode == 0 ? gfx::blend::InvSrcAlpha : gfx::blend::One);
    device->setTexture(0, frame);
    Bind(*device, mesh, PCT::kFvf, sizeof(PCT));
    DrawIndexed(*device, mesh, mesh.indexedPrimitiveCount);
    if (masked) {
        device->setTexture(0, mask);
        // Only the colour op changes, so the mask pass takes its colour from the mask texture
        // while alpha keeps the setup ModulateStage0 made.
        device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
        if (blendMode == 1) {
            device->setRenderState(RenderState::DestBlend, gfx::blend::One);
        }
        DrawIndexed(*device, mesh, mesh.indexedPrimitiveCount);
    }
    // The picture and the veil of the next frames draw with the layer's
    // stage and blend defaults.
    SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    RestoreSecondArguments(*device);
    device->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawMeshInstances(const MeshBatch& batch) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr || !batch.mesh.vertices || !batch.mesh.indices) {
        return;
    }
    const SceneView& view = CurrentSceneView();
    view.ResetTransforms(*device);
    device->setRenderState(RenderState::AlphaBlendEnable, batch.blended ? 1 : 0);
    device->setTexture(0, batch.mesh.texture);
    Bind(*device, batch.mesh, gfx::MeshVertex::kFvf, sizeof(gfx::MeshVertex));
    // Blended meshes draw their back faces first, then the front faces.
    const int loops = batch.blended ? 2 : 1;
    for (int loop = 0; loop < loops; ++loop) {
        for (const MeshInstance& instance : batch.instances) {
            // Instances with no world matrix are skipped in every loop.
            if (instance.world == nullptr) {
                continue;
            }
            // Mirroring reverses the winding, so a mirrored instance swaps each loop's cull mode;
            // an unblended batch draws one loop, culling CW for plain instances and CCW for
            // mirrored ones.
            const bool ccw = instance.mirrored != (loop == 1);
            device->setTransform(gfx::TransformType::World, view.World(*instance.world));
            device->setRenderState(RenderState::CullMode, ccw ? gfx::cull::CCW : gfx::cull::CW);
            DrawIndexed(*device, batch.mesh, batch.mesh.indexedPrimitiveCount);
        }
    }
    // Culling and blending are switched off again, whatever the batch used.
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawMesh(const MeshObject& object) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr) {
        return;
    }
    // The same two-pass scheme as DrawSpriteArray: a second texture forces source-alpha blending
    // for the first pass, otherwise normalBlending picks source-alpha over additive, and
    // materialMode 1 makes the second pass additive.
    const bool second = static_cast<bool>(object.secondTexture);
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(object.mesh.world));
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    ModulateStage0(*device);
    device->setRenderState(RenderState::DestBlend, second || object.normalBlending
                                                       ? gfx::blend::InvSrcAlpha
                                                       : gfx::blend::One);
    device->setTexture(0, object.mesh.texture);
    Bind(*device, object.mesh, gfx::MeshVertex::kFvf, sizeof(gfx::MeshVertex));
    DrawIndexed(*device, object.mesh, object.mesh.indexedPrimitiveCount);
    if (second) {
        device->setTexture(0, object.secondTexture);
        device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
        if (object.materialMode == 1) {
            device->setRenderState(RenderState::DestBlend, gfx::blend::One);
        }
        DrawIndexed(*device, object.mesh, object.mesh.indexedPrimitiveCount);
    }
    // Additive blending must not leak: the veil and the items drawn next
    // rely on the layer's source-alpha blending.
    device->setRenderState(RenderState::DestBlend, gfx::blend::InvSrcAlpha);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawMeshInstancesTwoSided(const MeshBatch& batch) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr || !batch.mesh.vertices || !batch.mesh.indices) {
        return;
    }
    const SceneView& view = CurrentSceneView();
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    device->setTexture(0, batch.mesh.texture);
    Bind(*device, batch.mesh, gfx::MeshVertex::kFvf, sizeof(gfx::MeshVertex));
    // Each instance draws both cull modes, CCW-culled first, before the next instance starts,
    // whereas DrawMeshInstances finishes one cull mode over all instances first.
    for (const MeshInstance& instance : batch.instances) {
        if (instance.world == nullptr) {
            continue;
        }
        device->setTransform(gfx::TransformType::World, view.World(*instance.world));
        device->setRenderState(RenderState::CullMode, gfx::cull::CCW);
        DrawIndexed(*device, batch.mesh, batch.mesh.indexedPrimitiveCount);
        device->setRenderState(RenderState::CullMode, gfx::cull::CW);
        DrawIndexed(*device, batch.mesh, batch.mesh.indexedPrimitiveCount);
    }
    device->setRenderState(RenderState::CullMode, gfx::cull::None);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawAreaOverlay(const AreaOverlayQuad& quad, bool selected, bool steady) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr) {
        return;
    }
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(quad.world));
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    device->setFVF(ColoredVertex::kFvf);
    // Unselected overlays fill the quad with its vertex colours before the handles; selected ones
    // show the handles only.
    if (!selected) {
        SelectStage0(*device, gfx::textureArg::Diffuse, gfx::textureArg::Diffuse);
        device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad.corners.data(),
                                sizeof(ColoredVertex));
    }
    device->setRenderState(RenderState::PointSpriteEnable, 1);
    // Point sprites of 60 pixels stand on the corners as handles; the size goes to the device as
    // the float's bit pattern.
    device->setRenderState(RenderState::PointSize, gfx::floatBits(60.0f));
    // Selected handles pulse at k 2.5 over 48 to 255, or stay at 255 when steady; unselected ones
    // pulse at k 5 over 96 to 165 (48 / 3 + 80 to 255 / 3 + 80), and steady has no effect on them.
    std::uint32_t alpha = selected ? PulseAlpha(2.5f) : PulseAlpha(5.0f) / 3 + 80;
    if (selected && steady) {
        alpha = 255;
    }
    SetTextureTimesFactor(*device, alpha);
    if (selected) {
        // Each handle's own texture goes on one corner: handle 0 on corner 1, handle 1 on corner
        // 3, handle 2 on corner 2 and handle 3 on corner 0.
        constexpr int kCorner[4] = {1, 3, 2, 0};
        for (int handle = 0; handle < 4; ++handle) {
            device->setTexture(0, handleTextures[handle]);
            device->drawPrimitiveUP(PrimitiveType::PointList, 1, &quad.corners[kCorner[handle]],
                                    sizeof(ColoredVertex));
        }
    } else {
        device->setTexture(0, areaHandleTexture);
        device->drawPrimitiveUP(PrimitiveType::PointList, 4, quad.corners.data(),
                                sizeof(ColoredVertex));
    }
    device->setRenderState(RenderState::PointSpriteEnable, 0);
    RestoreSecondArguments(*device);
    device->setRenderState(RenderState::AlphaBlendEnable, 0);
}

void DS_2D_Light::DrawPulsingQuad(const PulsingQuad& quad, const gfx::Texture& source, bool pulse) {
    gfx::Device* device = DrawingDevice();
    if (device == nullptr) {
        return;
    }
    device->setTransform(gfx::TransformType::World, CurrentSceneView().World(quad.world));
    device->setRenderState(RenderState::AlphaBlendEnable, 1);
    // Without pulse the factor is 255, which leaves the texture's alpha as it is.
    SetTextureTimesFactor(*device, pulse ? PulseAlpha(2.5f) : 255);
    // Colour comes straight from the texture; only alpha is scaled by the factor.
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device->setTexture(0, source);
    device->setFVF(TexturedVertex::kFvf);
    device->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad.corners.data(),
                            sizeof(TexturedVertex));
    RestoreSecondArguments(*device);
}

}  // namespace lumivane
