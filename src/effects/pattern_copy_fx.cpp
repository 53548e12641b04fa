/*
 * Implements the pattern brush and the background copy. Each constructor sets the default speed,
 * effect number and parameter scales, and each Render pushes shader values and then runs the
 * shared over-screen draw. For the pattern brush, InitResources loads the image's frames,
 * durations and size, Advance steps the current frame from the speed phase, and Render sets the
 * frame texture and coordinate transform. The pattern brush draws nothing while its image size is
 * 0. The background copy only turns its pixel displacement and shift flags into a picture-relative
 * offset.
 */
#include "effects/pattern_copy_fx.h"

#include <algorithm>
#include <numbers>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

// ---- Pattern brush ------------------------------------------------------------

DS_PatternBrush::DS_PatternBrush() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(78);
    tileScale.SetScale(0.01f, 0.0f);
    offsetX.SetScale(-0.01f, 0.0f);
    offsetY.SetScale(0.01f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrush::Clone() const {
    return std::make_unique<DS_PatternBrush>(*this);
}

std::unique_ptr<DS_FX_Constructor> DS_PatternBrushC::Clone() const {
    return std::make_unique<DS_PatternBrushC>(*this);
}

void DS_PatternBrush::InitResources(const gfx::Texture& maskTexture) {
    DS_FX_Constructor::InitResources(maskTexture);
    // Run-time frame state is cleared first, so without a resource service the image size stays 0
    // and Render skips drawing.
    frames.clear();
    frameDurations.clear();
    imageWidth = 0;
    imageHeight = 0;
    currentFrame = 0;
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr) {
        return;
    }
    const FileLinkKey& key = patternImage.key();
    // A key that names a resource module reads that module's texture set; any other key reads the
    // plain texture set.
    const TextureSet& set = NamesResourceModule(key) ? resources->GetModuleTextureSet(key)
                                                     : resources->GetTextureSet(key);
    frames = set.textures;
    frameDurations = set.frameTimes;
    imageWidth = set.width;
    imageHeight = set.height;
}

void DS_PatternBrush::Advance(SceneTime time) {
    speed.Advance(time);
    const double t = speed.phase;
    // If the phase went below the frame start, the current frame restarts from the new phase
    // instead of waiting through a negative interval.
    if (t - frameStart < 0) {
        frameStart = t;
    }
    // At most one frame advances per call. With durations 0.1, 0.1, 0.2 and the phase 0.15 past
    // frameStart, frame 0 becomes frame 1 and the next interval starts at the current phase.
    if (!frameDurations.empty() && frameDurations[currentFrame] < t - frameStart) {
        frameStart = t;
        currentFrame = static_cast<std::uint32_t>((currentFrame + 1) % frameDurations.size());
    }
}

Vector4 DS_PatternBrush::CoordTransform(std::uint32_t width, std::uint32_t height) const {
    // Render calls this only with a non-zero image size. A 1000 px wide picture, a 250 px image
    // and tileScale 1 give sx = 4.
    const float s = std::max(tileScale.result, kSmallestTileScale);
    float sx = static_cast<float>(width) / (static_cast<float>(imageWidth) * s);
    float sy = static_cast<float>(height) / (static_cast<float>(imageHeight) * s);
    if (flipHorizontal.value != 0) {
        sx = -sx;
    }
    if (flipVertical.value != 0) {
        sy = -sy;
    }
    const float angle = static_cast<float>(patternAngle.value) * std::numbers::pi_v<float> / 180.0f;
    // Only the upper-left 2 x 2 of the product is passed, row by row, as (m00, m01, m10, m11).
    const Matrix M = scaling(sx, sy, 1) * rotationZ(angle);
    return Vector4{M.m[0][0], M.m[0][1], M.m[1][0], M.m[1][1]};
}

void DS_PatternBrush::Render(DS_ABRender& render) {
    if (imageWidth == 0 || imageHeight == 0) {
        return;
    }
    if (!frames.empty()) {
        // Durations and frames come from one set; a frame without a texture
        // of its own shows the first.
        effect.setTexture("Pattern",
                          currentFrame < frames.size() ? frames[currentFrame] : frames.front());
    }
    // A 400 x 200 image gives (2, 1).
    SetValue("scale", {static_cast<float>(imageWidth) / static_cast<float>(imageHeight), 1});
    SetValue("offset", {offsetX.result, offsetY.result});
    const Vector4 m = CoordTransform(render.GetPictureWidth(), render.GetPictureHeight());
    SetValue("coord_transf", {m.x, m.y, m.z, m.w});
    DrawOverScreen(render);
}

// ---- Background copy ----------------------------------------------------------

DS_BackgroundCopy::DS_BackgroundCopy() {
    SetDefaultSpeed(0, 1.0f);
    SetDefaultEffect(75);
}

std::unique_ptr<DS_FX_Constructor> DS_BackgroundCopy::Clone() const {
    return std::make_unique<DS_BackgroundCopy>(*this);
}

Vector2 DS_BackgroundCopy::Offset(std::uint32_t width, std::uint32_t height) const {
    // With sides of 0 counted as 1 the divisions stay finite. A 50 px displacement on a 200 px
    // wide picture with shiftX set gives x = 0.25 + 1 = 1.25.
    const auto W = static_cast<float>(std::max<std::uint32_t>(width, 1));
    const auto H = static_cast<float>(std::max<std::uint32_t>(height, 1));
    return Vector2{static_cast<float>(region.extraA.value) / W + (shiftX.value != 0 ? 1.0f : 0.0f),
                   static_cast<float>(region.extraB.value) / H + (shiftY.value != 0 ? 1.0f : 0.0f)};
}

void DS_BackgroundCopy::Render(DS_ABRender& render) {
    const Vector2 offset = Offset(render.GetPictureWidth(), render.GetPictureHeight());
    SetValue("offset", {offset.x, offset.y});
    DrawOverScreen(render);
}

}  // namespace lumivane
