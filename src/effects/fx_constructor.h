#pragma once
// Screen effects: constructors that change the look of the background inside
// a painted mask. This header holds their common base and the two
// intermediate bases (direction-based and central effects).
//
// Stored form: each class level's fields come first, then its base level's
// whole section ("base"), down to the DS_ABObj_Constructor section that
// carries the item's name.

#include <cstdint>

#include "document/file_link.h"
#include "document/guid.h"
#include "document/stored_item.h"
#include "objects/ab_obj_constructor.h"
#include "params/media_param.h"
#include "params/media_quad.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

// The resource module that holds the default effect programs and images.
inline constexpr char16_t kCommonResources[] = u"common_res.dll";

class DS_FX_Constructor : public DS_ABObj_Constructor {
public:
    SectionTag fxTag{u"DS_FX_Constructor", 3};

    MediaSpeedParam speed;                  // value, factor and offset set by each effect
    MediaParamT<std::int32_t> fullScreenPass{0};  // 1: "MainFX" as a chained full-screen pass
    DS_HLSLEffectFile effectFile;           // each effect sets its own default
    UINTSclaleTo<float> scale{50};          // 0.02 per unit: 1.0
    MediaQuad brushQuad;                    // corners in scene design pixels
    MediaParamTB<std::int32_t> reservedValue{0};  // stored and copied, no effect on playback
    Guid maskId;                            // key of the mask in the document's brush table
    ds_string maskName;
    std::uint8_t maskFlag = 1;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("speed", self.speed);
        io.Param("fullScreenPass", self.fullScreenPass);
        io.GuidValue("maskId", self.maskId);
        io.String("maskName", self.maskName);
        io.Byte("maskFlag", self.maskFlag);
        io.Param("effectFile", self.effectFile);
        if (io.version >= 2) {
            io.Param("scale", self.scale);
        }
        if (io.version >= 3) {
            io.Param("brushQuad", self.brushQuad);
            io.Param("reservedValue", self.reservedValue);
        }
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

protected:
    DS_FX_Constructor();
    DS_FX_Constructor(const DS_FX_Constructor&) = default;
    DS_FX_Constructor& operator=(const DS_FX_Constructor&) = default;

    // The speed an effect starts with: stored value and factor (offset 0).
    void SetDefaultSpeed(std::uint32_t stored, float factor);
    void SetDefaultEffect(std::int64_t id);
};

// Effects that displace the picture along a direction (drift, stream).
class DS_DirectionBased : public DS_FX_Constructor {
public:
    SectionTag directionTag{u"DS_DirectionBased", 1};

    UINTSclaleTo<float> amplitude{0};  // texture units; each effect sets value and factor
    MediaParamT<std::uint32_t> angle{0};  // degrees, counter-clockwise on screen
    Vector4 direction{1, 0, 0, 0};        // unit vector for `angle`; follows it

    // `direction` = (1, 0, 0, 0) turned about z by (360 - angle) degrees,
    // that is (cos angle, -sin angle): y grows downwards on screen.
    void UpdateDirection();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("amplitude", self.amplitude);
        io.Param("angle", self.angle);
        if constexpr (Io::kReading) {
            self.UpdateDirection();
        }
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

protected:
    DS_DirectionBased() = default;
    DS_DirectionBased(const DS_DirectionBased&) = default;
    DS_DirectionBased& operator=(const DS_DirectionBased&) = default;
};

// Effects built around a centre point (expand, radial wave, rotation, bend).
class DS_CentralBased : public DS_FX_Constructor {
public:
    SectionTag centralTag{u"DS_CentralBased", 1};

    // Scene design pixels. The middle of the scene is the authoring default;
    // a new item starts at (0, 0, 0) until its creator places it, because the
    // scene size is only known once a background layer has been sized.
    MediaParamT<Vector3> center;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("center", self.center);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

protected:
    DS_CentralBased() = default;
    DS_CentralBased(const DS_CentralBased&) = default;
    DS_CentralBased& operator=(const DS_CentralBased&) = default;
};

}  // namespace lumivane
