#include "layers/water_ring_light.h"

namespace lumivane {

DS_WaterRingLight::DS_WaterRingLight() {
    dropRate.SetScale(1.0f / 60.0f, 0.0f);
    specular.SetScale(0.01f, 0.0f);
    shininess.SetScale(0.8f, 0.0f);
}

void DS_WaterRingLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, waterRingTag, *this);
}

void DS_WaterRingLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, waterRingTag, *this);
}

void DS_WaterRingLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, waterRingTag, *this);
}

}  // namespace lumivane
