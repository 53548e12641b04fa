#pragma once
// The glass ball layer: the slide seen through a glass ball in front of a
// backdrop (a two-colour gradient or a second picture), with highlight,
// reflection and shadow pictures over and under the ball.

#include <cstdint>

#include "document/file_link.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/point.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_GlassBallLight : public DS_2D_Light {
  public:
    DS_GlassBallLight();

    SectionTag glassBallTag{u"DS_GlassBallLight", 1};

    DS_ImageFileLink highlightLink{u"common_res.dll", 58};
    DS_ImageFileLink reflectionLink{u"common_res.dll", 59};
    DS_ImageFileLink shadowLink{u"common_res.dll", 60};
    DS_ImageFileLink backdropLink{u"common_res.dll", 5};
    UINTSclaleTo<float> scrollSpeed{0};        // 1 + 0.02 per unit
    MediaParamTB<Point> ballPosition;          // offset of the ball in pixels
    MediaParamT<std::uint32_t> ballSize{100};  // percent
    MediaParamT<std::uint32_t> refractionAmount{0};
    MediaParamT<std::int32_t> plainDraw{0};  // not stored; non-zero draws like the plain layer
    MediaParamT<std::int32_t> showHighlight{1};
    MediaParamT<std::int32_t> showReflection{1};
    MediaParamT<std::int32_t> showShadow{0};
    MediaParamT<std::int32_t> backdropMode{0};  // 1: the backdrop picture, otherwise the gradient
    MediaParamT<std::int32_t> scrollMode{3};    // 0 none, 1 and 2 scroll, 3 pulse
    MediaColor topColour{0};
    MediaColor bottomColour{0};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("highlightLink", self.highlightLink);
        io.Param("reflectionLink", self.reflectionLink);
        io.Param("shadowLink", self.shadowLink);
        io.Param("backdropLink", self.backdropLink);
        io.Param("scrollSpeed", self.scrollSpeed);
        io.Param("ballPosition", self.ballPosition);
        io.Param("ballSize", self.ballSize);
        io.Param("refractionAmount", self.refractionAmount);
        io.Param("showHighlight", self.showHighlight);
        io.Param("showReflection", self.showReflection);
        io.Param("showShadow", self.showShadow);
        io.Param("backdropMode", self.backdropMode);
        io.Param("scrollMode", self.scrollMode);
        io.Param("topColour", self.topColour);
        io.Param("bottomColour", self.bottomColour);
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
