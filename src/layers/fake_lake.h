#pragma once
// The fake lake layer: the lower part of the picture becomes a lake that
// mirrors the picture above the horizon, with slowly turning bump-map ripples
// and two tinted veils.

#include <cstdint>

#include "document/ds_string.h"
#include "document/guid.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

class FakeLake2D : public DS_2D_Light {
  public:
    FakeLake2D();

    SectionTag lakeTag{u"FakeLake2D", 2};

    MediaSpeedParam speed{50};              // rotation of the ripples; 0.02 per unit
    UINTSclaleTo<float> rippleRepeat{100};  // 0.01 per unit: 1.0
    UINTSclaleTo<float> horizon{25};        // 0.5 - 0.005 per unit: 0.375 of the picture height
    UINTSclaleTo<float> bumpFlatten{100};   // 0.01 per unit: 1.0
    UINTSclaleTo<float> tintAlpha{31};      // 0.008 per unit: 0.248
    UINTSclaleTo<float> tintFade{58};       // 0.01 per unit: 0.58
    MediaParamT<std::uint32_t> bumpAmplitude{25};
    MediaParamT<std::uint32_t> hazeHeight{7};
    MediaParamT<std::int32_t> reflectionDetail{1};  // reflection texture of 128 * 2^n texels
    MediaColor waterColour{0x408000};               // red 0, green 128, blue 64
    // Key of the generated bump map in the document's brush table, the same
    // kind of key as an effect's mask: a fresh one for every new layer.
    Guid bumpId;
    ds_string bumpName;
    std::uint8_t bumpFlag = 1;

    // Run time: false once the layer has been initialised.
    bool generated = true;

    // Version 1 stores only the bump map's key.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version >= 2) {
            io.Param("rippleRepeat", self.rippleRepeat);
            io.Param("speed", self.speed);
            io.Param("horizon", self.horizon);
            io.Param("bumpFlatten", self.bumpFlatten);
            io.Param("tintAlpha", self.tintAlpha);
            io.Param("tintFade", self.tintFade);
            io.Param("bumpAmplitude", self.bumpAmplitude);
            io.Param("hazeHeight", self.hazeHeight);
            io.Param("reflectionDetail", self.reflectionDetail);
            io.Param("waterColour", self.waterColour);
        }
        io.GuidValue("bumpId", self.bumpId);
        io.String("bumpName", self.bumpName);
        io.Byte("bumpFlag", self.bumpFlag);
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
