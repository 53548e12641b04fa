#pragma once
// Drawing into a texture of any size for a while: the device's render
// target, depth surface and viewport are saved, the depth surface (which may
// be smaller than the texture) is dropped, and all three come back when the
// scope ends. Main thread only.

#include "platform/gfx/device.h"

namespace lumivane {

class TargetScope {
  public:
    // `target` must be a render-target texture; bound() tells whether it is.
    TargetScope(gfx::Device& device, const gfx::Texture& target)
        : device_(device),
          savedTarget_(device.renderTarget()),
          savedDepth_(device.depthStencilSurface()),
          savedViewport_(device.viewport()) {
        const gfx::Surface surface = target.surface(0);
        device.setRenderTarget(surface);
        bound_ = surface && device.renderTarget() == surface;
        device.setDepthStencilSurface(gfx::Surface());
    }
    ~TargetScope() {
        device_.setRenderTarget(savedTarget_);
        device_.setDepthStencilSurface(savedDepth_);
        device_.setViewport(savedViewport_);
    }
    TargetScope(const TargetScope&) = delete;
    TargetScope& operator=(const TargetScope&) = delete;

    bool bound() const { return bound_; }

  private:
    gfx::Device& device_;
    gfx::Surface savedTarget_;
    gfx::Surface savedDepth_;
    gfx::Viewport savedViewport_;
    bool bound_ = false;
};

}  // namespace lumivane
