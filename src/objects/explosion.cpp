#include "objects/explosion.h"

namespace lumivane {

DS_ExplosionConstructor::DS_ExplosionConstructor() {
    noiseA.SetScale(-0.01f, 1.0f);
    noiseB.SetScale(-0.01f, 1.0f);
    noiseC.SetScale(-0.01f, 1.0f);
    driftSpeed.SetScale(0.005f, 0.0f);
    spriteSize.Set(250, nullptr);
    speed.Set(100, nullptr);
}

void DS_ExplosionConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, explosionTag, *this);
}
void DS_ExplosionConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, explosionTag, *this);
}
void DS_ExplosionConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, explosionTag, *this);
}

}  // namespace lumivane
