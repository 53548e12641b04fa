#pragma once
// Effect sprites at a fixed centre (the explosion, the static text): a level
// that stores only its base section, then the centre and the image size.

#include <cstdint>

#include "objects/effect_sprite_ctrl.h"
#include "params/media_param.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_BaseFXCtrl : public DS_FXParticleSystemCtrl {
  public:
    SectionTag baseFxTag{u"DS_BaseFXCtrl", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FXParticleSystemCtrl::Transfer(base, AsBase<DS_FXParticleSystemCtrl>(self));
        });
    }

  protected:
    DS_BaseFXCtrl() = default;
    DS_BaseFXCtrl(const DS_BaseFXCtrl&) = default;
    DS_BaseFXCtrl& operator=(const DS_BaseFXCtrl&) = default;
};

class DS_StatBaseFXCtrl : public DS_BaseFXCtrl {
  public:
    SectionTag statFxTag{u"DS_StatBaseFXCtrl", 2};

    MediaParamT<Vector3> center;                // position of every sprite, scene pixels
    MediaParamT<std::uint32_t> imageHeight{0};  // size of the image the static text renders
    MediaParamT<std::uint32_t> imageWidth{0};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("center", self.center);
        if (io.version >= 2) {
            io.Param("imageHeight", self.imageHeight);
            io.Param("imageWidth", self.imageWidth);
        }
        io.Section("base", self.baseFxTag,
                   [&](auto& base) { DS_BaseFXCtrl::Transfer(base, AsBase<DS_BaseFXCtrl>(self)); });
    }

  protected:
    DS_StatBaseFXCtrl() = default;
    DS_StatBaseFXCtrl(const DS_StatBaseFXCtrl&) = default;
    DS_StatBaseFXCtrl& operator=(const DS_StatBaseFXCtrl&) = default;
};

}  // namespace lumivane
