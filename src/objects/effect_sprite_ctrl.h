#pragma once
// Sprite constructors drawn with a compiled effect, and the level that adds a
// glow pass. Both are abstract: they are stored only inside the sections of
// the explosion, the static text and the discharge effect.

#include "document/file_link.h"
#include "objects/base_sprite_prop.h"
#include "params/media_color.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
  public:
    SectionTag fxTag{u"DS_FXParticleSystemCtrl", 1};

    DS_HLSLEffectFile effectLink;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("effectLink", self.effectLink);
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

  protected:
    DS_FXParticleSystemCtrl() = default;
    DS_FXParticleSystemCtrl(const DS_FXParticleSystemCtrl&) = default;
    DS_FXParticleSystemCtrl& operator=(const DS_FXParticleSystemCtrl&) = default;
};

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
  public:
    SectionTag glowTag{u"DS_GlowEffectCtrl", 1};

    MediaColor glowColor{0};                // 0x00BBGGRR
    UINTSclaleTo<float> glowStrength{100};  // percent; the result is the glow's blend weight

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("glowColor", self.glowColor);
        io.Param("glowStrength", self.glowStrength);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FXParticleSystemCtrl::Transfer(base, AsBase<DS_FXParticleSystemCtrl>(self));
        });
    }

  protected:
    DS_GlowEffectCtrl() { glowStrength.SetScale(0.01f, 0.0f); }
    DS_GlowEffectCtrl(const DS_GlowEffectCtrl&) = default;
    DS_GlowEffectCtrl& operator=(const DS_GlowEffectCtrl&) = default;
};

}  // namespace lumivane
