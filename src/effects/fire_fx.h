#pragma once
// The fire effect: animated flames inside the effect's own quad, coloured
// along a ramp between two colours. The flame layer embeds one as well and
// draws its fire band with the program's "AsEffect" technique.
//
// The flame pattern is distorted by three scrolling copies of a noise
// picture, more towards the quad's top edge, then laid over the background
// with the mask's alpha (technique "Main").

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "effects/fx_constructor.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/media_quad.h"
#include "platform/gfx/resources.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

class DS_FireFX : public DS_FX_Constructor {
  public:
    SectionTag fireTag{u"DS_FireFX", 3};

    MediaColor color1{0x0000FFFF};              // yellow: the ramp's far end
    MediaColor color2{0x000000FF};              // red: the ramp's near end
    MediaParamT<std::int32_t> reservedFlag{0};  // stored, no effect on playback
    DS_ImageFileLink pattern{kCommonResources, 93};
    DS_ImageFileLink noise{kCommonResources, 8};
    UINTSclaleTo<float> density{100};       // 0.01 per unit, offset -1: 0.0
    UINTSclaleTo<float> brightness{15};     // 0.02 per unit: 0.3
    UINTSclaleTo<float> patternScale{100};  // 0.01 per unit: 1.0
    // The brush quad and reserved value that version 2 keeps in this
    // section, written back as read.
    MediaQuad legacyBrushQuad;
    MediaParamTB<std::int32_t> legacyReservedValue{0};

    // Run time: the first textures of `pattern` and `noise` (empty when a
    // link resolves to nothing).
    gfx::Texture patternTexture;
    gfx::Texture noiseTexture;

    DS_FireFX();

    // The base resources, the two textures, and an 8 x 8 brush grid.
    void InitResources(const gfx::Texture& maskTexture) override;
    // Texture coordinates (0, 0) at corner 0 to (1 / p, 1) at corner 3, p the
    // pattern scale: v runs down the quad, u repeats the pattern 1 / p times.
    void RebuildBrushMesh() override;
    // SetFlameValues for the brush mesh, the colour ramp, mask, background,
    // brightness and density, then "Main" over the brush mesh, whatever
    // fullScreenPass holds.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    // The values the flame itself needs, for a mesh drawn with `world` (in
    // picture pixels): "WorldViewProj", "ViewProj", "Noise", "Pattern" and
    // the scrolling offsets "c11", "c12", "c13" from the speed phase.
    void SetFlameValues(const Matrix& world);

    // Version 2 keeps the brush quad and the reserved value in this section,
    // because a base section before its version 3 does not carry them; they
    // become the item's values only where the base section does not store
    // its own. Version 1 stores no fields of its own.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version == 2) {
            io.Param("legacyBrushQuad", self.legacyBrushQuad);
        }
        if (io.version >= 2) {
            io.Param("color1", self.color1);
            io.Param("color2", self.color2);
            io.Param("reservedFlag", self.reservedFlag);
            io.Param("pattern", self.pattern);
            io.Param("noise", self.noise);
            if (io.version == 2) {
                io.Param("legacyReservedValue", self.legacyReservedValue);
            }
            io.Param("density", self.density);
            io.Param("brightness", self.brightness);
            io.Param("patternScale", self.patternScale);
        }
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
        if constexpr (Io::kReading) {
            if (io.version == 2 && self.fxTag.version < 3) {
                self.brushQuad = self.legacyBrushQuad;
                self.reservedValue.Set(self.legacyReservedValue.value, nullptr);
            }
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, fireTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, fireTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, fireTag, *this);
    }
};

}  // namespace lumivane
