#pragma once
// The explosion: one effect-drawn sprite that grows, holds, fades and pauses
// in a repeating cycle (in real time, whatever its speed) while a noise
// texture drifts through it and jumps to a new place once per unit of its
// clock. The program colours it from a gradient picture and two colours and
// does the fading itself. Without a link of its own it draws with our
// program kExplosionProgram.

#include <array>
#include <cstdint>
#include <memory>

#include "objects/static_effect_base.h"
#include "params/media_color.h"
#include "params/media_direction.h"
#include "params/media_param.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"
#include "params/scene_time.h"

namespace lumivane {

inline constexpr std::int64_t kExplosionProgram = 706;
// Our colour ramp in the shared module, the default gradient of new items.
inline constexpr std::int64_t kExplosionRamp = 709;

// The values the program gets for one frame.
struct ExplosionPhases {
    float fading = 0;  // "phase_3rd": progress of the fading phase, 0 ... 1
    float growth = 0;  // "phase_1st": 2 at the start of growth down to 0 at its end, else 0
};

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
    SceneTime lastCycle = 0;  // whole clock time of the last offset switch
    std::int32_t drawIndex = 0;
    float timer = 0;  // milliseconds into the current cycle
    // The first pictures of `texture` (the gradient) and `maskTexture` (the noise).
    gfx::Texture gradientTex;
    gfx::Texture noiseTex;

    DS_ExplosionConstructor();

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override;
    // Back to the start of a cycle.
    void Restart() override;
    // The cycle: grows from a quarter to full size (reaching full opacity at
    // a fifth of the growth), holds, fades (in the program) and pauses,
    // invisible during the start delay and the pause.
    void UpdateSprite(Sprite& sprite) override;
    // The effect, both pictures, then the first next noise offset.
    void BindResources() override;
    // Technique "Main" and the program's values for this frame.
    void PrepareEffect(DS_ABRender& render) override;

    // The cycle's length in milliseconds (the five durations, summed unsigned).
    std::uint32_t CycleMs() const;
    // The fading progress and growth value at the current timer; finite for
    // every duration, zero ones included.
    ExplosionPhases Phases() const;
    // Once per whole unit of the clock: the next offset becomes the current
    // one and a new next one is drawn.
    void StepNoiseOffsets();
    // Draws the next noise offset: two fresh draws with randomEachCycle, else
    // the drawIndex-th pair after seeding the generator with `seed`.
    void DrawNextNoiseOffset();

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
