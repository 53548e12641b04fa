#pragma once
// The fake lake layer: the lower part of the picture becomes a lake that
// mirrors the picture above the horizon, with slowly turning bump-map ripples
// (environment-mapped bumps perturbing the reflection) and two tinted veils.
// The ripple map is made from a noise picture when the layer's resources are
// made; the reflection is a render target made again after a reset. Main
// thread only.

#include <array>
#include <cstdint>

#include "document/ds_string.h"
#include "document/guid.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "layers/render_vertices.h"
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
    std::array<ColoredVertex, 4> lakeVeil{};
    std::array<ColoredVertex, 4> hazeVeil{};
    std::array<TwoTexturedVertex, 6> lake{};  // two triangles over the lake
    gfx::Texture reflectionTexture;           // the picture resampled to a square
    gfx::Texture bumpTexture;                 // (du, dv) ripples
    std::array<float, 4> bumpMatrix{0.04f, 0, 0, 0.04f};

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

    // The plain layer's resources, the ripple map, the lake and its reflection.
    void InitResources() override;
    void OnResetDevice() override;
    void OnLostDevice() override;
    // The picture, the lake over its lower part, then the two veils.
    void DrawPicture(std::int32_t pass) override;
    // The camera and the ripples' turn.
    void Update(SceneTime time) override;
    void ReloadPicture() override;

    // The lake's share of the picture height: horizon.result within
    // [0.001, 1].
    float LakeFraction() const;

  private:
    void BuildLake();
    void BuildReflection();
    void GenerateBumpMap();
    bool ready_ = false;  // InitResources has run
};

}  // namespace lumivane
