#pragma once
// The discharge effect: an electric arc of sprites laid along a jagged path
// between two points, redrawn from fresh random paths and drawn with a glow.

#include <cstdint>
#include <vector>

#include "objects/effect_sprite_ctrl.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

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
    float lastRegen = 0;
    std::uint8_t regenerated = 1;

    DS_DischargeFXConstructor();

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
