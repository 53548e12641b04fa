/*
 * Copies, reads and writes a font parameter's four fields together, so a change to any of them
 * notifies the attached controls once.
 */
#include "params/font_media_param.h"

#include <utility>

#include "params/param_io.h"

namespace lumivane {

FontMediaParam& FontMediaParam::operator=(const FontMediaParam& other) {
    if (this != &other) {
        Store(other.height, other.weight, other.italic, other.face);
    }
    return *this;
}

// All four fields are read into locals first, in the same order Write uses, so Store compares and
// notifies only after the whole font is in place.
void FontMediaParam::Read(DS_IOF_Virtual& archive) {
    const std::int32_t newHeight = archive.Signed();
    const std::uint32_t newWeight = archive.Unsigned();
    const std::int32_t newItalic = archive.Signed();
    ds_string newFace;
    ReadValue(archive, newFace);
    Store(newHeight, newWeight, newItalic, std::move(newFace));
}

void FontMediaParam::Write(DS_IOF_Virtual& archive) const {
    archive.WriteSigned(height);
    archive.WriteUnsigned(weight);
    archive.WriteSigned(italic);
    archive.WriteString(face);
}

void FontMediaParam::Store(std::int32_t newHeight, std::uint32_t newWeight, std::int32_t newItalic,
                           ds_string newFace) {
    // An identical font changes nothing and notifies nobody; reading back the font just written is
    // silent.
    if (newHeight == height && newWeight == weight && newItalic == italic && newFace == face) {
        return;
    }
    height = newHeight;
    weight = newWeight;
    italic = newItalic;
    face = std::move(newFace);
    Notify(nullptr);
}

}  // namespace lumivane
