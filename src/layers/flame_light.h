#pragma once
// The flame layer: a band of animated fire over the lower part of the picture,
// drawn by an embedded fire effect constructor, and a heat-haze distortion of
// the whole slide.

#include <cstdint>

#include "document/file_link.h"
#include "document/file_link_key.h"
#include "document/stored_item.h"
#include "effects/fire_fx.h"
#include "layers/background_layer.h"
#include "params/media_param.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

// The heat-haze pass: a bump map that drifts against itself and displaces the
// finished off-screen frame.
class DistortionPass {
  public:
    DistortionPass();

    DS_ImageFileLink bumpMap{u"common_res.dll", 62};
    DS_HLSLEffectFile effectFile{u"common_res.dll", 63};
    MediaSpeedParam speed{50};          // 0.001 per unit: 0.05 phase units per second
    UINTSclaleTo<float> strength{25};   // 0.002 per unit: 0.05
    UINTSclaleTo<float> bumpScale{88};  // 1 - 0.009 per unit: 0.208
    float aspect = 1;                   // picture height / width; run time
};

class DS_FlameLight : public DS_2D_Light {
  public:
    SectionTag flameTag{u"DS_FlameLight", 2};

    MediaParamT<std::int32_t> flameOn{1};
    MediaParamT<std::int32_t> postProcess{1};
    MediaParamT<std::uint32_t> fireOffset{
        0};  // moves the band down by 0.5 % of the picture height per unit
    DS_FireFX fire;
    DistortionPass distortion;
    // Version 1 stores two links where the fire item now is. They are not
    // used; they are kept so that such a layer is written back unchanged.
    FileLinkKey legacyLinkA;
    FileLinkKey legacyLinkB;

    // Version 1 stores the fire's speed among the layer's own fields and no
    // fire item.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("flameOn", self.flameOn);
        io.Param("postProcess", self.postProcess);
        io.Param("fireOffset", self.fireOffset);
        if (io.version < 2) {
            io.Param("legacyFireSpeed", self.fire.speed);
        }
        io.Param("bumpMap", self.distortion.bumpMap);
        io.Param("effectFile", self.distortion.effectFile);
        io.Param("speed", self.distortion.speed);
        io.Param("strength", self.distortion.strength);
        io.Param("bumpScale", self.distortion.bumpScale);
        if (io.version >= 2) {
            io.Section("fire", self.fire.fireTag,
                       [&](auto& inner) { DS_FireFX::Transfer(inner, self.fire); });
        } else {
            io.Link("legacyLinkA", self.legacyLinkA);
            io.Link("legacyLinkB", self.legacyLinkB);
        }
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
