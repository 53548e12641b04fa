#pragma once
// A text rendered into an image of its own and shown as one effect-drawn
// sprite that fades in after a delay, stays, fades out and starts again, in
// real time whatever its speed. The text is drawn white (by the font
// service) only when the text, the image size, the format or the font
// change; the fade and the sprite's colour and transparency weigh and tint
// it when the sprite is drawn. Without a link of its own it draws with our
// program kStaticTextProgram.

#include <cstdint>
#include <memory>

#include "document/ds_string.h"
#include "document/guid.h"
#include "objects/static_effect_base.h"
#include "params/font_media_param.h"
#include "params/media_param.h"
#include "platform/gfx/resources.h"

namespace lumivane::gfx {
class Font;
}

namespace lumivane {

inline constexpr std::int64_t kStaticTextProgram = 707;
// The text image's longest side (and never more than the device's largest
// texture): 4096 x 4096 is 64 MiB.
inline constexpr std::uint32_t kMaxTextImageSide = 4096;

// Text format flags: left 0, centre 1, right 2 from horizontalAlign, and
// vertical centre 4 or bottom 8 from verticalAlign 1 or 2 (other values:
// left, top).
std::uint32_t TextDrawFormat(std::int32_t verticalAlign, std::int32_t horizontalAlign);
// The text's alpha byte: 255 from 1 up, 0 from 0 down, else alpha * 255 + 0.5
// truncated.
std::uint32_t TextAlphaByte(float alpha);

class DS_StaticTextConstructor : public DS_StatBaseFXCtrl {
  public:
    SectionTag staticTextTag{u"DS_StaticTextConstructor", 1};

    MediaParamT<std::int32_t> verticalAlign{0};    // 0 top, 1 centre, 2 bottom
    MediaParamT<std::int32_t> horizontalAlign{0};  // 0 left, 1 centre, 2 right
    MediaParamT<ds_string> text;
    FontMediaParam font;
    MediaParamT<std::uint32_t> fadeInMs{0};
    MediaParamT<std::uint32_t> fadeOutMs{0};
    MediaParamT<std::uint32_t> holdMs{0};
    MediaParamT<std::uint32_t> delayMs{0};

    // The text cycle (runtime only).
    std::uint32_t drawFormat = 0;  // text format flags from the two alignments
    float timer = 0;               // milliseconds into the current cycle
    float textAlpha = 1;
    // Names the text image (a fresh GUID for new items; copies share it).
    Guid targetId = Guid::New();
    ds_string targetName;
    std::uint8_t targetFlag = 1;
    std::shared_ptr<gfx::Font> textFont;
    gfx::Texture textImage;  // the text, white on transparent

    DS_StaticTextConstructor();

    std::unique_ptr<DS_BaseSpriteProp> Clone() const override;
    void Restart() override { timer = 0; }
    // Centre and image size, the fade cycle, and the colour weighed by the
    // text's alpha.
    void UpdateSprite(Sprite& sprite) override;
    // The effect, the font and the format flags.
    void BindResources() override;
    // Draws the text when it changed; technique "Common" with the text image.
    void PrepareEffect(DS_ABRender& render) override;

    // The image's pixel size: imageWidth x imageHeight, each side capped at
    // kMaxTextImageSide and the device's largest texture.
    std::uint32_t ImageSide(std::uint32_t stored) const;


    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("verticalAlign", self.verticalAlign);
        io.Param("horizontalAlign", self.horizontalAlign);
        io.Param("text", self.text);
        io.Param("font", self.font);
        io.Param("fadeInMs", self.fadeInMs);
        io.Param("fadeOutMs", self.fadeOutMs);
        io.Param("holdMs", self.holdMs);
        io.Param("delayMs", self.delayMs);
        io.Section("base", self.statFxTag, [&](auto& base) {
            DS_StatBaseFXCtrl::Transfer(base, AsBase<DS_StatBaseFXCtrl>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

  private:
    void DrawText(std::uint32_t width, std::uint32_t height);

    // What the image holds.
    ds_string drawnText_;
    std::uint32_t drawnWidth_ = 0;
    std::uint32_t drawnHeight_ = 0;
    std::uint32_t drawnFormat_ = 0;
    const gfx::Font* drawnFont_ = nullptr;
};

}  // namespace lumivane
