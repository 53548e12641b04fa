/*
 * Sets the camera's zoom and speed scales; reading, saving and field visits all go through the
 * shared item-section helpers with cameraTag and the camera itself.
 */
#include "layers/camera.h"

namespace lumivane {

DSM_Camera::DSM_Camera() {
    zoom.SetScale(0.01f, 0.0f);
    speed.SetScale(0.02f, 0.0f);
}

void DSM_Camera::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, cameraTag, *this);
}

void DSM_Camera::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, cameraTag, *this);
}

void DSM_Camera::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, cameraTag, *this);
}

}  // namespace lumivane
