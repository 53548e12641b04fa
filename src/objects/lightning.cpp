#include "objects/lightning.h"

namespace lumivane {

DS_LightningGN::DS_LightningGN() {
    jaggedness.SetScale(0.004f, 0.0f);
    branchLength.SetScale(0.01f, 0.0f);
    branchAngle.SetScale(0.015707964f, 0.0f);  // pi / 200
    taper.SetScale(-0.01f, 1.0f);
    flickerAmount.SetScale(0.01f, 0.0f);
}

void DS_LightningGN::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lightningTag, *this);
}
void DS_LightningGN::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lightningTag, *this);
}
void DS_LightningGN::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lightningTag, *this);
}

}  // namespace lumivane
