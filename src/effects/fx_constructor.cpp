/*
 * Holds the shared machinery of screen effects. CreateObject clones the item, looks up the brush
 * mask for maskId, wraps the copy in a DS_BrushObj and initialises the copy's resources.
 * InitResources resolves the effect program, falling back to a shared program, and stores the
 * mask. The brush mesh is filled from brushQuad, with texture coordinates relative to the picture
 * size that FollowPictureSize tracks. The shared render steps set common effect values and pick
 * the technique by fullScreenPass. DS_DirectionBased binds UpdateDirection to `angle` so
 * `direction` follows it, and DS_CentralBased sets the centre values.
 */
#include "effects/fx_constructor.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <numbers>
#include <string>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "effects/brush_obj.h"
#include "layers/ab_render.h"
#include "layers/scene_view.h"
#include "params/function_controls.h"
#include "platform/gfx/device.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

// Each newly constructed item gets a fresh mask id; the defaulted copy constructor keeps the
// original's id.
DS_FX_Constructor::DS_FX_Constructor() : maskId(Guid::New()) {
    // Stored scale 50 at 0.02 per unit gives 1.0.
    scale.SetScale(0.02f, 0.0f);
}

DS_FX_Constructor::~DS_FX_Constructor() = default;

void DS_FX_Constructor::SetDefaultSpeed(std::uint32_t stored, float factor) {
    speed.Set(stored, nullptr);
    speed.SetScale(factor, 0.0f);
}

void DS_FX_Constructor::SetDefaultEffect(std::int64_t id) {
    effectFile.Set(FileLinkKey{kCommonResources, id}, nullptr);
}

// ---- Runtime object and resources ------------------------------------------

std::unique_ptr<DS_ABObj> DS_FX_Constructor::CreateObject() {
    // Clone answers null at this level, so an effect without drawing produces no runtime object.
    std::unique_ptr<DS_FX_Constructor> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    // Mask texture and bounds stay default when there are no document resources or no brush for
    // maskId.
    gfx::Texture maskTexture;
    MaskBounds bounds;
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        if (const BrushMaskObject* brush = resources->GetBrushObject(maskId)) {
            maskTexture = brush->texture();
            bounds = brush->bounds();
        }
    }
    // The reference is taken before `copy` is moved into the object, because `copy` is null after
    // the move.
    DS_FX_Constructor& owner = *copy;
    owner.maskBounds = bounds;
    auto object = std::make_unique<DS_BrushObj>(std::move(copy));
    // Initialises the copy held by the runtime object, not this item.
    owner.InitResources(maskTexture);
    return object;
}

void DS_FX_Constructor::RenewId() {
    // Dropping `mask` leaves no texture until the next InitResources.
    maskId = Guid::New();
    maskName.clear();
    maskFlag = 1;
    mask.reset();
}

void DS_FX_Constructor::InitResources(const gfx::Texture& maskTexture) {
    // Resetting first means a failed lookup leaves `effect` empty instead of holding the previous
    // program.
    effect.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        effect = resources->GetEffect(effectFile.key());
        // The fallback is tried only when an effect has set a non-zero id.
        if (!effect && fallbackEffect_ != 0) {
            effect = resources->GetEffect(FileLinkKey{kCommonResources, fallbackEffect_});
        }
    }
    if (!effect && DiagnosticsEnabled()) {
        const FileLinkKey& key = effectFile.key();
        // The message names the path and number, or "no link" when the path is empty.
        const std::string link =
            key.path.empty() ? "no link" : ToUtf8(key.path) + " #" + std::to_string(key.number);
        Diagnose("screen effect \"" + ToUtf8(name) + "\" (" + link +
                 ") has no effect program and is not drawn");
    }
    // The mask is stored even when no program was found.
    SetMask(maskTexture);
}

std::unique_ptr<DS_FX_Constructor> DS_FX_Constructor::Clone() const {
    return nullptr;
}

void DS_FX_Constructor::Advance(SceneTime time) {
    speed.Advance(time);
}

void DS_FX_Constructor::Render(DS_ABRender& /*render*/) {}

gfx::Texture DS_FX_Constructor::FirstTexture(const DS_ImageFileLink& link) {
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        const TextureSet& set = resources->GetTextureSet(link.key());
        if (!set.empty()) {
            return set.textures.front();
        }
    }
    return {};
}

// ---- Brush mesh --------------------------------------------------------------

void DS_FX_Constructor::MakeBrushMesh(std::uint32_t columns, std::uint32_t rows) {
    // Without a device no grid buffers are made, but the corners are still refilled.
    if (gfx::Device* device = CurrentSceneServices().device) {
        brushMesh.SetGridSize(*device, columns, rows);
    }
    RebuildBrushMesh();
}

void DS_FX_Constructor::RebuildBrushMesh() {
    // The max with 1 avoids dividing by zero before the picture size is known. Worked example: in
    // a 1000 x 500 picture, corner (250, 100) samples (0.25, 0.2).
    const float W = static_cast<float>(std::max<std::uint32_t>(meshWidth_, 1));
    const float H = static_cast<float>(std::max<std::uint32_t>(meshHeight_, 1));
    const auto corner = [&](const MediaParamTB<Vector3>& c) {
        const Vector3 p = c.value;
        return TexturedVertex{p.x, p.y, p.z, p.x / W, p.y / H};
    };
    brushMesh.Fill({corner(brushQuad.corner0), corner(brushQuad.corner1), corner(brushQuad.corner2),
                    corner(brushQuad.corner3)});
}

void DS_FX_Constructor::FollowPictureSize(const DS_ABRender& render) {
    const std::uint32_t w = render.GetPictureWidth();
    const std::uint32_t h = render.GetPictureHeight();
    // The mesh is refilled only when the size changes, so calling this every frame costs little.
    if (w != meshWidth_ || h != meshHeight_) {
        meshWidth_ = w;
        meshHeight_ = h;
        RebuildBrushMesh();
    }
}

// ---- Shared render steps -------------------------------------------------------

float DS_FX_Constructor::WithoutWholeTurns(double radians) {
    // Worked example: 7.0 radians becomes about 0.717.
    return static_cast<float>(DropWholePeriods(radians, 2 * std::numbers::pi));
}

float DS_FX_Constructor::PictureAspect(const DS_ABRender& render) {
    return static_cast<float>(render.GetPictureWidth()) /
           static_cast<float>(std::max<std::uint32_t>(render.GetPictureHeight(), 1));
}

void DS_FX_Constructor::DrawOverScreen(DS_ABRender& render) {
    const float aspect = PictureAspect(render);
    const float s = scale.result;
    effect.setTechnique(TechniqueByPass());
    // Worked example: aspect 1.778 and s = 0.5 give (3.556, 2).
    const float scaleValues[2] = {aspect / s, 1 / s};
    effect.setFloatArray("Scale", scaleValues, 2);
    effect.setTexture("Mask", mask);
    effect.setTexture("Background", render.GetSourceTexture());
    render.DrawWithEffect(render.GetPictureQuad(), effect);
}

void DS_FX_Constructor::UseBrushMeshWorld() const {
    // Passes without a vertex program take the device's world: the brush
    // mesh's, composed with the scene view like every item mesh.
    if (gfx::Device* device = CurrentSceneServices().device) {
        device->setTransform(gfx::TransformType::World,
                             CurrentSceneView().World(brushMesh.mesh.world));
    }
}

void DS_FX_Constructor::DrawBrushOrScreen(DS_ABRender& render) {
    // With fullScreenPass 0 the brush mesh is drawn with its world on the device. Otherwise the
    // picture quad is drawn with no world set.
    if (fullScreenPass.value == 0) {
        effect.setTechnique("Main");
        UseBrushMeshWorld();
        render.DrawIndexedWithEffect(brushMesh.mesh, effect);
    } else {
        effect.setTechnique("MainFX");
        render.DrawWithEffect(render.GetPictureQuad(), effect);
    }
}

void DS_CentralBased::SetCentralParameters(DS_ABRender& render) {
    const float aspect = PictureAspect(render);
    const float s = scale.result;
    // Worked example: aspect 2 and s = 1 give (2, 1, 0.5, 1).
    const float scaleValues[4] = {aspect / s, 1 / s, s / aspect, s};
    effect.setFloatArray("Scale", scaleValues, 4);
    effect.setTexture("Mask", mask);
    effect.setTexture("Background", render.GetSourceTexture());
    effect.setTechnique(TechniqueByPass());
    const Vector2 c = CenterInPicture(render);
    SetValue("Center", {c.x, c.y});
}

Vector2 DS_CentralBased::CenterInPicture(const DS_ABRender& render) const {
    // Worked example: a centre of (960, 540) in a 1920 x 1080 picture gives (0.5, 0.5).
    const float W = static_cast<float>(std::max<std::uint32_t>(render.GetPictureWidth(), 1));
    const float H = static_cast<float>(std::max<std::uint32_t>(render.GetPictureHeight(), 1));
    return Vector2{center.value.x / W, center.value.y / H};
}

// ---- Direction-based effects ---------------------------------------------------

DS_DirectionBased::DS_DirectionBased() {
    // Binds `angle` to UpdateDirection on this object through directionControl_.
    BindCall(angle, &DS_DirectionBased::UpdateDirection, *this, directionControl_);
}

DS_DirectionBased::DS_DirectionBased(const DS_DirectionBased& other)
    : DS_FX_Constructor(other),
      directionTag(other.directionTag),
      amplitude(other.amplitude),
      angle(other.angle) {
    // The copy binds to itself, since the holder is not copied. `direction` is then recomputed
    // from the copied angle.
    BindCall(angle, &DS_DirectionBased::UpdateDirection, *this, directionControl_);
    UpdateDirection();
}

// The existing binding to this object is kept; only the values are copied and `direction`
// recomputed.
DS_DirectionBased& DS_DirectionBased::operator=(const DS_DirectionBased& other) {
    DS_FX_Constructor::operator=(other);
    directionTag = other.directionTag;
    amplitude = other.amplitude;
    angle = other.angle;
    UpdateDirection();
    return *this;
}

void DS_DirectionBased::UpdateDirection() {
    // The turn by 360 - angle in its closed form, exact at angle 0.
    const float a = static_cast<float>(angle.value) * std::numbers::pi_v<float> / 180.0f;
    // Worked example: angle 90 gives about (0, -1), pointing up on screen because y grows
    // downwards.
    direction = Vector4{std::cos(a), -std::sin(a), 0.0f, 0.0f};
}

}  // namespace lumivane
