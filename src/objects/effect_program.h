#pragma once
// How effect-drawn objects find their program and draw into a render target
// of their own. Main thread only; both use the installed scene services.

#include <cstdint>

#include "document/ds_string.h"
#include "document/file_link.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"

namespace lumivane {

class DS_ABRender;
struct RenderTargetRecord;

// The program of `link`; when that gives nothing usable and `ownProgram` is
// not 0, the shared module's program `ownProgram`. Without either the item
// (named `itemName` in the diagnostic) draws nothing.
gfx::Effect ResolveEffect(const DS_HLSLEffectFile& link, std::int64_t ownProgram,
                          const ds_string& itemName);

// The first picture of an image link; empty when it resolves to none.
gfx::Texture FirstPicture(const DS_ImageFileLink& link);

// Drawing into a render target of an object's own: Begin makes `target` the
// render target, cleared to transparent black, with the scene view fitted to
// it as an off-screen frame; End puts back the device's target, depth
// surface, viewport and transforms.
class TargetPass {
  public:
    // False (and nothing changed) without a device or a target texture.
    bool Begin(DS_ABRender& render, RenderTargetRecord& target);
    void End(DS_ABRender& render);

  private:
    gfx::Surface savedTarget_;
    gfx::Surface savedDepth_;
    gfx::Viewport savedViewport_;
};

// Begin, `draw`, End; nothing while the target cannot be bound.
template <class Draw>
void DrawIntoTarget(DS_ABRender& render, RenderTargetRecord& target, Draw&& draw);

template <class Draw>
void DrawIntoTarget(DS_ABRender& render, RenderTargetRecord& target, Draw&& draw) {
    TargetPass pass;
    if (pass.Begin(render, target)) {
        draw();
        pass.End(render);
    }
}

}  // namespace lumivane
