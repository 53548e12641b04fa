#pragma once
// A constructor with an emission area on the screen and a clock of its own.
// The area's fractions of the scene size are authoritative; the pixel
// rectangle follows them.

#include <cstdint>

#include "objects/ab_obj_constructor.h"
#include "params/media_param.h"
#include "params/media_rectangle.h"

namespace lumivane {

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
public:
    SectionTag viewTag{u"DS_ViewObjCtrl", 2};

    MediaRectangle area;
    MediaParamT<std::uint32_t> speed{50};  // percent of normal time; 50 is real time
    std::uint8_t reservedFlag = 0;         // stored and copied, no effect on playback
    float areaLeft = 0;
    float areaRight = 1;
    float areaTop = 0;
    float areaBottom = 1;

    // The constructor's clock (runtime only).
    float timeStep = 0;
    float sceneTime = 0;
    float rawStep = 0;
    float lastTime = 0;

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("area", self.area);
        io.Float("areaLeft", self.areaLeft);
        io.Float("areaRight", self.areaRight);
        io.Float("areaTop", self.areaTop);
        io.Float("areaBottom", self.areaBottom);
        io.Byte("reservedFlag", self.reservedFlag);
        if (io.version >= 2) {
            io.Param("speed", self.speed);
        }
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

protected:
    DS_ViewObjCtrl() = default;
    DS_ViewObjCtrl(const DS_ViewObjCtrl&) = default;
    DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl&) = default;
};

}  // namespace lumivane
