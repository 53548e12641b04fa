#include "layers/fake_lake.h"

#include "document/guid.h"

namespace lumivane {

FakeLake2D::FakeLake2D() : bumpId(Guid::New()) {
    speed.SetScale(0.02f, 0.0f);
    rippleRepeat.SetScale(0.01f, 0.0f);
    horizon.SetScale(-0.005f, 0.5f);
    bumpFlatten.SetScale(0.01f, 0.0f);
    tintAlpha.SetScale(0.008f, 0.0f);
    tintFade.SetScale(0.01f, 0.0f);
}

void FakeLake2D::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lakeTag, *this);
}

void FakeLake2D::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lakeTag, *this);
}

void FakeLake2D::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lakeTag, *this);
}

}  // namespace lumivane
