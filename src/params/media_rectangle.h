#pragma once
// A rectangle parameter in scene pixels, with two extra integers that are
// stored and copied with it but not used by its own operations.
// Document: six signed ints: left, right, top, bottom, extraA, extraB.

#include <cstdint>

#include "document/archive.h"
#include "params/media_param.h"

namespace lumivane {

class MediaRectangle : public MediaParam {
  public:
    // Whether the window point (x, y), mapped to picture pixels through
    // CurrentScreenMapping(), lies inside; all four edges are inside.
    bool Contains(float x, float y) const;

    void Read(DS_IOF_Virtual& archive);
    void Write(DS_IOF_Virtual& archive) const;
    void Visit(FieldVisitor& visitor, const char* key);

    MediaParamT<std::int32_t> left;
    MediaParamT<std::int32_t> right;
    MediaParamT<std::int32_t> top;
    MediaParamT<std::int32_t> bottom;
    MediaParamTB<std::int32_t> extraA;
    MediaParamTB<std::int32_t> extraB;
};

}  // namespace lumivane
