#pragma once
// A font parameter: what a text layer needs to create its font (height, width
// 0, weight, italic flag, face name; everything else the defaults). The fields
// are plain; a read or a copy assignment that changes any of them notifies
// the attached controls once, as Set(v, nullptr) does for a single value.
// Document: height (signed), weight (unsigned), italic (signed), face (string).
// An empty stored face stays empty: the font mapper then chooses one.

#include <cstdint>

#include "document/archive.h"
#include "document/ds_string.h"
#include "params/media_param.h"

namespace lumivane {

class FontMediaParam : public MediaParam {
  public:
    FontMediaParam() = default;
    FontMediaParam(const FontMediaParam& other)
        : MediaParam(),
          height(other.height),
          weight(other.weight),
          italic(other.italic),
          face(other.face) {}
    FontMediaParam& operator=(const FontMediaParam& other);
    ~FontMediaParam() override = default;

    void Read(DS_IOF_Virtual& archive);
    void Write(DS_IOF_Virtual& archive) const;
    void Visit(FieldVisitor& visitor, const char* key);

    std::int32_t height = 32;
    std::uint32_t weight = 700;  // 100 thin … 900 black; stored unsigned
    std::int32_t italic = 0;
    ds_string face = u"Arial";

  private:
    void Store(std::int32_t newHeight, std::uint32_t newWeight, std::int32_t newItalic,
               ds_string newFace);
};

}  // namespace lumivane
