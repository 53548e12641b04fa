#pragma once
// The matrix code layer: columns of falling glyphs over the picture, or lit
// by it (pictureMode 1: the picture is hidden and sets the trail glyphs'
// brightness). The rain advances once per drawn frame, whatever the time;
// it starts again whenever a setting or the picture changes. Main thread
// only.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "layers/code_rain.h"
#include "layers/glyph_sprites.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_MatrixCodeLight : public DS_2D_Light {
  public:
    DS_MatrixCodeLight();

    SectionTag matrixCodeTag{u"DS_MatrixCodeLight", 2};

    MediaParamT<std::uint32_t> glyphSize{16};  // cell size in picture pixels
    MediaParamT<std::uint32_t> density{20};    // 1 ... 100: how often columns start
    MediaParamT<std::uint32_t> mutations{50};  // cells that keep changing their glyph
    MediaParamT<std::int32_t> sparkle{0};
    MediaParamT<std::int32_t> pictureMode{0};  // 0 picture under the glyphs, 1 picture lights them
    MediaParamT<std::int32_t> startMode{2};    // 0 top, 1 random row, 2 either
    MediaColor trailColour{0};
    MediaColor headColour{0};
    UINTSclaleTo<float> opacity{0};                     // 1 - 0.01 per unit
    DS_ImageFileLink glyphLink{u"common_res.dll", 40};  // a vertical strip of glyph cells

    // Run time.
    GlyphSprites glyphs;
    std::unique_ptr<CodeRain> rain;
    CodeRainSettings settings;
    std::vector<float> brightnessMap;  // 256 x 256 luminances, or empty
    SceneTime time = 0;
    float targetScaleX = 1;
    float targetScaleY = 1;

    // Version 1 stores no glyph link.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("glyphSize", self.glyphSize);
        io.Param("density", self.density);
        io.Param("mutations", self.mutations);
        io.Param("sparkle", self.sparkle);
        io.Param("pictureMode", self.pictureMode);
        io.Param("startMode", self.startMode);
        io.Param("trailColour", self.trailColour);
        io.Param("headColour", self.headColour);
        io.Param("opacity", self.opacity);
        if (io.version >= 2) {
            io.Param("glyphLink", self.glyphLink);
        }
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

    void PushTarget(const gfx::Texture& target, std::int32_t mode) override;
    void PopTarget() override;
    // The plain layer's resources, the glyph strip, the rain and the
    // brightness map.
    void InitResources() override;
    void OnResetDevice() override;
    // A rain step, the glyphs laid out, then the picture (or a clear) and
    // the glyphs over it.
    void DrawPicture(std::int32_t pass) override;
    // Keeps the time for the camera, which moves when the frame is drawn.
    void Update(SceneTime sceneTime) override { time = sceneTime; }
    void SetPicturePosition(std::int32_t mode) override;
    void DrawIconLayer(std::span<const ScreenTexturedVertex> triangles,
                       const gfx::Texture& icons) override;
    void ReloadPicture() override;

    // The settings from the parameters and a new rain and glyph batch.
    void RecreateRain();
    // Lays out this frame's glyphs (a rain step included) into `glyphs`;
    // returns how many are visible.
    std::uint32_t LayOutGlyphs();

  private:
    void BuildBrightnessMap();
    float Brightness(std::uint32_t row, std::uint32_t column) const;
    bool ready_ = false;          // InitResources has run
    bool glyphsMissing_ = false;  // no glyph strip: nothing is drawn
};

}  // namespace lumivane
