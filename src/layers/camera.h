#pragma once
// The layer camera: a slow zoom and pan over the picture, moving from one
// random position to the next. Nested in every background layer's section.

#include <cstdint>

#include "document/file_link.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "params/media_param.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DSM_Camera : public DS_IOF_Item {
  public:
    DSM_Camera();

    SectionTag cameraTag{u"DSM_Camera", 2};

    MediaParamT<std::int32_t> enabled{0};           // non-zero lets the camera pan
    UINTSclaleTo<float> zoom{120};                  // 0.01 per unit: 1.2
    MediaSpeedParam speed{50};                      // 0.02 per unit: 1 phase unit per second
    MediaParamTB<std::int32_t> state{0};            // 1 while the slide runs; not stored
    DS_ImageFileLink border{u"common_res.dll", 6};  // texture of the bands around the picture

    // The pan segment in progress: positions in -1 ... 1 and its phase interval.
    float fromX = 0;
    float toX = 0;
    float fromY = 0;
    float toY = 0;
    double segmentStart = 0;
    double segmentEnd = 0;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("enabled", self.enabled);
        io.Param("zoom", self.zoom);
        io.Param("speed", self.speed);
        if (io.version >= 2) {
            io.Param("border", self.border);
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
