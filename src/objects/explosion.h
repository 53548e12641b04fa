#pragma once
// The explosion: one effect-drawn sprite that grows, holds, fades and pauses
// in a repeating cycle while a noise texture drifts through it.

#include <array>
#include <cstdint>

#include "objects/static_effect_base.h"
#include "params/media_color.h"
#include "params/media_direction.h"
#include "params/media_param.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_ExplosionConstructor : public DS_StatBaseFXCtrl {
  public:
    SectionTag explosionTag{u"DS_ExplosionConstructor", 1};

    // Results 1 - value / 100 form the effect's noise parameters.
    UINTSclaleTo<float> noiseA{21};
    UINTSclaleTo<float> noiseB{15};
    UINTSclaleTo<float> noiseC{42};
    MediaDirection driftAngle{0};  // degrees; its axis is the drift direction
    MediaSpeedParam driftSpeed{50};
    MediaParamT<std::uint32_t> growTime{0};  // milliseconds, like the four below
    MediaParamT<std::uint32_t> holdTime{0};
    MediaParamT<std::uint32_t> fadeTime{0};
    MediaParamT<std::uint32_t> startDelay{0};
    MediaParamT<std::uint32_t> pauseTime{0};
    MediaParamT<std::uint32_t> seed{0};
    MediaParamT<std::int32_t> randomEachCycle{0};  // non-zero: offsets from the running generator
    MediaColor color2{0};                          // 0x00BBGGRR

    // The cycle and the noise offsets (runtime only).
    std::array<float, 2> noiseOffset{};
    std::array<float, 2> nextNoiseOffset{};
    float lastCycle = 0;
    std::int32_t drawIndex = 0;
    float timer = 0;  // milliseconds into the current cycle

    DS_ExplosionConstructor();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("noiseA", self.noiseA);
        io.Param("noiseB", self.noiseB);
        io.Param("noiseC", self.noiseC);
        io.Param("driftAngle", self.driftAngle);
        io.Param("driftSpeed", self.driftSpeed);
        io.Param("growTime", self.growTime);
        io.Param("holdTime", self.holdTime);
        io.Param("fadeTime", self.fadeTime);
        io.Param("startDelay", self.startDelay);
        io.Param("pauseTime", self.pauseTime);
        io.Param("seed", self.seed);
        io.Param("randomEachCycle", self.randomEachCycle);
        io.Param("color2", self.color2);
        io.Section("base", self.statFxTag, [&](auto& base) {
            DS_StatBaseFXCtrl::Transfer(base, AsBase<DS_StatBaseFXCtrl>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
