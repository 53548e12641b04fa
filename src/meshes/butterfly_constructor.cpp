#include "meshes/butterfly_constructor.h"

namespace lumivane {

DS_ButterflyConstructor::DS_ButterflyConstructor() {
    size.Set(100, nullptr);
    mesh.Set(FileLinkKey{u"common_res.dll", 69}, nullptr);
}

void DS_ButterflyConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, butterflyTag, *this);
}

void DS_ButterflyConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, butterflyTag, *this);
}

void DS_ButterflyConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, butterflyTag, *this);
}

}  // namespace lumivane
