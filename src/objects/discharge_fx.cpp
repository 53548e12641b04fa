#include "objects/discharge_fx.h"

namespace lumivane {

DS_DischargeFXConstructor::DS_DischargeFXConstructor() {
    jitterAmplitude.SetScale(0.01f, 0.0f);
    variationInterval.SetScale(-0.001f, 0.1f);
    morphSpeed.SetScale(0.1f, 0.0f);
    spriteSize.Set(50, nullptr);
    color.Set(0xFFFFCC, nullptr);
    glowColor.Set(0xFF9900, nullptr);
    blendMode.Set(1, nullptr);
    // The shared module's arc effect.
    effectLink.Set(FileLinkKey{u"common_res.dll", 97}, nullptr);
}

void DS_DischargeFXConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, dischargeFxTag, *this);
}
void DS_DischargeFXConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, dischargeFxTag, *this);
}
void DS_DischargeFXConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, dischargeFxTag, *this);
}

}  // namespace lumivane
