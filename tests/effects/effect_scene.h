#pragma once
// Scenes for the screen-effect tests: a slide over a picture made in code,
// brush masks embedded in the document and effect items placed over picture
// rectangles. Items belong to the slide: once playback starts they are
// gone (the slide keeps its runtime copies), so set them up before.

#include <memory>
#include <utility>

#include "app/scene_playback.h"
#include "effects/directional_fx.h"
#include "effects/fire_fx.h"
#include "scene/scene_document.h"
#include "slideshow/scene_fixture.h"

namespace lumivane::test {

// Embeds a brush picture (its alpha is the mask) and returns its key.
inline Guid AddBrush(SceneDocument& document, const gfx::Image& image) {
    BrushRecord brush;
    brush.guid = Guid::New();
    brush.flag = 1;
    brush.blob.data = PngBytes(image);
    brush.blob.size = static_cast<std::uint32_t>(brush.blob.data.size());
    document.resources.brushes.push_back(brush);
    return brush.guid;
}

// A brush that covers everything with alpha `alpha`.
inline Guid AddSolidBrush(SceneDocument& document, std::uint32_t alpha) {
    return AddBrush(document, MakeImage(8, 8, [alpha](auto, auto) { return alpha << 24; }));
}

// The effect's quad over picture pixels (x0, y0)-(x1, y1).
inline void PlaceQuad(DS_FX_Constructor& fx, float x0, float y0, float x1, float y1) {
    fx.brushQuad.corner0.Set({x0, y0, 0}, nullptr);
    fx.brushQuad.corner1.Set({x0, y1, 0}, nullptr);
    fx.brushQuad.corner2.Set({x1, y0, 0}, nullptr);
    fx.brushQuad.corner3.Set({x1, y1, 0}, nullptr);
}

// Adds the item to the slide's objects (the first one added is drawn last)
// and returns it for further settings before playback starts.
template <class Fx>
Fx& AddEffect(DS_SlideContainer& slide, const Guid& mask) {
    auto fx = std::make_unique<Fx>();
    fx->maskId = mask;
    Fx& added = *fx;
    slide.objects.push_back(std::move(fx));
    return added;
}

}  // namespace lumivane::test
