#pragma once
// Effects that move the picture along a direction: the drift (the painted
// part sways back and forth, drawn over the picture quad) and the stream
// (moving colour bands and a scrolling noise distortion over the effect's
// quad).

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "effects/fx_constructor.h"
#include "params/media_color.h"
#include "platform/gfx/resources.h"

namespace lumivane {

class DS_MoveFX : public DS_DirectionBased {
  public:
    SectionTag moveTag{u"DS_MoveFX", 2};

    MediaParamT<std::int32_t> mode{0};  // 0 sinusoidal drift, 1 noise drift
    UINTSclaleTo<float> amplitude2{0};  // 0.0002 per unit: reach on the far side
    Vector2 offset;                     // run time: the displacement of this frame

    DS_MoveFX();

    // With t the phase after advancing, a1 and a2 the two reaches:
    // c = sin t (mode 1: NoiseValue(t 50 / 75)), d = -(c (a1 + a2) / 2 +
    // (a1 - a2) / 2), so d runs from -a1 (c = 1) to a2 (c = -1), and
    // `offset` = d (direction.x, direction.y).
    void Advance(SceneTime time) override;
    // "Direction" = offset, then the shared over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    // Version 1 stores no far-side reach: it takes the near side's value,
    // factor and offset once the base sections are read.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("mode", self.mode);
        if (io.version >= 2) {
            io.Param("amplitude2", self.amplitude2);
        }
        io.Section("base", self.directionTag, [&](auto& base) {
            DS_DirectionBased::Transfer(base, AsBase<DS_DirectionBased>(self));
        });
        if constexpr (Io::kReading) {
            if (io.version < 2) {
                self.amplitude2 = self.amplitude;
            }
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, moveTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, moveTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, moveTag, *this);
    }
};

// One colour band of the stream.
struct WaveBand {
    Vector2 shift;    // "shift"
    float alpha = 0;  // "transluency"
};

class DS_WaterfallFX : public DS_DirectionBased {
  public:
    SectionTag waterfallTag{u"DS_WaterfallFX", 1};

    UINTSclaleTo<float> waveAlpha{0};         // 1 - 0.01 per unit: a band's peak alpha
    MediaParamT<std::uint32_t> waveCount{0};  // number of colour bands
    UINTSclaleTo<float> noiseAmplitude{0};    // 0.0001 per unit; 0 turns the noise pass off
    UINTSclaleTo<float> reservedScaled{0};    // stored, no effect on playback
    UINTSclaleTo<float> threshold{0};         // 1 - 0.001 per unit
    DS_ImageFileLink noiseMap;
    MediaColor baseColor{0};
    MediaParamT<std::int32_t> hidden{0};  // non-zero: draws nothing

    // Run time.
    std::vector<WaveBand> waves;  // sized once, in InitResources
    gfx::Texture noiseTexture;    // the first texture of noiseMap
    Vector2 noiseShift;

    // Bands beyond this many are not drawn: a damaged count must not
    // exhaust memory.
    static constexpr std::uint32_t kMaxBands = 1024;

    DS_WaterfallFX();

    // One zeroed band per waveCount, the noise texture, the base resources
    // and a 2 x 2 brush grid with screen texture coordinates.
    void InitResources(const gfx::Texture& maskTexture) override;
    // With t the phase, a the amplitude and N bands: band b's fraction f is
    // that of t + b / N; it is shifted by -a f direction with alpha
    // waveAlpha (1 - |2 f - 1|). The noise scrolls by -0.1 t direction / scale.
    void Advance(SceneTime time) override;
    // "Mask" and "Background"; unless hidden, the noise pass (only with a
    // stored noiseAmplitude other than 0) and one "ColorWaves" pass per band.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("waveAlpha", self.waveAlpha);
        io.Param("waveCount", self.waveCount);
        io.Param("noiseAmplitude", self.noiseAmplitude);
        io.Param("reservedScaled", self.reservedScaled);
        io.Param("threshold", self.threshold);
        io.Param("noiseMap", self.noiseMap);
        io.Param("baseColor", self.baseColor);
        io.Param("hidden", self.hidden);
        io.Section("base", self.directionTag, [&](auto& base) {
            DS_DirectionBased::Transfer(base, AsBase<DS_DirectionBased>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, waterfallTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, waterfallTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, waterfallTag, *this);
    }
};

}  // namespace lumivane
