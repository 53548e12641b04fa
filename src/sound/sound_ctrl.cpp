#include "sound/sound_ctrl.h"

namespace lumivane {

void DS_WAV_Constructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, wavTag, *this);
}

void DS_WAV_Constructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, wavTag, *this);
}

void DS_WAV_Constructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, wavTag, *this);
}

}  // namespace lumivane
