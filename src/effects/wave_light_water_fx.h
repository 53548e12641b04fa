#pragma once
// Effects that animate the painted part of the picture over the whole picture
// quad: travelling waves, pulsing light, the underwater wobble and the lit
// water surface.

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "effects/fx_constructor.h"
#include "params/control_holder.h"
#include "params/media_color.h"
#include "platform/gfx/resources.h"

namespace lumivane {

class DS_WavesFX : public DS_FX_Constructor {
  public:
    SectionTag wavesTag{u"DS_WavesFX", 1};

    UINTSclaleTo<float> amplitude{50};  // 0.00025 per unit: 0.0125
    UINTSclaleTo<float> frequency{50};  // 0.001 + 0.0005 per unit: 0.026 (a wavelength)
    MediaParamT<std::uint32_t> angle{0};  // wave direction in degrees
    MediaParamT<std::int32_t> parallelWaves{0};
    // Run time, following `angle` and `parallelWaves`.
    Vector4 waveDirection;
    Vector4 waveNormal;

    DS_WavesFX();
    DS_WavesFX(const DS_WavesFX& other);
    DS_WavesFX& operator=(const DS_WavesFX& other);

    // R turns about z by (360 - angle) degrees: `waveDirection` = (1, 0, 0, 0) R;
    // `waveNormal` = (0, 1, 0, 0) R, or (-1, 0, 0, 0) R with parallel waves:
    // (cos a, -sin a), and (sin a, cos a) or (-cos a, sin a). Runs on every
    // change of `angle` or `parallelWaves`.
    void UpdateWaveVectors();

    // "direction" = -waveDirection, "direction_n" = waveNormal, "frequency" =
    // 1 / frequency, "amplitude", "time" = 0.08 t (whole turns dropped), then
    // the shared over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("amplitude", self.amplitude);
        io.Param("frequency", self.frequency);
        io.Param("angle", self.angle);
        io.Param("parallelWaves", self.parallelWaves);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
        if constexpr (Io::kReading) {
            self.UpdateWaveVectors();
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, wavesTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, wavesTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, wavesTag, *this);
    }

  private:
    void BindControls();
    ControlHolder waveControl_;  // calls UpdateWaveVectors when angle or parallelWaves change
};

class DS_LightFX : public DS_FX_Constructor {
  public:
    SectionTag lightTag{u"DS_LightFX", 1};

    UINTSclaleTo<float> intensity{40};  // 0.01 per unit: 0.4, the peak multiplier
    MediaParamT<std::int32_t> mode{0};  // 0 smooth pulse, 1 blink, 2 or more flicker

    DS_LightFX();

    // The brightness b of phase t: mode 0 (sin(0.2 t) + 1) / 2; mode 1 the
    // same made 1 above 0.5 and 0 otherwise; mode 2 and more
    // (FractalNoise(10 t, 75, 0.5, 2) + 1) / 2.
    float Brightness() const;
    // "multiplier" = intensity x Brightness(), then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("intensity", self.intensity);
        io.Param("mode", self.mode);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, lightTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, lightTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, lightTag, *this);
    }
};

// Not created by a registry: the fake underwater layer embeds one (and draws
// it without a mask over the whole finished frame).
class DS_UnderwaterFX : public DS_FX_Constructor {
  public:
    SectionTag underwaterTag{u"DS_UnderwaterFX", 1};

    UINTSclaleTo<float> amplitude{50};  // 0.000125 per unit: 0.00625
    UINTSclaleTo<float> frequency{50};  // 0.001 + 0.002 per unit: 0.101 (a wavelength)

    DS_UnderwaterFX();

    // With d = 1 / frequency: "frequency" = (d aspect, d), "amplitude",
    // "time" = 0.08 t (whole turns dropped), then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("amplitude", self.amplitude);
        io.Param("frequency", self.frequency);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, underwaterTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, underwaterTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, underwaterTag, *this);
    }
};

class DS_WaterFX : public DS_FX_Constructor {
  public:
    SectionTag waterTag{u"DS_WaterFX", 1};

    UINTSclaleTo<float> surfaceCurve{20};  // 0.0001 per unit: 0.002
    UINTSclaleTo<float> bumpStrength{20};  // 0.001 per unit: 0.02
    UINTSclaleTo<float> flowStep{20};      // 0.00025 per unit: 0.005
    UINTSclaleTo<float> flowScale{20};     // 0.001 + 0.0005 per unit: 0.011
    MediaParamT<std::uint32_t> angle{40};  // flow direction in degrees
    UINTSclaleTo<float> shadows{0};        // 0.01 per unit
    UINTSclaleTo<float> lightHeight{0};    // 0.1 per unit
    MediaColor waterColor{0x00FFFFFF};
    DS_ImageFileLink bumpMap{kCommonResources, 89};
    // Run time.
    gfx::Texture bumpTexture;  // the first texture of bumpMap
    Vector4 bumpTransform;     // "BampTrans": a turn by 4.5 t scaled by bumpStrength
    Vector2 flowDirection;     // follows `angle`

    // surfaceCurve is kept inside [kSmallestCurve, kLargestCurve]: at 1 and
    // beyond, "P2" divides by zero or takes the root of a negative number.
    static constexpr float kSmallestCurve = 0.0001f;
    static constexpr float kLargestCurve = 0.9999f;

    DS_WaterFX();
    DS_WaterFX(const DS_WaterFX& other);
    DS_WaterFX& operator=(const DS_WaterFX& other);

    // `flowDirection` = (1, 0) turned by +angle degrees: (cos angle, sin
    // angle). Runs on every change of `angle`.
    void UpdateFlowDirection();

    // The bump texture, then the base resources.
    void InitResources(const gfx::Texture& maskTexture) override;
    // Advances `speed`; with r = bumpStrength and b = 4.5 t, `bumpTransform`
    // = (r cos b, -r sin b, r sin b, r cos b).
    void Advance(SceneTime time) override;
    // "P1" = (e - 1, -1, e - 1) and "P2" = (1, h, 1) of the clamped
    // surfaceCurve e, with g = 2 / e - 1 and h = (sqrt g + g) / (g - 1).
    Vector3 CurveP1() const;
    Vector3 CurveP2() const;
    // "BumpMap", "BampTrans", "P1", "P2", "Time" = 2 t (whole turns
    // dropped), "Direction1" = -flowDirection 0.5 / flowScale,
    // "Direction2" = -flowDirection 0.5 flowStep, "Shadows", "Vhalf" =
    // (1, 2, lightHeight) made unit, "Color", then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("surfaceCurve", self.surfaceCurve);
        io.Param("bumpStrength", self.bumpStrength);
        io.Param("flowStep", self.flowStep);
        io.Param("flowScale", self.flowScale);
        io.Param("angle", self.angle);
        io.Param("shadows", self.shadows);
        io.Param("lightHeight", self.lightHeight);
        io.Param("waterColor", self.waterColor);
        io.Param("bumpMap", self.bumpMap);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
        if constexpr (Io::kReading) {
            self.UpdateFlowDirection();
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, waterTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, waterTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, waterTag, *this);
    }

  private:
    ControlHolder flowControl_;  // calls UpdateFlowDirection when `angle` changes
};

}  // namespace lumivane
