#include "objects/static_text.h"

namespace lumivane {

DS_StaticTextConstructor::DS_StaticTextConstructor() {
    color.Set(0x0000FF, nullptr);
}

void DS_StaticTextConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, staticTextTag, *this);
}
void DS_StaticTextConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, staticTextTag, *this);
}
void DS_StaticTextConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, staticTextTag, *this);
}

}  // namespace lumivane
