#pragma once
// The fire effect: animated flames inside the effect's own quad, coloured
// along a ramp between two colours. The flame layer embeds one as well.

#include <cstdint>

#include "document/file_link.h"
#include "effects/fx_constructor.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/media_quad.h"

namespace lumivane {

class DS_FireFX : public DS_FX_Constructor {
public:
    SectionTag fireTag{u"DS_FireFX", 3};

    MediaColor color1{0x0000FFFF};  // yellow: the ramp's far end
    MediaColor color2{0x000000FF};  // red: the ramp's near end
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

    DS_FireFX();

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
