#include "layers/background_layer.h"

namespace lumivane {

void DS_2D_Light::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lightTag, *this);
}

void DS_2D_Light::Save(DS_IOF_Virtual& ar) const { SaveItemSection(ar, lightTag, *this); }

void DS_2D_Light::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lightTag, *this);
}

}  // namespace lumivane
