/*
 * Runs the matrix code layer. InitResources loads the glyph strip and builds a CodeRain from the
 * parameters. In picture mode 1 it also builds a 256 x 256 luminance map of the picture. Once
 * ready_ is set, ReloadPicture and SetPicturePosition rebuild the rain. Each DrawPicture updates
 * the camera, then LayOutGlyphs steps the rain and writes its glyphs into the sprite batch; the
 * picture is then drawn or the target cleared, and the glyphs are blended over it. PushTarget and
 * PopTarget keep the target-to-back-buffer ratio so glyph sizes follow the current target.
 */
#include "layers/matrix_code_light.h"

#include <algorithm>
#include <cmath>

#include "document/document_resources.h"
#include "layers/layer_device.h"
#include "layers/stage_states.h"

namespace lumivane {

namespace {

// Side of the square target the picture is shrunk into for the brightness map, so the map holds
// kMapSide * kMapSide luminances stored row by row.
constexpr std::uint32_t kMapSide = 256;

std::uint32_t ArgbOf(const MediaColor& colour, float alpha) {
    const auto a = static_cast<std::uint32_t>(std::clamp(alpha, 0.0f, 1.0f) * 255);
    return a << 24 | std::uint32_t{colour.Red()} << 16 | std::uint32_t{colour.Green()} << 8 |
           colour.Blue();
}

}  // namespace

DS_MatrixCodeLight::DS_MatrixCodeLight() {
    // With this scale a stored opacity of 0 gives 1 and each unit takes 0.01 away, so 30 gives
    // 0.7.
    opacity.SetScale(-0.01f, 1.0f);
}

void DS_MatrixCodeLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, matrixCodeTag, *this);
}

void DS_MatrixCodeLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, matrixCodeTag, *this);
}

void DS_MatrixCodeLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, matrixCodeTag, *this);
}

// ---- Targets and settings ----------------------------------------------------------

void DS_MatrixCodeLight::PushTarget(const gfx::Texture& target, std::int32_t mode) {
    DS_2D_Light::PushTarget(target, mode);
    if (gfx::Device* device = CurrentSceneServices().device) {
        const gfx::BackBufferDesc desc = device->backBufferDesc();
        // The target's top level over the back buffer scales the glyph quads in LayOutGlyphs: a
        // 512-wide target over a 1024-wide buffer gives 0.5. The max with 1 keeps a zero-sized
        // buffer from dividing by zero.
        targetScaleX =
            static_cast<float>(target.levelWidth(0)) / static_cast<float>(std::max(desc.width, 1u));
        targetScaleY = static_cast<float>(target.levelHeight(0)) /
                       static_cast<float>(std::max(desc.height, 1u));
    }
}

void DS_MatrixCodeLight::PopTarget() {
    DS_2D_Light::PopTarget();
    // Back on the back buffer, glyphs are sized at full scale again.
    targetScaleX = targetScaleY = 1;
}

void DS_MatrixCodeLight::InitResources() {
    DS_2D_Light::InitResources();
    SetSceneSize(1, 1);
    // Until a strip is found the layer counts as having no glyphs and the rain gets 2 glyph slots.
    // A strip of square cells stacked vertically holds height / width cells, plus 2: a 16 x 256
    // strip gives 16 + 2 = 18. The width check keeps that division from being by zero.
    glyphsMissing_ = true;
    settings.glyphCount = 2;
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        const TextureSet& strip = resources->GetTextureSet(glyphLink.key());
        if (!strip.empty() && strip.width != 0) {
            glyphs.SetTexture(strip.textures.front());
            settings.glyphCount = strip.height / strip.width + 2;
            glyphsMissing_ = false;
        }
    }
    // ready_ is set before the rain is made, so later ReloadPicture and SetPicturePosition calls
    // rebuild it; before this they leave it to InitResources.
    ready_ = true;
    RecreateRain();
    BuildBrightnessMap();
}

void DS_MatrixCodeLight::RecreateRain() {
    // A glyph size of 0 becomes 1, and density is held to 1 ... 100. The batch is then sized to
    // one sprite per cell (columns * rows), which caps how many glyphs LayOutGlyphs writes.
    settings.cellSize = std::max(glyphSize.value, 1u);
    settings.density = std::clamp(density.value, 1u, 100u);
    settings.mutations = mutations.value;
    settings.sparkle = sparkle.value;
    settings.startMode = startMode.value;
    rain = std::make_unique<CodeRain>(settings, pictureWidth, pictureHeight);
    glyphs.Resize(CurrentSceneServices().device, rain->columns * rain->rows);
}

void DS_MatrixCodeLight::ReloadPicture() {
    DS_2D_Light::ReloadPicture();
    if (!ready_) {
        return;  // the rain starts with the layer's resources
    }
    // Both follow the picture: the map its pixels, the rain its size through pictureWidth and
    // pictureHeight.
    BuildBrightnessMap();
    RecreateRain();
}

void DS_MatrixCodeLight::SetPicturePosition(std::int32_t mode) {
    DS_2D_Light::SetPicturePosition(mode);
    if (ready_) {
        RecreateRain();
    }
}

void DS_MatrixCodeLight::BuildBrightnessMap() {
    // Cleared first so every early return leaves the map empty, and Brightness then gives 1 for
    // every cell. It is built only in picture mode 1, with a picture and a drawing device.
    brightnessMap.clear();
    gfx::Device* device = LayerDrawingDevice();
    if (pictureMode.value != 1 || !pictureTexture || device == nullptr) {
        return;
    }
    // Managed textures keep no copy of their pixels: the picture is copied
    // into a small target and read back, whatever its format.
    gfx::Texture target = device->createTexture(kMapSide, kMapSide, 1, gfx::usage::RenderTarget,
                                                gfx::Format::A8R8G8B8, gfx::Pool::Default);
    if (!target) {
        return;
    }
    // The linear stretch averages the picture down to kMapSide x kMapSide whatever its size; a
    // read-back of any other size leaves the map empty.
    device->stretchRect(pictureTexture.surface(0), nullptr, target.surface(0), nullptr,
                        gfx::filter::Linear);
    const gfx::Image image = device->readBack(target.surface());
    if (image.width != kMapSide || image.height != kMapSide) {
        return;
    }
    brightnessMap.resize(image.pixels.size());
    for (std::size_t k = 0; k < image.pixels.size(); ++k) {
        const std::uint32_t p = image.pixels[k];
        // Rec. 601 luma weights on the red, green and blue bytes, each scaled to 0 ... 1: white
        // gives 0.299 + 0.587 + 0.114 = 1.
        brightnessMap[k] = 0.299f * static_cast<float>((p >> 16) & 0xFF) / 255 +
                           0.587f * static_cast<float>((p >> 8) & 0xFF) / 255 +
                           0.114f * static_cast<float>(p & 0xFF) / 255;
    }
}

float DS_MatrixCodeLight::Brightness(std::uint32_t row, std::uint32_t column) const {
    if (brightnessMap.empty()) {
        return 1;  // no map (no device to draw it): the glyphs at full strength
    }
    // Cells map proportionally onto the map: with 40 rows, row 20 reads map row 20 * 256 / 40 =
    // 128. The 64-bit product keeps large indices from overflowing.
    const std::uint64_t y = std::uint64_t{row} * kMapSide / rain->rows;
    const std::uint64_t x = std::uint64_t{column} * kMapSide / rain->columns;
    return brightnessMap[y * kMapSide + x];
}

// ---- Frames --------------------------------------------------------------------------

void DS_MatrixCodeLight::OnResetDevice() {
    DS_2D_Light::OnResetDevice();
    if (gfx::Device* device = CurrentSceneServices().device) {
        // Stage 0 is set up again once the device is back from a reset.
        ModulateStage0(*device);
    }
}

std::uint32_t DS_MatrixCodeLight::LayOutGlyphs() {
    if (!rain) {
        return 0;
    }
    const ScreenMapping& mapping = CurrentScreenMapping();
    const FitRectangle& fitted = mapping.fitQuad;
    // rw and rh are the fitted picture rectangle's size on screen. half and halfV are half a
    // cell's on-screen size, scaled for the current target. For example, a 16-pixel cell in a
    // 1024-pixel picture shown 512 wide gives 16 * (512 * 0.5 / 1024) = 4.
    const float rw = fitted.right - fitted.left;
    const float rh = fitted.bottom - fitted.top;
    const auto pw = static_cast<float>(std::max(pictureWidth, 1u));
    const auto ph = static_cast<float>(std::max(pictureHeight, 1u));
    const auto cell = static_cast<float>(rain->cellSize);
    const float half = cell * (rw * 0.5f / pw) * targetScaleX;
    const float halfV = cell * (rh * 0.5f / ph) * targetScaleY;

    rain->BeginFrame();
    // One rain step per layout. ColumnStep is told whether the previous frame emitted at least as
    // many glyphs as the batch holds.
    rain->ColumnStep(rain->emittedBefore >= glyphs.capacity());
    rain->Spawn();

    const SceneView& view = CurrentSceneView();
    float sx = 1, sy = 1, tx = 0, ty = 0;
    // Glyphs follow the scene's zoom and pan. Offscreen, these come from the fit's stored zoom and
    // pan. Otherwise they come from the scale and translation of the layer, camera and placement
    // matrices, with the translation divided by the scale into picture units.
    if (view.mode == kOffscreen) {
        sx = 1 / view.invZoomX;
        sy = 1 / view.invZoomY;
        tx = view.panX;
        ty = view.panY;
    } else {
        const Matrix m = view.layerMatrix * view.cameraMatrix * view.placementMatrix;
        sx = m.m[0][0];
        sy = m.m[1][1];
        tx = m.m[3][0] / sx;
        ty = m.m[3][1] / sy;
    }
    // Without a strip nothing is locked, yet the loop still runs so the rain hands out its glyphs;
    // the count is then dropped and 0 returned.
    const bool locked = !glyphsMissing_ && glyphs.Lock();
    const float strength = opacity.result;
    std::uint32_t count = 0;
    EmittedGlyph glyph;
    // The batch capacity caps the glyphs taken, whatever the rain still holds.
    while (count < glyphs.capacity() && rain->Next(fitted.left, fitted.top, half, halfV, glyph)) {
        if (locked) {
            // Each position is scaled about the fitted rectangle's top-left corner, then shifted
            // by the pan converted from picture pixels to screen units.
            const float x = fitted.left + (glyph.x - fitted.left) * sx + tx * sx * rw / pw;
            const float y = fitted.top + (glyph.y - fitted.top) * sy + ty * sy * rh / ph;
            glyphs.SetQuad(count, x, y, half * sx, halfV * sy);
            // Kind 0 glyphs get half strength and kind 2 the head colour. In picture mode 1, every
            // glyph but kind 2 takes the trail colour with alpha set by the map brightness at its
            // cell times the strength.
            float a = glyph.kind == 0 ? strength * 0.5f : strength;
            std::uint32_t colour = 0;
            if (pictureMode.value == 1 && glyph.kind != 2) {
                a = Brightness(glyph.row, glyph.column) * strength;
                colour = ArgbOf(trailColour, a);
            } else {
                colour = ArgbOf(glyph.kind == 2 ? headColour : trailColour, a);
            }
            glyphs.SetColour(count, colour);
            // Each sprite spans the strip's full width and the glyph's v0 ... v1 band of it.
            glyphs.SetUV(count, 0, 1, glyph.v0, glyph.v1);
        }
        ++count;
    }
    if (locked) {
        glyphs.Unlock();
    }
    // Only glyphs actually written count as visible.
    return locked ? count : 0;
}

void DS_MatrixCodeLight::DrawPicture(std::int32_t pass) {
    // Runs before LayOutGlyphs, which reads the camera matrix to place the glyphs.
    DS_2D_Light::Update(time);  // the camera moves with the drawn frame
    const std::uint32_t visible = LayOutGlyphs();
    gfx::Device* device = LayerDrawingDevice();
    if (device == nullptr) {
        return;
    }
    // Mode 0 draws the picture under the glyphs. Mode 1 clears the target so only the glyphs, lit
    // by the map, show. Other modes draw the glyphs over whatever is already there.
    if (pictureMode.value == 0) {
        DS_2D_Light::DrawPicture(pass);
    } else if (pictureMode.value == 1) {
        device->clear(gfx::clearFlags::Target, 0, 1.0f, 0);
    }
    ModulateStage0(*device);
    BlendBySourceAlpha(*device);
    glyphs.Draw(*device, visible);
    // Blending is switched off again for whatever is drawn next.
    device->setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
}

void DS_MatrixCodeLight::DrawIconLayer(std::span<const ScreenTexturedVertex> triangles,
                                       const gfx::Texture& icons) {
    DS_2D_Light::DrawIconLayer(triangles, icons);
    if (gfx::Device* device = LayerDrawingDevice()) {
        // Stage 0's alpha operation is put back to Modulate after the icon overlay has been drawn.
        device->setTextureStageState(0, gfx::TextureStageState::AlphaOp, gfx::textureOp::Modulate);
    }
}

}  // namespace lumivane
