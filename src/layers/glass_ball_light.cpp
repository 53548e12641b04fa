/*
 * Draws a glass ball on the slide. The backdrop (a picture or a generated gradient) fills the
 * screen first. A lens quad follows, whose bump map bends a look-up into the slide's finished
 * frame. Highlight and reflection overlays, a mask pass that lays the backdrop over the quad
 * outside the lens circle, a shadow and optional black bands come last. InitResources builds the
 * textures and quads and sets ready_, and Geometry does nothing until then. Geometry runs from
 * SetSceneSize, PushTarget and PopTarget and fills in the placement fields. Update advances the
 * scroll phase each frame, and DrawBorders reads all of these fields.
 */
#include "layers/glass_ball_light.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

#include "document/document_resources.h"
#include "layers/layer_device.h"
#include "layers/stage_states.h"

namespace lumivane {

namespace {

// The bump map side matches HemisphereHeight, whose centre (128, 128) and radius 128 cover a 256
// texel square.
constexpr std::uint32_t kBumpSide = 256;
// The mask is centred on texel 512, and its lens circle has radius 508 (508² = 258064), leaving a
// four texel rim inside the square.
constexpr std::uint32_t kMaskSide = 1024;
constexpr std::uint32_t kGradientSide = 256;
// The same 45 degree field of view serves the scene projection and the lens look-up projection in
// SetBallTransforms.
constexpr float kFieldOfView = std::numbers::pi_v<float> / 4;

// Height of the hemisphere of radius 128 over the bump map's centre.
float HemisphereHeight(std::int32_t x, std::int32_t y) {
    // 16384 is 128², so the centre (128, 128) gives height 128, and any point at or beyond radius
    // 128 gives 0, including the neighbours x or y = 256 sampled by the last row.
    const std::int32_t d2 = (x - 128) * (x - 128) + (y - 128) * (y - 128);
    return d2 <= 16384 ? std::sqrt(static_cast<float>(16384 - d2)) : 0.0f;
}

std::int16_t Slope(float step) {
    // atan keeps the product below about 25600 in magnitude, so the cast to a signed 16 bit value
    // cannot overflow for any height difference.
    return static_cast<std::int16_t>(static_cast<std::int32_t>(std::atan(step) * 16297.466f));
}

gfx::Texture FirstTexture(DocumentResources& resources, const DS_ImageFileLink& link) {
    // An empty texture set yields a null texture, which later draws bind as is.
    const TextureSet& set = resources.GetTextureSet(link.key());
    return set.empty() ? gfx::Texture() : set.textures.front();
}

ScreenTexturedQuad ScreenQuad(float left, float top, float right, float bottom) {
    // The corners run bottom-left, top-left, bottom-right, top-right for a two triangle strip,
    // with v = 1 at the bottom edge and opaque white colour.
    return {ScreenTexturedVertex{left, bottom, 0, 1, 0xFFFFFFFF, 0, 1},
            ScreenTexturedVertex{left, top, 0, 1, 0xFFFFFFFF, 0, 0},
            ScreenTexturedVertex{right, bottom, 0, 1, 0xFFFFFFFF, 1, 1},
            ScreenTexturedVertex{right, top, 0, 1, 0xFFFFFFFF, 1, 0}};
}

ScreenColorQuad BlackBand(float left, float top, float right, float bottom) {
    // The corner order is the same as in ScreenQuad, so one strip draw covers the band in opaque
    // black.
    constexpr std::uint32_t kBlack = 0xFF000000;
    return {ScreenColorVertex{left, bottom, 0, 1, kBlack},
            ScreenColorVertex{left, top, 0, 1, kBlack},
            ScreenColorVertex{right, bottom, 0, 1, kBlack},
            ScreenColorVertex{right, top, 0, 1, kBlack}};
}

// A divisor that is neither zero nor infinite; 1 otherwise.
float Usable(float value) {
    // For example, 0, NaN or infinity give 1, while 0.5 stays 0.5. This keeps the lens and
    // backdrop divisions finite.
    return std::isfinite(value) && value != 0 ? value : 1.0f;
}

gfx::VertexBuffer MakeQuadBuffer(gfx::Device& device, const std::array<TwoTexturedVertex, 4>& q) {
    // The buffer lives in the managed pool. If the lock fails, the buffer is still returned, but
    // its contents are not filled.
    gfx::VertexBuffer buffer =
        device.createVertexBuffer(sizeof(q), 0, TwoTexturedVertex::kFvf, gfx::Pool::Managed);
    if (void* data = buffer.lock()) {
        std::memcpy(data, q.data(), sizeof(q));
        buffer.unlock();
    }
    return buffer;
}

}  // namespace

DS_GlassBallLight::DS_GlassBallLight() {
    scrollSpeed.SetScale(0.02f, 1.0f);
}

void DS_GlassBallLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, glassBallTag, *this);
}

void DS_GlassBallLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, glassBallTag, *this);
}

void DS_GlassBallLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, glassBallTag, *this);
}

// ---- Resources --------------------------------------------------------------------

void DS_GlassBallLight::InitResources() {
    // Returning early without a device or resources leaves ready_ false, so Geometry stays a no-op
    // until a later successful call.
    DS_2D_Light::InitResources();
    gfx::Device* device = CurrentSceneServices().device;
    DocumentResources* resources = CurrentSceneServices().resources;
    if (device == nullptr || resources == nullptr) {
        return;
    }
    // Each overlay uses the first texture of its linked set.
    highlightTexture = FirstTexture(*resources, highlightLink);
    reflectionTexture = FirstTexture(*resources, reflectionLink);
    shadowTexture = FirstTexture(*resources, shadowLink);

    // The lens: slopes of a hemisphere as (du, dv); flat in the last column.
    bumpTexture =
        device->createTexture(kBumpSide, kBumpSide, 1, 0, gfx::Format::V16U16, gfx::Pool::Managed);
    // Each V16U16 texel holds du, the height drop toward x + 1, and dv, the drop toward y + 1. A
    // failed lock drops the texture rather than keep undefined contents.
    if (const gfx::LockedRect bump = bumpTexture.lock(); bump.bits != nullptr) {
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(kBumpSide); ++y) {
            // Rows are reached through the pitch, because a locked row may be longer than 256
            // texels.
            auto* row = reinterpret_cast<std::int16_t*>(static_cast<std::uint8_t*>(bump.bits) +
                                                        y * bump.pitch);
            for (std::int32_t x = 0; x < static_cast<std::int32_t>(kBumpSide); ++x) {
                const float here = HemisphereHeight(x, y);
                const bool last = x == static_cast<std::int32_t>(kBumpSide) - 1;
                // Near the centre the neighbours have almost the same height, so the slope is near
                // 0. Near the rim the drop is steep, which bends the look-up most at the lens
                // edge.
                row[2 * x] = last ? 0 : Slope(here - HemisphereHeight(x + 1, y));
                row[2 * x + 1] = last ? 0 : Slope(here - HemisphereHeight(x, y + 1));
            }
        }
        bumpTexture.unlock();
    } else {
        bumpTexture.reset();
    }

    // The gradient: one colour per row, filtered down through every level.
    gradientTexture = device->createTexture(kGradientSide, kGradientSide, 0, 0,
                                            gfx::Format::A8R8G8B8, gfx::Pool::Managed);
    if (const gfx::LockedRect gradient = gradientTexture.lock(); gradient.bits != nullptr) {
        // This blends one channel linearly: row 0 gives c1 and row 255 gives c2 exactly. For
        // example, c1 = 0, c2 = 255 and y = 128 give 128.
        auto channel = [](std::uint32_t c1, std::uint32_t c2, std::uint32_t y) {
            const float c =
                static_cast<float>(c1) +
                (static_cast<float>(c2) - static_cast<float>(c1)) * static_cast<float>(y) / 255.0f;
            return static_cast<std::uint32_t>(c);
        };
        for (std::uint32_t y = 0; y < kGradientSide; ++y) {
            // Only the red, green and blue bytes are set, so every texel's alpha byte is 0.
            const std::uint32_t colour = channel(topColour.Red(), bottomColour.Red(), y) << 16 |
                                         channel(topColour.Green(), bottomColour.Green(), y) << 8 |
                                         channel(topColour.Blue(), bottomColour.Blue(), y);
            auto* row =
                reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(gradient.bits) +
                                                 y * static_cast<std::uint32_t>(gradient.pitch));
            std::fill_n(row, kGradientSide, colour);
        }
        gradientTexture.unlock();
        // The texture was created with 0 levels, and the lower levels are filtered from the filled
        // top level.
        gradientTexture.generateMipSubLevels();
    }

    // The mask: opaque outside the lens circle of radius 508.
    maskTexture =
        device->createTexture(kMaskSide, kMaskSide, 1, 0, gfx::Format::A8, gfx::Pool::Managed);
    if (const gfx::LockedRect mask = maskTexture.lock(); mask.bits != nullptr) {
        for (std::int32_t y = 0; y < static_cast<std::int32_t>(kMaskSide); ++y) {
            auto* row = static_cast<std::uint8_t*>(mask.bits) + y * mask.pitch;
            for (std::int32_t x = 0; x < static_cast<std::int32_t>(kMaskSide); ++x) {
                // Alpha is 255 only strictly outside radius 508. A texel exactly on the circle,
                // such as (1020, 512), stays 0.
                row[x] = (x - 512) * (x - 512) + (y - 512) * (y - 512) > 258064 ? 255 : 0;
            }
        }
        maskTexture.unlock();
    } else {
        maskTexture.reset();
    }

    // The ball is a 512 unit square centred on the origin, with v = 1 along its lower edge. Its
    // apparent size comes from cameraDistance.
    ballQuad = MakeQuadBuffer(
        *device, {TwoTexturedVertex{-256, -256, 0, 0, 1}, TwoTexturedVertex{-256, 256, 0, 0, 0},
                  TwoTexturedVertex{256, -256, 0, 1, 1}, TwoTexturedVertex{256, 256, 0, 1, 0}});
    // The shadow quad sits wholly below the ball's centre and is slightly off centre horizontally.
    shadowQuad = MakeQuadBuffer(*device, {TwoTexturedVertex{-230.4f, -372.193f, 0, 0, 1},
                                          TwoTexturedVertex{-230.4f, -185.614f, 0, 0, 0},
                                          TwoTexturedVertex{232.9f, -372.193f, 0, 1, 1},
                                          TwoTexturedVertex{232.9f, -185.614f, 0, 1, 0}});

    const TextureSet& backdrop = resources->GetTextureSet(backdropLink.key());
    backdropPicture = backdrop.empty() ? gfx::Texture() : backdrop.textures.front();
    // An empty set records 0 x 0, which Geometry and SetBallTransforms treat as 1 x 1.
    backdropWidth = backdrop.empty() ? 0 : backdrop.width;
    backdropHeight = backdrop.empty() ? 0 : backdrop.height;
    // Without its picture the backdrop is the gradient.
    backdropTexture =
        backdropMode.value == 1 && backdropPicture ? backdropPicture : gradientTexture;
    // kFit is used only in picture mode, and PushTarget, PopTarget and SetPicturePosition all keep
    // this rule.
    backdropModeInForce = backdropMode.value == 1 ? kFit : kFill;
    // ready_ is set before SetSceneSize so that its Geometry call actually runs.
    ready_ = true;
    SetSceneSize(width, height);
}

void DS_GlassBallLight::OnResetDevice() {
    DS_2D_Light::OnResetDevice();
    gfx::Device* device = CurrentSceneServices().device;
    if (device == nullptr) {
        return;
    }
    using gfx::SamplerState;
    using gfx::TextureStageState;
    // Stage 1 must wrap, because the lens look-up adds a shift of up to one whole texture in
    // SetBallTransforms.
    device->setSamplerState(1, SamplerState::AddressU, gfx::address::Wrap);
    device->setSamplerState(1, SamplerState::AddressV, gfx::address::Wrap);
    device->setSamplerState(1, SamplerState::MagFilter, gfx::filter::Linear);
    device->setSamplerState(1, SamplerState::MinFilter, gfx::filter::Linear);
    device->setSamplerState(0, SamplerState::MagFilter, gfx::filter::Linear);
    device->setSamplerState(0, SamplerState::MinFilter, gfx::filter::Linear);
    device->setSamplerState(0, SamplerState::MipFilter, gfx::filter::Linear);
    // The bump matrix scales du by 0.2 and dv by 0.25 before they offset stage 1's coordinates,
    // without luminance change.
    device->setTextureStageState(0, TextureStageState::BumpEnvMat00, gfx::floatBits(0.2f));
    device->setTextureStageState(0, TextureStageState::BumpEnvMat01, gfx::floatBits(0.0f));
    device->setTextureStageState(0, TextureStageState::BumpEnvMat10, gfx::floatBits(0.0f));
    device->setTextureStageState(0, TextureStageState::BumpEnvMat11, gfx::floatBits(0.25f));
    device->setTextureStageState(0, TextureStageState::BumpEnvLScale, gfx::floatBits(1.0f));
    device->setTextureStageState(0, TextureStageState::BumpEnvLOffset, gfx::floatBits(0.0f));
}

// ---- Placement --------------------------------------------------------------------

void DS_GlassBallLight::PushTarget(const gfx::Texture& target, std::int32_t mode) {
    // The current mode and size are saved before the base class switches targets.
    savedModeInForce = backdropModeInForce;
    inOwnTarget = true;
    savedWidth = width;
    savedHeight = height;
    // An off-screen target keeps the screen placement. Other targets are placed by their top level
    // size.
    if (mode != kOffscreen) {
        backdropModeInForce = backdropMode.value == 1 ? mode : kFill;
        Geometry(static_cast<std::int32_t>(target.levelWidth(0)),
                 static_cast<std::int32_t>(target.levelHeight(0)));
    }
    DS_2D_Light::PushTarget(target, mode);
}

void DS_GlassBallLight::PopTarget() {
    // This is cleared before the base pop so that the Geometry call below uses the back buffer
    // size again.
    inOwnTarget = false;
    DS_2D_Light::PopTarget();
    backdropModeInForce = backdropMode.value == 1 ? savedModeInForce : kFill;
    // Geometry reruns with width and height as they stand after the base pop.
    Geometry(width, height);
}

void DS_GlassBallLight::SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight) {
    DS_2D_Light::SetSceneSize(sceneWidth, sceneHeight);
    Geometry(sceneWidth, sceneHeight);
}

void DS_GlassBallLight::SetPicturePosition(std::int32_t mode) {
    backdropModeInForce = backdropMode.value == 1 ? mode : kFill;
    DS_2D_Light::SetPicturePosition(mode);
}

float DS_GlassBallLight::BufferWidth() const {
    gfx::Device* device = CurrentSceneServices().device;
    // The result is never below 1, so the divisions in SetBallTransforms and DrawBorders stay
    // finite.
    return inOwnTarget || device == nullptr
               ? static_cast<float>(std::max(width, 1))
               : static_cast<float>(std::max(device->backBufferDesc().width, 1u));
}

float DS_GlassBallLight::BufferHeight() const {
    gfx::Device* device = CurrentSceneServices().device;
    return inOwnTarget || device == nullptr
               ? static_cast<float>(std::max(height, 1))
               : static_cast<float>(std::max(device->backBufferDesc().height, 1u));
}

void DS_GlassBallLight::BallParameters() {
    const auto s = static_cast<float>(ballSize.value);
    const auto r = static_cast<float>(refractionAmount.value);
    const float kx = backdropScaleX;
    const float fy = lensFractionY;
    // For example, size 100 with kx * fy = 1 gives -600 / 1 = -600, and size 0 gives -600 / 0.25 =
    // -2400. A smaller ball sits farther away.
    const float d = -600 / (s * 0.75f / 100 + 0.25f) / Usable(kx * fy);
    // The eye must stay in front of the ball and the distance finite.
    cameraDistance = std::isfinite(d) ? std::clamp(d, -1.0e6f, -1.0f) : -600.0f;
    // Size 100, fy = kx = 1 and refraction 0 give (1.105 + 0.385) * 1.05 = 1.5645. Refraction 100
    // multiplies this by 1.5.
    lensMagnification = ((s * fy * kx / 100) * 1.105f + 0.385f) * 1.05f * (r * 0.5f / 100 + 1);
    // Refraction 0 gives 0.125, and refraction 100 gives 0.1875.
    pulseAmount = r * 0.5f * 0.125f / 100 + 0.125f;
}

void DS_GlassBallLight::Geometry(std::int32_t w, std::int32_t h) {
    if (!ready_) {
        return;
    }
    // A missing backdrop picture is placed as 1 x 1.
    const auto bw = static_cast<float>(std::max(backdropWidth, 1u));
    const auto bh = static_cast<float>(std::max(backdropHeight, 1u));
    // The backdrop is fitted in a copy of the scene view, which stays the
    // slide picture's for the slide's items.
    SceneView view = CurrentSceneView();
    FitInput input{std::max(backdropWidth, 1u),
                   std::max(backdropHeight, 1u),
                   w,
                   h,
                   1,
                   1,
                   backdropModeInForce,
                   inOwnTarget};
    // The buffer size comes from the back buffer for the screen, and from w x h (at least 1)
    // inside the layer's own target.
    if (gfx::Device* device = CurrentSceneServices().device; device != nullptr && !inOwnTarget) {
        input.bufferWidth = std::max(device->backBufferDesc().width, 1u);
        input.bufferHeight = std::max(device->backBufferDesc().height, 1u);
    } else {
        input.bufferWidth = static_cast<std::uint32_t>(std::max(w, 1));
        input.bufferHeight = static_cast<std::uint32_t>(std::max(h, 1));
    }
    // This call still sees the previous frame's scale and fraction. The call at the end recomputes
    // the parameters from the values set here.
    BallParameters();
    const FitRectangle r0 = FitSceneView(view, input);
    const float rw = r0.right - r0.left;
    const float rh = r0.bottom - r0.top;
    const Matrix t = view.cameraMatrix * view.placementMatrix;
    backdropScaleX = t.m[0][0];
    backdropScaleY = t.m[1][1];
    // The translation is in backdrop pixels and is rescaled to the fitted rectangle's units.
    backdropOffsetX = t.m[3][0] * rw / bw;
    backdropOffsetY = t.m[3][1] * rh / bh;
    backdropQuad = ScreenQuad(r0.left + backdropOffsetX, r0.top + backdropOffsetY,
                              r0.left + rw * backdropScaleX + backdropOffsetX,
                              r0.top + rh * backdropScaleY + backdropOffsetY);

    const float n = backdropScaleX * rw;
    const float a = backdropScaleY * rh;
    // This is the share of the scaled width left after a margin on both sides. For example, n =
    // 800 with left 0 gives 800 / 802, about 0.998, and left 100 gives 800 / 1002, about 0.798.
    const float fx = n / (n + 2 * (std::trunc(backdropScaleX * r0.left) + 1));
    const float fy = a / (a + 2 * (std::trunc(backdropScaleY * r0.top) + 1));
    lensFractionX = std::isfinite(fx) && fx > 0 ? fx : 1.0f;
    lensFractionY = std::isfinite(fy) && fy > 0 ? fy : 1.0f;

    // The pan is scaled by the inverse zoom and converted from backdrop pixels to screen units.
    // The visible rectangle l2, t2, r2, b2 is then built from it.
    const float ox = view.panX * view.invZoomX * n / bw;
    const float oy = view.panY * view.invZoomY * a / bh;
    const float l2 = r0.left + ox;
    const float t2 = r0.top + oy;
    const float r2 = r0.left + rw * view.invZoomX + ox;
    const float b2 = r0.top + rh * view.invZoomY + oy;
    const float w2 = std::trunc(r2 - l2);
    const float h2 = std::trunc(b2 - t2);
    // The truncated margin plus one gives the band thickness. For example, l2 = 100.5 gives bands
    // 101 wide at the left and at r2.
    const float side = std::trunc(l2) + 1;
    const float cap = std::trunc(t2) + 1;
    bands = {BlackBand(0, 0, side, h2), BlackBand(r2, 0, r2 + side, h2), BlackBand(0, 0, w2, cap),
             BlackBand(0, b2, w2, b2 + cap)};
    // Rerunning here makes cameraDistance and lensMagnification follow the new backdropScaleX and
    // lensFractionY.
    BallParameters();
}

// ---- Frames -----------------------------------------------------------------------

void DS_GlassBallLight::Update(SceneTime time) {
    DS_2D_Light::Update(time);
    // Geometry reruns every frame, so the backdrop follows camera moves made by the base Update.
    SetSceneSize(width, height);
    if (scrollMode.value == 0) {
        pulse = 0;
        return;
    }
    // A negative time marks the first scrolling frame, so the first step adds nothing.
    if (scrollLastTime < 0) {
        scrollLastTime = time;
    }
    // Only the phase's fraction of two units is ever used.
    scrollPhase = DropWholePeriods(
        scrollPhase + (time - scrollLastTime) * static_cast<double>(scrollSpeed.result) * 0.0625,
        2.0);
    if (scrollMode.value == 1 || scrollMode.value == 2) {
        // Mode 1 scrolls one way and mode 2 the other, at half the phase rate. For example, phase
        // 0.5 in mode 1 gives s = -0.25 and f = 0.75. Quad A then spans 0.75w to 1.75w and quad B
        // spans -0.25w to 0.75w, covering the screen with the seam at 0.75w.
        const double s = scrollPhase * (scrollMode.value == 1 ? -0.5 : 0.5);
        const auto f = static_cast<float>(s - std::floor(s));
        const float w = BufferWidth();
        const float h = BufferHeight();
        scrollQuadA = ScreenQuad(w * f, 0, w * f + w, h);
        scrollQuadB = ScreenQuad(-w * (1 - f), 0, w * f, h);
        pulse = 0;
    } else if (scrollMode.value == 3) {
        const double f = scrollPhase * 0.5 - std::floor(scrollPhase * 0.5);
        // This is a triangle wave in -1..1: f = 0 gives 1, f = 0.25 gives 0 and f = 0.5 gives -1.
        // SetBallTransforms scales it by pulseAmount.
        pulse = static_cast<float>(std::abs(2 * f - 1) * 2 - 1);
    } else {
        pulse = 0;
    }
    // Time is recorded only while scrolling runs, so mode 0 returns before reaching here.
    scrollLastTime = time;
}

void DS_GlassBallLight::DrawPicture(std::int32_t /*pass*/) {
    // The given pass is ignored, and the picture is always drawn as pass 0.
    DS_2D_Light::DrawPicture(0);
}

void DS_GlassBallLight::SetBallTransforms(gfx::Device& device, BallPass pass) {
    const float bufferW = BufferWidth();
    const float bufferH = BufferHeight();
    const float kx = backdropScaleX;
    const float ky = backdropScaleY;
    const float fx = lensFractionX;
    const float fy = lensFractionY;
    const float d = cameraDistance;
    const float sceneAspect =
        static_cast<float>(std::max(width, 1)) / static_cast<float>(std::max(height, 1));
    // Positions are scaled about -250 by the backdrop scale, and the backdrop's screen offset is
    // added in 500 unit terms. At position 0 with kx = 1 and no offset, x1 = 0.
    const float x1 = (static_cast<float>(ballPosition.value.x) + 250) * kx - 250 +
                     backdropOffsetX * 500 / bufferW / fx;
    const float y1 = (static_cast<float>(ballPosition.value.y) + 250) * ky - 250 +
                     backdropOffsetY * 500 / bufferH / fy;
    // At d = -600, tx equals x1 and ty equals -y1, flipping y from picture to world direction. A
    // farther camera moves the ball proportionally more.
    float tx = -d / 600 * x1;
    float ty = d / 600 * y1;
    if (backdropMode.value == 1) {
        ty *= fy;
        tx *= sceneAspect * fx;
    }
    device.setTransform(gfx::TransformType::World, translation(tx, ty, 0));
    // Because d is at most -1, the eye stays in front of the ball on the negative z side, looking
    // at the origin.
    device.setTransform(gfx::TransformType::View, lookAtLH({0, 0, d}, {0, 0, 0}, {0, 1, 0}));
    device.setTransform(gfx::TransformType::Projection,
                        perspectiveFovLH(kFieldOfView, sceneAspect, 1, 3000));

    float shiftX = 0;
    float shiftY = 0;
    float m = fy;
    // A picture taller than wide counts as one picture width per height.
    const std::uint32_t q = std::max(pictureWidth / std::max(pictureHeight, 1u), 1u);
    if (pass == BallPass::Lens) {
        // The shift halves refraction with integer rounding down. Refraction 100 gives c = 1.5 -
        // 50 * 0.01 = 1.0, and refraction 0 gives 1.5.
        const float c = 1.5f - static_cast<float>(refractionAmount.value >> 1) * 0.02f * 0.5f;
        shiftX = pulseAmount * pulse - tx * c / (bufferW * static_cast<float>(q));
        shiftY = c * ty / bufferH;
        m = lensMagnification;
    }
    // The lens and the gradient backdrop use the picture's aspect. Overlays over a picture
    // backdrop use the backdrop picture's aspect.
    const float aspect = pass == BallPass::Lens || backdropMode.value == 0
                             ? static_cast<float>(std::max(pictureWidth, 1u)) /
                                   static_cast<float>(std::max(pictureHeight, 1u))
                             : static_cast<float>(std::max(backdropWidth, 1u)) /
                                   static_cast<float>(std::max(backdropHeight, 1u));
    const Matrix p = perspectiveFovLH(kFieldOfView, aspect, 1, 3000);
    // The depth row of p at distance |d| * m becomes the divisor that turns camera-space x and y
    // into texture units. Usable keeps it non-zero.
    const float q2 = Usable(p.m[2][2] * std::abs(d) * m + p.m[2][3]);
    lensTransform = Matrix::identity();
    // The half scales, the negated v and the 0.5 offsets below map the range -1..1 to 0..1 with v
    // growing downward.
    lensTransform.m[0][0] = p.m[0][0] / q2 * 0.5f;
    lensTransform.m[1][1] = p.m[1][1] / q2 * -0.5f;
    // The shift is wrapped into 0..1, which the wrapping sampler 1 relies on.
    lensTransform.m[3][0] = shiftX - std::floor(shiftX) + 0.5f;
    lensTransform.m[3][1] = shiftY + 0.5f;
    device.setTransform(gfx::TransformType::Texture1, lensTransform);
}

void DS_GlassBallLight::DrawScreenQuad(gfx::Device& device, const ScreenTexturedQuad& quad,
                                       const gfx::Texture& texture) {
    // Stage 0 shows the texture alone, and the vertices are already in screen space, so no
    // transforms apply.
    SelectStage0(device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    device.setTexture(0, texture);
    device.setFVF(ScreenTexturedVertex::kFvf);
    device.drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad.data(),
                           sizeof(ScreenTexturedVertex));
}

void DS_GlassBallLight::DrawBall(gfx::Device& device, const gfx::VertexBuffer& quad,
                                 const gfx::Texture& texture) {
    // The current stage states are left as they are, so each caller sets up both stages before
    // drawing.
    device.setTexture(0, texture);
    device.setFVF(TwoTexturedVertex::kFvf);
    device.setStreamSource(quad, 0, sizeof(TwoTexturedVertex));
    device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
}

void DS_GlassBallLight::DrawBorders() {
    gfx::Device* device = LayerDrawingDevice();
    // With plain drawing on, or no drawing device, the layer falls back to the base class's bands.
    if (plainDraw.value != 0 || device == nullptr) {
        DS_2D_Light::DrawBorders();
        return;
    }
    using gfx::TextureStageState;
    // Blending is off so that the scrolled frame and the backdrop overwrite the target.
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
    if ((scrollMode.value == 1 || scrollMode.value == 2) && offscreen()) {
        // The finished frame is drawn twice, offset by the scroll quads built in Update.
        const gfx::Texture finished = SwapTargets();
        DrawScreenQuad(*device, scrollQuadA, finished);
        DrawScreenQuad(*device, scrollQuadB, finished);
    }
    // Without render targets the slide went to the screen: the lens shows
    // the picture.
    const gfx::Texture frame = offscreen() ? EndOffscreen(false).current : pictureTexture;
    // The backdrop is drawn after any scroll quads, so it covers them where it reaches.
    DrawScreenQuad(*device, backdropQuad, backdropTexture);

    // The current cull mode is saved here and restored after the shadow.
    const std::uint32_t cull = device->renderState(gfx::RenderState::CullMode);
    device->setRenderState(gfx::RenderState::CullMode, gfx::cull::None);
    // The lens: the bump map bends stage 1's look-up of the frame, whose
    // coordinates come from the camera-space position.
    SetBallTransforms(*device, BallPass::Lens);
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::BumpEnvMap);
    device->setTextureStageState(0, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
    device->setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::Disable);
    device->setTexture(1, frame);
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(1, TextureStageState::ColorArg1, gfx::textureArg::Texture);
    device->setTextureStageState(1, TextureStageState::ColorArg2, gfx::textureArg::Current);
    device->setTextureStageState(1, TextureStageState::AlphaOp, gfx::textureOp::Disable);
    // Stage 1 takes its coordinates from the camera-space position, transformed by lensTransform
    // with two components, and the stage 0 bump map then bends them.
    device->setTextureStageState(1, TextureStageState::TexCoordIndex,
                                 gfx::texCoordGen::CameraSpacePosition | 1);
    device->setTextureStageState(1, TextureStageState::TextureTransformFlags,
                                 gfx::textureTransform::Count2);
    // Stage 0 holds the bump map. Stage 1's frame colour is what reaches the screen.
    DrawBall(*device, ballQuad, bumpTexture);

    // Overlays on the ball, blended by their alpha.
    SetBallTransforms(*device, BallPass::Overlay);
    BlendBySourceAlpha(*device);
    device->setTextureStageState(0, TextureStageState::ColorOp, gfx::textureOp::Modulate);
    device->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Diffuse);
    device->setTextureStageState(0, TextureStageState::AlphaOp, gfx::textureOp::SelectArg1);
    device->setTextureStageState(0, TextureStageState::AlphaArg1, gfx::textureArg::Texture);
    // Stage 1 is cleared so that the overlays use stage 0's colour and alpha alone.
    device->setTexture(1, gfx::Texture());
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    if (showHighlight.value != 0) {
        DrawBall(*device, ballQuad, highlightTexture);
    }
    if (showReflection.value != 0) {
        DrawBall(*device, ballQuad, reflectionTexture);
    }

    // The mask lays the backdrop over the ball quad outside the lens circle:
    // colour from the backdrop (placed as on the screen), alpha from the mask.
    Matrix onBackdrop = lensTransform;
    // The lens look-up is rescaled and shifted so that stage 1 samples the backdrop where it lies
    // on the screen. Usable guards each division.
    onBackdrop.m[0][0] /= Usable(backdropScaleX);
    onBackdrop.m[1][1] /= Usable(backdropScaleY);
    onBackdrop.m[3][0] = (onBackdrop.m[3][0] - backdropOffsetX / BufferWidth() / lensFractionX) /
                         Usable(backdropScaleX);
    onBackdrop.m[3][1] = (onBackdrop.m[3][1] - backdropOffsetY / BufferHeight() / lensFractionY) /
                         Usable(backdropScaleY);
    device->setTransform(gfx::TransformType::Texture1, onBackdrop);
    device->setTexture(1, backdropTexture);
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::SelectArg1);
    // The mask supplies alpha through stage 0's SelectArg1, and the backdrop supplies colour.
    // Alpha is 255 outside the circle, so the quad's corners match the backdrop, and 0 inside, so
    // the lens shows through.
    DrawBall(*device, ballQuad, maskTexture);
    device->setTexture(1, gfx::Texture());
    device->setTextureStageState(1, TextureStageState::ColorOp, gfx::textureOp::Disable);
    // Stage 1's coordinate index and transform are reset so that later draws do not reuse the lens
    // look-up.
    device->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    device->setTextureStageState(1, TextureStageState::TextureTransformFlags,
                                 gfx::textureTransform::Disable);

    if (showShadow.value != 0) {
        DrawBall(*device, shadowQuad, shadowTexture);
    }
    device->setRenderState(gfx::RenderState::CullMode, cull);
    device->setTextureStageState(0, TextureStageState::ColorArg2, gfx::textureArg::Current);
    SelectStage0(*device, gfx::textureArg::Texture, gfx::textureArg::Texture);
    // The bands are drawn only when a backdrop picture is fitted rather than filled.
    if (backdropMode.value == 1 && backdropModeInForce == kFit) {
        for (const ScreenColorQuad& band : bands) {
            DrawTransition(band);
        }
    }
    // Blending is left off after the ball.
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
}

}  // namespace lumivane
