#pragma once
// Effects that paint picture content into the masked area: the pattern brush
// (a tiled, possibly animated image, scaled, rotated, mirrored and offset),
// its second class name, and the background copy (a displaced copy of the
// picture, like a clone stamp).

#include <cstdint>
#include <memory>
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
    std::vector<gfx::Texture> frames;
    std::vector<float> frameDurations;  // seconds, compared with the phase
    std::uint32_t imageWidth = 0;
    std::uint32_t imageHeight = 0;
    std::uint32_t currentFrame = 0;
    double frameStart = 0;  // phase at which the current frame began

    // A tileScale of 0 would make tiles of no size: it counts as its
    // smallest step.
    static constexpr float kSmallestTileScale = 0.01f;

    DS_PatternBrush();

    // The base resources, then the pattern image's frames, their durations
    // and its pixel size (a module link reads an image sequence pack).
    void InitResources(const gfx::Texture& maskTexture) override;
    // Shows the next frame (looping) once the current one has shown longer
    // than its duration.
    void Advance(SceneTime time) override;
    // The 2 x 2 part of Scaling(sx, sy, 1) Rz(patternAngle), with sx =
    // width / (imageWidth tileScale) and sy = height / (imageHeight
    // tileScale) for a picture of `width` x `height`, negated by the flips.
    Vector4 CoordTransform(std::uint32_t width, std::uint32_t height) const;
    // Nothing without an image size; else "Pattern" (when there are frames),
    // "scale" = (imageWidth / imageHeight, 1), "offset", "coord_transf",
    // then the over-screen step.
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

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

    std::unique_ptr<DS_FX_Constructor> Clone() const override;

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

    // "offset" = (dx / width + (1 with shiftX), dy / height + (1 with
    // shiftY)) for the displacement (dx, dy) in `region` (a picture side of
    // 0 counts as 1): with the mirrored addressing a shift of 1 mirrors the
    // copy. Then the over-screen step.
    Vector2 Offset(std::uint32_t width, std::uint32_t height) const;
    void Render(DS_ABRender& render) override;
    std::unique_ptr<DS_FX_Constructor> Clone() const override;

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
