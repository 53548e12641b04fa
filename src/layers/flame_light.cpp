#include "layers/flame_light.h"

namespace lumivane {

DistortionPass::DistortionPass() {
    speed.SetScale(0.001f, 0.0f);
    strength.SetScale(0.002f, 0.0f);
    bumpScale.SetScale(-0.009f, 1.0f);
}

void DS_FlameLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, flameTag, *this);
}

void DS_FlameLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, flameTag, *this);
}

void DS_FlameLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, flameTag, *this);
}

}  // namespace lumivane
