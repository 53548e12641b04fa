#pragma once
// A direction parameter: an angle in degrees, counter-clockwise from +x, with
// the images of the unit x and y vectors under that rotation about z. Set does
// not recompute the vectors: the owner calls UpdateVectors after copying or
// loading the angle.

#include <cstdint>

#include "params/media_param.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class MediaDirection : public MediaParamT<std::uint32_t> {
  public:
    MediaDirection() { UpdateVectors(); }
    explicit MediaDirection(std::uint32_t degrees) : MediaParamT(degrees) { UpdateVectors(); }
    // Copies take the vectors as they are, like the value.
    MediaDirection(const MediaDirection&) = default;
    MediaDirection& operator=(const MediaDirection&) = default;
    ~MediaDirection() override = default;

    // axis = (cos a, sin a, 0, 0), normal = (-sin a, cos a, 0, 0), with
    // a = value * pi / 180 in single precision.
    void UpdateVectors();
    void Visit(FieldVisitor& visitor, const char* key) {
        visitor.Hint({ValueRole::Degrees});
        MediaParamTB<std::uint32_t>::Visit(visitor, key);
    }

    Vector4 axis;
    Vector4 normal;
};

}  // namespace lumivane
