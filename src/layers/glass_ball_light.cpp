#include "layers/glass_ball_light.h"

namespace lumivane {

DS_GlassBallLight::DS_GlassBallLight() {
    scrollSpeed.SetScale(0.02f, 1.0f);
}

void DS_GlassBallLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, glassBallTag, *this);
}

void DS_GlassBallLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, glassBallTag, *this);
}

void DS_GlassBallLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, glassBallTag, *this);
}

}  // namespace lumivane
