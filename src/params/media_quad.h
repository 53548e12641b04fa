#pragma once
// A quad parameter: four corner vectors, all (0, 0, 0) at construction.
// Document: twelve floats, corner0.x, corner0.y, corner0.z, ... corner3.z.

#include "document/archive.h"
#include "params/media_param.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class MediaQuad : public MediaParam {
  public:
    void Read(DS_IOF_Virtual& archive);
    void Write(DS_IOF_Virtual& archive) const;
    void Visit(FieldVisitor& visitor, const char* key);

    MediaParamTB<Vector3> corner0;
    MediaParamTB<Vector3> corner1;
    MediaParamTB<Vector3> corner2;
    MediaParamTB<Vector3> corner3;
};

}  // namespace lumivane
