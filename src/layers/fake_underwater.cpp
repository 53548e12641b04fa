#include "layers/fake_underwater.h"

namespace lumivane {

void FakeUndervater::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, underwaterTag, *this);
}

void FakeUndervater::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, underwaterTag, *this);
}

void FakeUndervater::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, underwaterTag, *this);
}

}  // namespace lumivane
