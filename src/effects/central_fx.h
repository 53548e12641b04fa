#pragma once
// Effects built around a centre point: expand (the area breathes in and out),
// radial wave (circular ripples), rotation (the picture turns) and bend (an
// oscillating bend angle).

#include <cstdint>
#include <memory>

#include "effects/fx_constructor.h"

namespace lumivane {

// The shared module's programs for the two central effects that have no
// default link; items whose link gives no program of ours draw with them.
inline constexpr std::int64_t kRotationProgram = 704;
inline constexpr std::int64_t kBendProgram = 705;

class DS_ExpandFX : public DS_CentralBased {
  public:
    SectionTag expandTag{u"DS_ExpandFX", 1};

    UINTSclaleTo<float> reachOut{50};  // 0.005 per unit: 0.25
    UINTSclaleTo<float> reachIn{0};    // 0.005 per unit
    MediaParamT<std::int32_t> sineMotion{0};  // 0 triangle motion, otherwise sine
    float expansion = 0;                       // run time: current signed displacement

    DS_ExpandFX();

    // With t the phase, a = reachOut and b = reachIn: w = sin t (sine
    // motion) or the triangle wave of the same period and range, and
    // `expansion` = w (a + b) / 2 + (a - b) / 2, between -b and a.
    void Advance(SceneTime time) override;
    // "amplitude" = (expansion, 0) when it is positive, else (0, -expansion);
    // "center"; then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("reachOut", self.reachOut);
        io.Param("reachIn", self.reachIn);
        io.Param("sineMotion", self.sineMotion);
        io.Section("base", self.centralTag, [&](auto& base) {
            DS_CentralBased::Transfer(base, AsBase<DS_CentralBased>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, expandTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, expandTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, expandTag, *this);
    }
};

class DS_RadialWaveFX : public DS_CentralBased {
  public:
    SectionTag radialTag{u"DS_RadialWaveFX", 2};

    UINTSclaleTo<float> amplitude{50};   // 0.00025 per unit: 0.0125
    UINTSclaleTo<float> wavelength{50};  // 0.001 + 0.0001 per unit: 0.006
    UINTSclaleTo<float> ringAspect{50};  // 25 + 1 per unit: 75 keeps the rings circular
    MediaParamT<std::int32_t> outward{0};  // sign of the wave travel

    DS_RadialWaveFX();

    // "bg_scale_factor" = (1, (75 / ringAspect) height / width), "center",
    // "frequency" = 1 / wavelength, "amplitude", "time" = 0.08 t (outward)
    // or -0.08 t (whole turns dropped), then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    // Version 1 stores no fields of its own.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version >= 2) {
            io.Param("amplitude", self.amplitude);
            io.Param("wavelength", self.wavelength);
            io.Param("ringAspect", self.ringAspect);
            io.Param("outward", self.outward);
        }
        io.Section("base", self.centralTag, [&](auto& base) {
            DS_CentralBased::Transfer(base, AsBase<DS_CentralBased>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, radialTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, radialTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, radialTag, *this);
    }
};

// No default effect link: documents name one, and an item whose link gives
// no program of ours draws with kRotationProgram.
class DS_RotationFX : public DS_CentralBased {
  public:
    SectionTag rotationTag{u"DS_RotationFX", 1};

    UINTSclaleTo<float> squeeze{0};          // 0.001 per unit: axis ratio of the turn
    MediaParamT<std::uint32_t> axisAngle{0};  // orientation of the ellipse in degrees
    MediaParamT<std::int32_t> reverse{0};     // non-zero turns the other way
    float spin = 0;                           // run time: turn angle in radians

    DS_RotationFX();

    // `spin` = t, or -t when reversed (whole turns dropped).
    void Advance(SceneTime time) override;
    // The 2 x 2 part of Rz(-axisAngle) T Rz(axisAngle), where T is the turn
    // by `spin` with its off-diagonal elements multiplied and divided by the
    // squeeze s (0 counts as 1): [[cos, s sin], [-sin / s, cos]].
    Vector4 CoordTransform() const;
    // "coord_transf", "offset" = -center / picture size, then the
    // over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("squeeze", self.squeeze);
        io.Param("axisAngle", self.axisAngle);
        io.Param("reverse", self.reverse);
        io.Section("base", self.centralTag, [&](auto& base) {
            DS_CentralBased::Transfer(base, AsBase<DS_CentralBased>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, rotationTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, rotationTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, rotationTag, *this);
    }
};

// No default effect link: documents name one, and an item whose link gives
// no program of ours draws with kBendProgram.
class DS_BendFX : public DS_CentralBased {
  public:
    SectionTag bendTag{u"DS_BendFX", 1};

    UINTSclaleTo<float> bendOut{0};     // 0.002 per unit: largest angle on one side
    UINTSclaleTo<float> bendIn{0};      // 0.002 per unit: largest angle on the other
    UINTSclaleTo<float> bendAmount{0};  // 0.02 per unit
    MediaParamT<std::int32_t> noisy{0};  // 1 adds a noise modulation
    float bendAngle = 0;                 // run time

    DS_BendFX();

    // The base resources and a 2 x 2 brush grid with screen texture
    // coordinates.
    void InitResources(const gfx::Texture& maskTexture) override;
    // With t the phase, a = bendOut and b = bendIn: `bendAngle` = sin t
    // (a + b) / 2 + (a - b) / 2, and with `noisy` 1 that plus itself times
    // sin(FractalNoise(50 t, 75, 0.5, 3)).
    void Advance(SceneTime time) override;
    // The central values, "Angle" = bendAngle, "Bend" = bendAmount, then
    // "Main" over the brush grid or "MainFX" over the picture.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("bendOut", self.bendOut);
        io.Param("bendIn", self.bendIn);
        io.Param("bendAmount", self.bendAmount);
        io.Param("noisy", self.noisy);
        io.Section("base", self.centralTag, [&](auto& base) {
            DS_CentralBased::Transfer(base, AsBase<DS_CentralBased>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, bendTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, bendTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, bendTag, *this);
    }
};

}  // namespace lumivane
