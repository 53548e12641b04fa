/*
 * Declares eight sprite constructor classes. Each one carries a SectionTag with its class name and
 * version 1, and a Transfer template. Transfer visits the class's own settings first, then nests
 * its parent's Transfer in a "base" section keyed by the parent's tag. Birds and ghosts nest the
 * fish section, so their data holds fish settings, which in turn hold the sprite section. Clone
 * copies the whole derived object through the base pointer. InitSprite and UpdateSprite are the
 * hooks the geometry calls when a sprite is made and on every Update.
 */
#pragma once
// The moving sprite fields: sparkles, god rays, fish, birds, ghosts, fog,
// lightning flashes and grass. Each adds a few settings to the shared sprite
// levels; its own section holds them and then the sprite section.

#include <cstdint>
#include <memory>

#include "objects/base_sprite_prop.h"
#include "params/media_param.h"

namespace lumivane {

// Drifting, twinkling, breathing points.
class DS_SparkleConstructor : public DS_ParticleSystemCtrl {
  public:
    // The tag's name and version identify this class's section in the stored document.
    SectionTag sparkleTag{u"DS_SparkleConstructor", 1};

    // Io and Self are template parameters, so one body serves every io kind and both const objects
    // (as in Save) and mutable ones.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.spriteTag, [&](auto& base) {
            // AsBase gives the DS_BaseSpriteProp part of the object, whose shared sprite settings
            // go into a nested section keyed by spriteTag.
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        // Copies every field, the tag included, so the clone stores and moves its sprites as a
        // sparkle constructor.
        return std::make_unique<DS_SparkleConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Tall sheared beams that drift sideways.
class DS_GodRayConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag godRayTag{u"DS_GodRayConstructor", 1};

    // A MediaParam, unlike the plain floats of the other classes, so it goes through io.Param
    // rather than io.Float.
    MediaParamT<std::uint32_t> rayAngle{80};  // degrees; 90 is a vertical beam

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        // The own setting comes before the base section, which fixes the order within the ray
        // section.
        io.Param("rayAngle", self.rayAngle);
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_GodRayConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Sprites that swim across the area, turn at its sides and face their way.
class DS_FishConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag fishTag{u"DS_FishConstructor", 1};

    // Birds inherit these defaults; ghosts replace both with 50 in their constructor.
    float maxSpeedX = 80;  // pixels per unit of scene time
    float maxSpeedY = 50;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        // The speeds are transferred before the nested sprite section, as in every class here.
        io.Float("maxSpeedX", self.maxSpeedX);
        io.Float("maxSpeedY", self.maxSpeedY);
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_FishConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Fish motion with a minimum speed.
class DS_BirdConstructor : public DS_FishConstructor {
  public:
    // Birds add no settings; the tag only names their section.
    SectionTag birdTag{u"DS_BirdConstructor", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.fishTag, [&](auto& base) {
            // The parent is the fish class, so its speeds and its sprite section travel inside the
            // bird section.
            DS_FishConstructor::Transfer(base, AsBase<DS_FishConstructor>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_BirdConstructor>(*this);
    }
    // Only the per-frame motion is replaced; new birds are set up by the fish InitSprite.
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Fish motion that fades in and out.
class DS_GhostConstructor : public DS_FishConstructor {
  public:
    SectionTag ghostTag{u"DS_GhostConstructor", 1};

    DS_GhostConstructor();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        // Like birds, ghosts nest the fish section and add nothing of their own.
        io.Section("base", self.fishTag, [&](auto& base) {
            DS_FishConstructor::Transfer(base, AsBase<DS_FishConstructor>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_GhostConstructor>(*this);
    }
    // Ghosts replace both hooks, unlike birds.
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Slowly spinning, bouncing, pulsing patches.
class DS_FogConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag fogTag{u"DS_FogConstructor", 1};

    // Fog has its own speed pair, not the fish one, and transfers it in the same order.
    float maxSpeedX = 40;
    float maxSpeedY = 40;

    DS_FogConstructor();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Float("maxSpeedX", self.maxSpeedX);
        io.Float("maxSpeedY", self.maxSpeedY);
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_FogConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Flashes that appear at random places, flicker and die out.
class DS_LightingConstructor : public DS_ParticleSystemCtrl {
  public:
    // Lighting adds no settings; its differences are the defaults set in its constructor and its
    // two hooks.
    SectionTag lightingTag{u"DS_LightingConstructor", 1};

    DS_LightingConstructor();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_LightingConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// Blades standing on the bottom edge of the area, swaying.
class DS_GrassConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag grassTag{u"DS_GrassConstructor", 1};

    // Stored as a plain float in degrees, transferred before the sprite section.
    float swayAmplitude = 3;  // degrees

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Float("swayAmplitude", self.swayAmplitude);
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_GrassConstructor>(*this);
    }
    void InitSprite(Sprite& sprite) override;
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
