#pragma once
// A text rendered into an off-screen image and shown as one effect-drawn
// sprite that fades in after a delay, stays, fades out and starts again.

#include <cstdint>

#include "objects/static_effect_base.h"
#include "params/font_media_param.h"
#include "params/media_param.h"

namespace lumivane {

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

    DS_StaticTextConstructor();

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
};

}  // namespace lumivane
