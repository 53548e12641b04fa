#pragma once
// Flow and rain: sprite fields moving steadily in one direction with a
// sideways wobble, and what each edge of the area does to a sprite that
// reaches it (one DS_BoundControl per edge).

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>

#include "document/item.h"
#include "document/stored_item.h"
#include "objects/base_sprite_prop.h"
#include "params/control_holder.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

// The behaviour at one edge of a flow's area. Stored only inside the flow's section.
class DS_BoundControl : public DS_IOF_Item {
  public:
    SectionTag boundTag{u"DS_BoundControl", 1};

    std::int32_t side = -1;  // 0 top, 1 bottom, 2 left, 3 right; set by the owning flow
    // 0: fade out, pause, re-enter from the opposite edge; 1: bounce inside;
    // 2: wait outside, then come back; other values: nothing.
    MediaParamT<std::int32_t> boundMode{0};
    MediaParamT<std::uint32_t> fadeOutMs{0};
    MediaParamT<std::uint32_t> fadeInMs{0};
    MediaParamT<std::uint32_t> delayMinMs{0};  // pause range, milliseconds
    MediaParamT<std::uint32_t> delayMaxMs{0};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("boundMode", self.boundMode);
        io.Param("fadeOutMs", self.fadeOutMs);
        io.Param("fadeInMs", self.fadeInMs);
        io.Param("delayMinMs", self.delayMinMs);
        io.Param("delayMaxMs", self.delayMaxMs);
    }

    DS_BoundControl() = default;
    DS_BoundControl(const DS_BoundControl&) = default;
    DS_BoundControl& operator=(const DS_BoundControl&) = default;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
  public:
    SectionTag flowTag{u"DS_FlowConstructor", 4};

    enum Edge { kTop, kBottom, kLeft, kRight };

    MediaParamT<std::uint32_t> flowAngle{0};  // degrees; 0 along +x, 270 down the screen
    MediaFloat<unsigned int> wobble;          // the result scales the sideways jitter
    MediaFloat<unsigned int> jitterRate;      // the result r: jitter changes every 1 / r
    float flowSpeed = 0;                      // pixels per unit of scene time at size 1
    // 0 upright, 1 turned to the flow, 2 mirrored to follow the horizontal
    // motion, 3 mirrored to follow the vertical motion.
    MediaParamT<std::int32_t> orientation{0};
    std::array<DS_BoundControl, 4> edgeBounds;  // indexed by Edge
    // Version 2's orientation word as read (non-zero: turned with the flow),
    // written back unchanged.
    std::int32_t legacyOrientation = 0;

    // The flow vectors (runtime only), following flowAngle.
    Vector4 flowDir;                         // flowSpeed times the direction
    Vector4 sideDir;                         // the unit vector across it
    Matrix flowMatrix = Matrix::identity();  // the turn to the direction

    DS_FlowConstructor();
    // Copies every setting and the four edges; the copy follows its own
    // flowAngle.
    DS_FlowConstructor(const DS_FlowConstructor& other);
    DS_FlowConstructor& operator=(const DS_FlowConstructor&) = delete;

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_FlowConstructor>(*this);
    }
    // At a random point of the area with a random jitter, turned to the flow
    // when orientation is 1.
    void InitSprite(Sprite& sprite) override;
    // Along the flow with the sideways jitter (bigger sprites faster), then
    // the edges, the orientation, a new jitter now and then, the colour.
    void UpdateSprite(Sprite& sprite) override;
    // flowMatrix turns by flowAngle counter-clockwise on screen; flowDir =
    // flowSpeed (cos a, -sin a), sideDir = (sin a, cos a).
    void UpdateFlowVectors();

    // Version 2 stored only whether the sprites turn with the flow; the edge
    // sections arrived with version 4.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("flowAngle", self.flowAngle);
        io.Param("wobble", self.wobble);
        io.Param("jitterRate", self.jitterRate);
        io.Float("flowSpeed", self.flowSpeed);
        if (io.version == 2) {
            io.Signed("legacyOrientation", self.legacyOrientation);
        }
        if (io.version >= 3) {
            io.Param("orientation", self.orientation);
        }
        if (io.version >= 4) {
            static constexpr const char* kEdgeKeys[] = {"edgeBoundsTop", "edgeBoundsBottom",
                                                        "edgeBoundsLeft", "edgeBoundsRight"};
            for (std::size_t i = 0; i < self.edgeBounds.size(); ++i) {
                auto& bound = self.edgeBounds[i];
                io.Section(kEdgeKeys[i], bound.boundTag,
                           [&](auto& edge) { DS_BoundControl::Transfer(edge, bound); });
            }
        }
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
        if constexpr (Io::kReading) {
            if (io.version == 2) {
                self.orientation.Set(self.legacyOrientation != 0 ? 1 : 0, nullptr);
            }
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

  private:
    // What the edge with index `side` does to the sprite; false when it
    // leaves the sprite to the next edge.
    bool HandleEdge(std::int32_t side, Sprite& sprite, const AreaEdges& area);

    ControlHolder flowControls_;  // recomputes the flow vectors
};

// A flow with rain defaults whose drops are turned a further three quarters.
class DS_RainConstructor : public DS_FlowConstructor {
  public:
    SectionTag rainTag{u"DS_RainConstructor", 1};

    Matrix dropMatrix;  // three quarters of a turn about z

    DS_RainConstructor();

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override {
        return std::make_unique<DS_RainConstructor>(*this);
    }
    // A flow sprite with a random fade, its drops turned a further three
    // quarters when they follow the flow.
    void InitSprite(Sprite& sprite) override;
    // The flow's motion seen fully visible, then the twinkle (respawning).
    void UpdateSprite(Sprite& sprite) override;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.flowTag, [&](auto& base) {
            DS_FlowConstructor::Transfer(base, AsBase<DS_FlowConstructor>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
