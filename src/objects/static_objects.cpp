#include "objects/static_objects.h"

namespace lumivane {

void DS_StatObjConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, statObjTag, *this);
}
void DS_StatObjConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, statObjTag, *this);
}
void DS_StatObjConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, statObjTag, *this);
}

void DS_FlowerConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, flowerTag, *this);
}
void DS_FlowerConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, flowerTag, *this);
}
void DS_FlowerConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, flowerTag, *this);
}

void DS_DischargeConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, dischargeTag, *this);
}
void DS_DischargeConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, dischargeTag, *this);
}
void DS_DischargeConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, dischargeTag, *this);
}

}  // namespace lumivane
