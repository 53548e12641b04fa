#pragma once
// The lightning generator: a branching bolt between the string's two points
// (midpoint displacement, corner cutting, side branches in up to three
// levels) that grows from start to end, flickers, fades and pauses, then
// comes again (the same bolt every time unless randomEachStrike). It is drawn
// as quads in three meshes: the glow's segments and caps into a glow target
// composited over the picture by blendMode, then the core through the same
// target. Without a link of its own it draws with our program
// kLightningProgram.

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/particle_generators.h"
#include "objects/sprite_geometry.h"
#include "params/media_param.h"
#include "params/scene_time.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

inline constexpr std::int64_t kLightningProgram = 708;
// What a document may ask of a bolt: the main chain's midpoint passes (2^13
// nodes) and the branches of each level. The core mesh holds every segment
// plus two caps per chain within 16-bit indices; branches past that are left
// out. Each cap is said once with diagnostics on.
inline constexpr std::uint32_t kMaxSubdivisions = 12;
inline constexpr std::uint32_t kMaxBranches = 256;
inline constexpr std::uint32_t kMaxBoltQuads = kQuadsPerBatch;

// One point of a bolt chain; `branch` is the chain that grows from it.
struct LightningNode {
    Vector3 position;  // scene pixels
    float width = 0;   // width factor
    float strike = 0;  // strike parameter: 1 at the bolt's start, 0 at its end
    std::vector<LightningNode> branch;
};

class DS_LightningGN : public DS_StringGenerator {
  public:
    SectionTag lightningTag{u"DS_LightningGN", 1};

    MediaParamT<std::uint32_t> coreWidth{0};     // pixels at width factor 1
    MediaParamT<std::uint32_t> subdivisions{0};  // midpoint passes of the main chain
    UINTSclaleTo<float> jaggedness;              // sideways offset per segment length
    MediaParamT<std::uint32_t> seed{0};
    UINTSclaleTo<float> branchLength;  // of the remaining distance to the end
    UINTSclaleTo<float> branchAngle;   // radians; value 100 is a right angle
    UINTSclaleTo<float> taper;         // width factor of a chain's end
    MediaParamT<std::uint32_t> branches1{0};
    MediaParamT<std::uint32_t> branches2{0};
    MediaParamT<std::uint32_t> branches3{0};
    MediaParamT<std::uint32_t> strikeMs{0};
    MediaParamT<std::uint32_t> fadeMs{0};
    MediaParamT<std::uint32_t> flickerMs{0};
    MediaParamT<std::uint32_t> pauseMinMs{0};
    MediaParamT<std::uint32_t> pauseMaxMs{0};
    MediaParamT<std::uint32_t> delayMinMs{0};
    MediaParamT<std::uint32_t> delayMaxMs{0};
    UINTSclaleTo<float> flickerAmount;
    MediaParamT<std::uint32_t> glowWidth{0};        // pixels at width factor 1
    MediaParamT<std::int32_t> randomEachStrike{0};  // 0: every bolt grows from `seed`

    // The bolt and its strike cycle (runtime only).
    std::vector<LightningNode> tree;
    float timer = 0;  // milliseconds into the current cycle
    SceneTime lastTime = 0;
    std::uint32_t pause = 0;  // this cycle's pause and delay, milliseconds
    std::uint32_t delay = 0;

    DS_LightningGN();

    std::unique_ptr<DS_TexParticleGenerator> Clone() const override;
    // Back to the start of a cycle, with the same bolt.
    void Restart() override;
    // The images and effect, the bolt, the first pause and delay, three meshes.
    void InitObject(DS_ParticlesObj& target) override;
    // The strike cycle (a new bolt, pause and delay when it ends), then the
    // quads of the bolt at the cycle's visibility.
    void UpdateObject(SceneTime time, DS_ParticlesObj& target) override;
    // Glow into the target, composited by blendMode; then the core.
    void DrawObject(DS_ABRender& render, DS_ParticlesObj& target) override;

    // Makes `tree` afresh (from `seed` unless randomEachStrike).
    void GenerateBolt();
    // The visibility at the current timer of a point with strike parameter
    // x: 0 in the delay and the pause, a front running from x = 1 to 0 while
    // growing, the flicker, then the fade. Finite for every duration.
    float Alpha(float x) const;
    // Writes the quads of `tree` into the object's three meshes.
    void BuildGeometry(DS_ParticlesObj& target) const;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("coreWidth", self.coreWidth);
        io.Param("subdivisions", self.subdivisions);
        io.Param("jaggedness", self.jaggedness);
        io.Param("seed", self.seed);
        io.Param("branchLength", self.branchLength);
        io.Param("branchAngle", self.branchAngle);
        io.Param("taper", self.taper);
        io.Param("branches1", self.branches1);
        io.Param("branches2", self.branches2);
        io.Param("branches3", self.branches3);
        io.Param("strikeMs", self.strikeMs);
        io.Param("fadeMs", self.fadeMs);
        io.Param("flickerMs", self.flickerMs);
        io.Param("pauseMinMs", self.pauseMinMs);
        io.Param("pauseMaxMs", self.pauseMaxMs);
        io.Param("delayMinMs", self.delayMinMs);
        io.Param("delayMaxMs", self.delayMaxMs);
        io.Param("flickerAmount", self.flickerAmount);
        io.Param("glowWidth", self.glowWidth);
        io.Param("randomEachStrike", self.randomEachStrike);
        io.Section("base", self.stringTag, [&](auto& base) {
            DS_StringGenerator::Transfer(base, AsBase<DS_StringGenerator>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

  private:
    void DrawPauseAndDelay();
};

}  // namespace lumivane
