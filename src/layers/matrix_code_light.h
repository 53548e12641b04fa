#pragma once
// The matrix code layer: columns of falling glyphs over the picture, or lit by
// it. The code-rain simulation and the glyph batch come with the device work.

#include <cstdint>

#include "document/file_link.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

// The values the code rain is created from; the layer copies its parameters in.
struct CodeRainSettings {
    std::uint32_t cellSize = 16;
    std::uint32_t density = 20;
    std::uint32_t mutations = 10;
    std::int32_t sparkle = 0;
    std::int32_t startMode = 0;
    std::uint32_t glyphCount = 1;
};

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
    CodeRainSettings settings;
    float time = 0;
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
};

}  // namespace lumivane
