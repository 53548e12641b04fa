#include "meshes/drifting_array.h"

#include <cmath>
#include <numbers>

namespace lumivane {

namespace {

// (1, 0, 0) turned about z by `degrees`, with y negated. Degrees become
// radians as (a + a) * pi / 360, all in single precision.
Vector4 ScreenDirection(float degrees) {
    const float radians = (degrees + degrees) * std::numbers::pi_v<float> / 360.0f;
    return Vector4{std::cos(radians), -std::sin(radians), 0.0f, 0.0f};
}

}  // namespace

void DriftParams::SetFallAngle(std::uint32_t degrees) {
    fallAngle = degrees;
    const float angle = static_cast<float>(degrees);
    fallDirection = ScreenDirection(angle);
    swayDirection = ScreenDirection(angle + 90.0f);
}

void DS_3D_in_2D_array_Constructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, arrayTag, *this);
}

void DS_3D_in_2D_array_Constructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, arrayTag, *this);
}

void DS_3D_in_2D_array_Constructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, arrayTag, *this);
}

}  // namespace lumivane
