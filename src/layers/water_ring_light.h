#pragma once
// The water ring layer: the picture, or the whole slide, seen through a
// rippling height-field water surface hit by raindrops. The surface
// simulation and its drawing come with the device work.

#include <cstdint>

#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_WaterRingLight : public DS_2D_Light {
  public:
    DS_WaterRingLight();

    SectionTag waterRingTag{u"DS_WaterRingLight", 2};

    MediaParamT<std::int32_t> mode{0};  // 1: the whole slide under water, otherwise the picture
    MediaParamT<std::uint32_t> waveSpeed{0};
    MediaParamT<std::uint32_t> rowDensity{0};
    MediaParamT<std::uint32_t> resolution{0};
    MediaParamT<std::uint32_t> dropStrength{50};
    MediaParamT<std::uint32_t> damping{50};
    MediaParamT<std::uint32_t> depth{20};
    UINTSclaleTo<float> dropRate{30};   // 1/60 per unit: drops per second
    UINTSclaleTo<float> specular{90};   // 0.01 per unit
    UINTSclaleTo<float> shininess{50};  // 0.8 per unit

    // Run time: the light of the surface and the time of the last drop.
    Vector3 lightDirection{0.5f, -1.0f, 1.0f};
    Vector4 lightColour{1.0f, 1.0f, 1.0f, 1.0f};
    float lastDrop = 0;

    // Version 1 stores only `mode`.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version >= 2) {
            io.Param("waveSpeed", self.waveSpeed);
            io.Param("rowDensity", self.rowDensity);
            io.Param("resolution", self.resolution);
            io.Param("dropStrength", self.dropStrength);
            io.Param("damping", self.damping);
            io.Param("depth", self.depth);
            io.Param("dropRate", self.dropRate);
            io.Param("specular", self.specular);
            io.Param("shininess", self.shininess);
        }
        io.Param("mode", self.mode);
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
