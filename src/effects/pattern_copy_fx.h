#pragma once
// Effects that paint picture content into the masked area: the pattern brush
// (a tiled, possibly animated image, scaled, rotated, mirrored and offset),
// its second class name, and the background copy (a displaced copy of the
// picture, like a clone stamp).

#include <cstdint>
#include <vector>

#include "document/file_link.h"
#include "effects/fx_constructor.h"
#include "params/media_rectangle.h"

namespace lumivane {

class DS_PatternBrush : public DS_FX_Constructor {
public:
    SectionTag patternTag{u"DS_PatternBrush", 1};

    DS_ImageFileLink patternImage;  // may be a sequence of frames
    MediaParamT<std::int32_t> flipVertical{0};
    MediaParamT<std::int32_t> flipHorizontal{0};
    MediaParamT<std::uint32_t> patternAngle{0};  // degrees
    UINTSclaleTo<float> tileScale{100};  // 0.01 per unit: a tile is the image's pixel size
    UINTSclaleTo<float> offsetX{0};      // -0.01 per unit
    UINTSclaleTo<float> offsetY{0};      // 0.01 per unit

    // Run time: the image's frames.
    std::vector<float> frameDurations;  // in phase units
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
    std::uint32_t currentFrame = 0;
    float frameStart = 0;               // phase at which the current frame began

    DS_PatternBrush();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("patternImage", self.patternImage);
        io.Param("flipVertical", self.flipVertical);
        io.Param("flipHorizontal", self.flipHorizontal);
        io.Param("patternAngle", self.patternAngle);
        io.Param("tileScale", self.tileScale);
        io.Param("offsetX", self.offsetX);
        io.Param("offsetY", self.offsetY);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, patternTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, patternTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, patternTag, *this);
    }
};

// The pattern brush under a second class name: a section with no fields of
// its own around a complete pattern brush section.
class DS_PatternBrushC : public DS_PatternBrush {
public:
    SectionTag patternCTag{u"DS_PatternBrushC", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.patternTag, [&](auto& base) {
            DS_PatternBrush::Transfer(base, AsBase<DS_PatternBrush>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, patternCTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, patternCTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, patternCTag, *this);
    }
};

class DS_BackgroundCopy : public DS_FX_Constructor {
public:
    SectionTag copyTag{u"DS_BackgroundCopy", 1};

    MediaRectangle region;  // its extraA, extraB: the displacement of the copy in pixels
    MediaParamT<std::int32_t> shiftY{0};  // non-zero adds 1 to the vertical offset
    MediaParamT<std::int32_t> shiftX{0};  // non-zero adds 1 to the horizontal offset

    DS_BackgroundCopy();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("region", self.region);
        io.Param("shiftY", self.shiftY);
        io.Param("shiftX", self.shiftX);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, copyTag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, copyTag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, copyTag, *this);
    }
};

}  // namespace lumivane
