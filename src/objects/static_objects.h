#pragma once
// Motionless sprites at a fixed centre: the static object, the flower that
// sways about its centre and the discharge whose strip jumps between frames.

#include <cstdint>
#include <memory>

#include "objects/base_sprite_prop.h"
#include "params/media_param.h"
#include "params/media_rectangle.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

class DS_StatObjConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag statObjTag{u"DS_StatObjConstructor", 2};

    // Left, right, top, bottom; extraA and extraB hold the centre x and y.
    MediaRectangle bounds;
    MediaParamT<std::uint32_t> rotation{0};      // degrees
    Matrix rotationMatrix = Matrix::identity();  // run time: the sprites' turn
    // The flips that version 1 keeps at this level, written back as read.
    MediaParamTB<std::int32_t> legacyFlipV{0};
    MediaParamTB<std::int32_t> legacyFlipH{0};

    // Version 1 kept the flips here. They become the item's flips only when
    // the sprite section does not store its own (before its version 5); a
    // sprite section that stores them wins.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("bounds", self.bounds);
        io.Param("rotation", self.rotation);
        if (io.version < 2) {
            io.Param("legacyFlipV", self.legacyFlipV);
            io.Param("legacyFlipH", self.legacyFlipH);
        }
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
        if constexpr (Io::kReading) {
            if (io.version < 2 && self.spriteTag.version < 5) {
                self.flipV.Set(self.legacyFlipV.value, nullptr);
                self.flipH.Set(self.legacyFlipH.value, nullptr);
            }
        }
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_StatObjConstructor>(*this);
    }
    // A sprite array whose overlay is the bounds.
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // At the centre of `bounds`, turned by `rotation`; `bounds` is then
    // refitted around the turned sprite.
    void InitSprite(Sprite& sprite) override;
    // The corners of `bounds`.
    void GetAreaQuad(AreaQuad& out) const override;
    // Whether the window point lies inside `bounds`.
    bool HitTest(float x, float y) const override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

class DS_FlowerConstructor : public DS_StatObjConstructor {
  public:
    SectionTag flowerTag{u"DS_FlowerConstructor", 1};

    float swayAmplitude = 1.5f;  // degrees

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Float("swayAmplitude", self.swayAmplitude);
        io.Section("base", self.statObjTag, [&](auto& base) {
            DS_StatObjConstructor::Transfer(base, AsBase<DS_StatObjConstructor>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_FlowerConstructor>(*this);
    }
    // Sways about the centre, all sprites in phase.
    void UpdateSprite(Sprite& sprite) override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

class DS_DischargeConstructor : public DS_StatObjConstructor {
  public:
    SectionTag dischargeTag{u"DS_DischargeConstructor", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.statObjTag, [&](auto& base) {
            DS_StatObjConstructor::Transfer(base, AsBase<DS_StatObjConstructor>(self));
        });
    }

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_DischargeConstructor>(*this);
    }
    // A random other strip frame; a strip of one frame keeps it.
    std::uint32_t NextFrame(std::uint32_t index) const override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
