#include "meshes/clock_constructor.h"

namespace lumivane {

DS_ClockConstructor::DS_ClockConstructor() {
    size.Set(400, nullptr);
    texture.Set(FileLinkKey{u"common_res.dll", 71}, nullptr);
    mesh.Set(FileLinkKey{u"common_res.dll", 70}, nullptr);
}

void DS_ClockConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, clockTag, *this);
}

void DS_ClockConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, clockTag, *this);
}

void DS_ClockConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, clockTag, *this);
}

}  // namespace lumivane
