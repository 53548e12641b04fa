#pragma once
// Sprite constructors drawn with a compiled effect, and the level that adds a
// glow pass. Both are abstract: they are stored only inside the sections of
// the explosion, the static text and the discharge effect.
//
// At run time the effect level makes a DS_FXObj and the glow level a
// DS_GlowingObj, each owning a Clone() of the item; a class that has no
// Clone of its own makes no object. The object resolves the item's effect
// (and the glow level's textures) once, through the installed scene
// resources; copies share them. A link that gives no program of ours
// (nothing, or a program compiled for another system) falls back to the
// class's own program in the shared module.

#include <cstdint>
#include <memory>

#include "document/file_link.h"
#include "objects/base_sprite_prop.h"
#include "params/media_color.h"
#include "params/scaled_integer.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/resources.h"

namespace lumivane {

class DS_ABRender;

class DS_FXParticleSystemCtrl : public DS_ParticleSystemCtrl {
  public:
    SectionTag fxTag{u"DS_FXParticleSystemCtrl", 1};

    DS_HLSLEffectFile effectLink;
    gfx::Effect effect;  // run time: empty until bound, or when the link resolves to nothing

    // A DS_FXObj with a copy of this item; null without Clone.
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // Resolves effectLink (else the class's own program), letting go of the
    // effect held before.
    virtual void BindResources();
    // Sets the effect's values before the object's geometry is drawn with
    // it; nothing at this level.
    virtual void PrepareEffect(DS_ABRender& render);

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

    // Our program for this class in the shared module, which is also the
    // default link of new items.
    void SetOwnProgram(std::int64_t id);

  private:
    std::int64_t ownProgram_ = 0;  // 0: none
};

class DS_GlowEffectCtrl : public DS_FXParticleSystemCtrl {
  public:
    SectionTag glowTag{u"DS_GlowEffectCtrl", 1};

    MediaColor glowColor{0};                // 0x00BBGGRR
    UINTSclaleTo<float> glowStrength{100};  // percent; the result is the glow's blend weight
    // Run time: the first pictures of maskTexture (the shape drawn into the
    // glow target) and of texture (drawn on top).
    gfx::Texture glowTexture;
    gfx::Texture spriteTexture;

    // A DS_GlowingObj with a copy of this item; null without Clone.
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // The effect, then the two textures.
    void BindResources() override;
    // Called before every update of the object; nothing at this level.
    virtual void PrepareFrame() {}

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
