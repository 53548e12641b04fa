#pragma once
// The discharge effect: an electric arc of sprites, one per segment, laid
// along a jagged path between two points. Ten times per unit of its clock a
// fresh random path is made and the drawn arc moves from the last one towards
// it; each segment shows one of the two halves of the shared module's arc
// picture (95, or 98 with textureChoice 0). Drawn with a glow.

#include <cstdint>
#include <memory>
#include <vector>

#include "objects/effect_sprite_ctrl.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "params/scene_time.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

// The shared module's arc pictures: two strands stacked, one per half of v.
inline constexpr std::int64_t kArcPicture = 95;
inline constexpr std::int64_t kArcPictureAlternate = 98;

// One segment of an arc path.
struct DischargeSegment {
    Vector3 position;   // the segment's midpoint
    Vector3 direction;  // unit length
    Vector3 normal;     // unit length
    float length = 0;
};

class DS_DischargeFXConstructor : public DS_GlowEffectCtrl {
  public:
    SectionTag dischargeFxTag{u"DS_DischargeFXConstructor", 1};

    MediaParamT<Vector3> boltStart;  // scene pixels
    MediaParamT<Vector3> boltEnd;
    UINTSclaleTo<float> jitterAmplitude{50};     // the result bounds each segment's deviation
    MediaParamT<std::int32_t> textureChoice{1};  // which of the two built-in arc images
    UINTSclaleTo<float> variationInterval{100};  // the result: least time between half changes
    UINTSclaleTo<float> morphSpeed{50};          // the result: rate towards the new path

    // The two paths and the frame's progress along them (runtime only).
    std::vector<DischargeSegment> oldPath;
    std::vector<DischargeSegment> newPath;
    Vector3 currentStart;
    std::int32_t segmentCounter = 0;
    SceneTime lastRegen = 0;  // clock time of the last new path
    std::uint8_t regenerated = 1;

    DS_DischargeFXConstructor();

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override;
    // Sizes both paths for the sprites and makes each afresh.
    void InitSprite(Sprite& sprite) override;
    // Places the next segment of the drawn arc and picks its texture half.
    void UpdateSprite(Sprite& sprite) override;
    // The arc picture by textureChoice (whatever the document stored), the
    // effect, then the glow and sprite textures.
    void BindResources() override;
    // Once per update, before the clock advances: a new path every 0.1 of
    // its time (the old one kept by swapping, so nothing is allocated).
    void PrepareFrame() override;

    // Fills `path` from boltStart to boltEnd: each segment heads for the end
    // with a random sideways deviation within the jitter amplitude (two draws
    // per segment but the last), sharing the remaining distance evenly; the
    // last one ends on boltEnd.
    void GeneratePath(std::vector<DischargeSegment>& path) const;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("boltStart", self.boltStart);
        io.Param("boltEnd", self.boltEnd);
        io.Param("jitterAmplitude", self.jitterAmplitude);
        io.Param("textureChoice", self.textureChoice);
        io.Param("variationInterval", self.variationInterval);
        io.Param("morphSpeed", self.morphSpeed);
        io.Section("base", self.glowTag, [&](auto& base) {
            DS_GlowEffectCtrl::Transfer(base, AsBase<DS_GlowEffectCtrl>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
