#include "layers/matrix_code_light.h"

namespace lumivane {

DS_MatrixCodeLight::DS_MatrixCodeLight() {
    opacity.SetScale(-0.01f, 1.0f);
}

void DS_MatrixCodeLight::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, matrixCodeTag, *this);
}

void DS_MatrixCodeLight::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, matrixCodeTag, *this);
}

void DS_MatrixCodeLight::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, matrixCodeTag, *this);
}

}  // namespace lumivane
