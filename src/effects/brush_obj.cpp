/*
 * Forwards each frame's draw, overlay and update calls to the effect item that the base object
 * holds as its constructor.
 */
#include "effects/brush_obj.h"

#include <utility>

#include "layers/ab_render.h"

namespace lumivane {

DS_BrushObj::DS_BrushObj(std::unique_ptr<DS_FX_Constructor> owner) : DS_ABObj(std::move(owner)) {}

DS_FX_Constructor& DS_BrushObj::owner() const {
    // The cast relies on the constructor having handed the base a DS_FX_Constructor.
    return static_cast<DS_FX_Constructor&>(*constructor());
}

void DS_BrushObj::Draw(DS_ABRender& render) {
    if (owner().effect) {
        // Masked techniques change nothing where the mask is transparent.
        render.LimitMaskedDraws(&owner().maskBounds);
        owner().Render(render);
        // The limit is cleared straight after the item renders, so later draws through this render
        // are not held to the mask bounds.
        render.LimitMaskedDraws(nullptr);
    }
}

void DS_BrushObj::DrawOverlay(DS_ABRender& render, std::int32_t flag) {
    owner().DrawOverlay(render, flag);
}

void DS_BrushObj::Update(SceneTime time) {
    owner().Advance(time);
}

bool DS_BrushObj::NeedsSourceCopy() const {
    // A pass flag alone is not enough, because an effect that cannot draw must not ask for a copy.
    return owner().fullScreenPass.value != 0 && static_cast<bool>(owner().effect);
}

}  // namespace lumivane
