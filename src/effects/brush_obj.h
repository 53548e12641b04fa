#pragma once
// The runtime object of a screen effect: it owns the copy of the effect item
// that created it, advances it every frame and has it draw itself through
// the layer's drawing services. An effect without a resolved program draws
// nothing and never asks for a copy of the picture (a chained pass that
// draws nothing would leave a cleared target behind). Main thread only.

#include <cstdint>
#include <memory>

#include "effects/fx_constructor.h"
#include "objects/ab_obj.h"

namespace lumivane {

class DS_BrushObj final : public DS_ABObj {
  public:
    // `owner` must not be null; its resources are initialised by the caller.
    explicit DS_BrushObj(std::unique_ptr<DS_FX_Constructor> owner);

    // The item's Render, while its effect exists.
    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender& render, std::int32_t flag) override;
    // The item's Advance.
    void Update(SceneTime time) override;
    void OnResize() override {}
    // True for a chained full-screen pass (fullScreenPass non-zero) that can draw.
    bool NeedsSourceCopy() const override;

    // The item copy this object owns (the base's constructor copy).
    DS_FX_Constructor& owner() const;
};

}  // namespace lumivane
