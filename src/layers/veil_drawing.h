#pragma once
// A veil: a quad of screen positions and vertex colours blended over what the
// target holds (the slide transition's fade, the lake's flattening of its
// noise picture).

#include "layers/render_vertices.h"
#include "layers/stage_states.h"
#include "platform/gfx/device.h"

namespace lumivane {

// Draws `quad` by its vertices' colour and alpha; blending is off again
// afterwards, as the next drawing expects. Stage 0 is left selecting the
// vertex colour.
inline void DrawVeil(gfx::Device& device, const ScreenColorQuad& quad) {
    BlendBySourceAlpha(device);
    SelectStage0(device, gfx::textureArg::Diffuse, gfx::textureArg::Diffuse);
    device.setFVF(ScreenColorVertex::kFvf);
    device.drawPrimitiveUP(gfx::PrimitiveType::TriangleStrip, 2, quad.data(),
                           sizeof(ScreenColorVertex));
    device.setRenderState(gfx::RenderState::AlphaBlendEnable, 0);
}

}  // namespace lumivane
