#pragma once
// The common properties of a field of textured sprites: count, size,
// transparency, colour, twinkle, textures, frame strip and flips, and the
// per-sprite routines the sprite constructors and the sprite geometry share.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/file_link.h"
#include "document/resource_entry.h"
#include "objects/sprite.h"
#include "objects/view_obj_ctrl.h"
#include "params/media_color.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
  public:
    SectionTag spriteTag{u"DS_BaseSpriteProp", 6};

    MediaParamT<std::uint32_t> count{1};
    MediaParamT<std::uint32_t> spriteSize{0};
    UINTSclaleTo<unsigned char> transparency;  // percent; result is the base alpha 0-255
    MediaParamT<std::int32_t> blendMode{0};    // 0 alpha blending, otherwise additive
    MediaColor color{0xFFFFFF};
    float twinkleSpeed = 0;
    float alphaMin = 0;
    float alphaMax = 1;
    float sizeMin = 1;
    float sizeMax = 1;
    DS_ImageFileLink texture;
    DS_ImageFileLink maskTexture;
    std::uint32_t reservedCount = 1;  // stored and copied, no effect on playback
    float reservedRate = 0;           // stored and copied, no effect on playback
    std::uint32_t frameCount = 1;
    float frameRate = 0;
    std::uint8_t animated = 0;
    std::int32_t textureSource = 0;  // 1: `texture` names a packed image sequence
    MediaParamT<std::int32_t> flipV{0};
    MediaParamT<std::int32_t> flipH{0};
    MediaParamT<std::int32_t> staticGeometry{0};

    // Texture references of the oldest documents, turned into links when the
    // object is created.
    std::vector<ResourceEntry> legacyRecords;
    ResourceEntry legacyRecord;
    std::vector<float> legacyFloats;
    // The speed that blocks before version 3 store at this level; it stands
    // for the view level's `speed` and is written back as stored.
    std::uint32_t legacySpeed = 50;

    // The base level's section comes first.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.viewTag, [&](auto& base) {
            DS_ViewObjCtrl::Transfer(base, AsBase<DS_ViewObjCtrl>(self));
        });
        io.Param("count", self.count);
        if (io.version < 3) {
            io.Unsigned("legacySpeed", self.legacySpeed);
            if constexpr (Io::kReading) {
                self.speed.Set(self.legacySpeed, nullptr);
            }
        }
        io.Param("spriteSize", self.spriteSize);
        io.Param("transparency", self.transparency);
        io.Param("blendMode", self.blendMode);
        io.Param("color", self.color);
        io.Float("twinkleSpeed", self.twinkleSpeed);
        io.Float("alphaMin", self.alphaMin);
        io.Float("alphaMax", self.alphaMax);
        io.Float("sizeMin", self.sizeMin);
        io.Float("sizeMax", self.sizeMax);
        if (io.version == 1) {
            io.List("legacyRecords", self.legacyRecords,
                    [](auto& eio, auto& entry) { eio.Entry(nullptr, entry); });
            io.Entry("legacyRecord", self.legacyRecord);
        } else {
            io.Param("texture", self.texture);
            io.Param("maskTexture", self.maskTexture);
        }
        io.Unsigned("reservedCount", self.reservedCount);
        io.Float("reservedRate", self.reservedRate);
        io.Unsigned("frameCount", self.frameCount);
        io.Float("frameRate", self.frameRate);
        io.Byte("animated", self.animated);
        if (io.version == 1) {
            io.List("legacyFloats", self.legacyFloats,
                    [](auto& eio, auto& value) { eio.Float(nullptr, value); });
            return;
        }
        if (io.version >= 4) {
            io.Signed("textureSource", self.textureSource);
        }
        if (io.version >= 5) {
            io.Param("flipV", self.flipV);
            io.Param("flipH", self.flipH);
        }
        if (io.version >= 6) {
            io.Param("staticGeometry", self.staticGeometry);
        }
    }

    // Sprite routines. Random draws come from the scene generator in the
    // order each routine lists them.

    // Gives a new sprite its defaults: zero vectors, position (100, 100, 0),
    // the axes, full u and v ranges, the frame aspect (`textureAspect`,
    // height / width of the texture, times the frame count when the strip is
    // animated), a size factor in [sizeMin, sizeMax] (one draw) and its half
    // extents.
    void ResetSprite(Sprite& sprite, float textureAspect) const;
    // The longer side is sizeFactor * spriteSize: c = sizeFactor * spriteSize
    // / 2 is the half width when aspect < 1, else the half height.
    void ComputeHalfExtents(Sprite& sprite) const;
    // Clears the per-constructor marks, sets fade 1 and a fade velocity of
    // twinkleSpeed with a random sign (one draw: odd is negative), then the
    // colour.
    void ResetTwinkle(Sprite& sprite) const;
    // Moves fade by timeStep * fadeVelocity and turns it at alphaMin and
    // alphaMax. Below alphaMin a `respawn` step calls InitSprite first; the
    // sprite then starts at alphaMin whatever InitSprite set.
    void StepTwinkle(Sprite& sprite, bool respawn);
    // colorARGB: alpha = base alpha * fade (truncated, low 8 bits), then the
    // red, green and blue of `color`.
    void ComputeColor(Sprite& sprite) const;

    // A DS_SpriteArrayObj with a copy of this constructor, after the texture
    // references of the oldest documents became links; null without Clone.
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // A copy of the whole constructor for its runtime object: every setting,
    // with a fresh clock and area (the view level's copy rules). Null at this
    // level; each constructor class returns its own.
    virtual std::unique_ptr<DS_BaseSpriteProp> Clone() const;
    // Turns the oldest documents' texture references into the links
    // `texture` and `maskTexture` through the installed scene resources, and
    // empties them. Nothing when `texture` is set.
    void CompleteLegacyTextures();

    // (Re)spawns one sprite; nothing here.
    virtual void InitSprite(Sprite& sprite);
    // Advances one sprite by one frame; nothing here.
    virtual void UpdateSprite(Sprite& sprite);
    // The strip frame after `index`, wrapping at FrameCount().
    virtual std::uint32_t NextFrame(std::uint32_t index) const;

    // frameCount, with 0 taken as 1.
    std::uint32_t FrameCount() const { return frameCount == 0 ? 1 : frameCount; }

  protected:
    DS_BaseSpriteProp() { transparency.SetScale(-2.55f, 255.0f); }
    DS_BaseSpriteProp(const DS_BaseSpriteProp&) = default;
    DS_BaseSpriteProp& operator=(const DS_BaseSpriteProp&) = default;
};

// Groups the sprite constructors; adds no fields and no stored section.
class DS_ParticleSystemCtrl : public DS_BaseSpriteProp {
  protected:
    DS_ParticleSystemCtrl() = default;
    DS_ParticleSystemCtrl(const DS_ParticleSystemCtrl&) = default;
    DS_ParticleSystemCtrl& operator=(const DS_ParticleSystemCtrl&) = default;
};

}  // namespace lumivane
