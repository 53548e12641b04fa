#pragma once
// Two back-buffer-sized render-target textures that screen effects ping-pong
// between: one is drawn into while the other is read. Created once per
// device reset with their surfaces, never per frame.

#include <array>
#include <cstdint>

#include "platform/gfx/device.h"

namespace lumivane {

class RenderTargetPair {
  public:
    // Makes both targets (A8R8G8B8, one level); false and empty when the
    // device cannot.
    bool Create(gfx::Device& device, std::uint32_t width, std::uint32_t height);
    void Release();
    bool valid() const { return targets[0] && targets[1]; }

    // Saves the device's render target and depth surface, binds `current`
    // and drops the depth surface.
    void Begin(gfx::Device& device);
    // Moves drawing to the other target, cleared to opaque black, and
    // returns the one just finished.
    gfx::Texture Swap(gfx::Device& device);
    // Puts back the saved render target and depth surface.
    void End(gfx::Device& device);

    gfx::Texture current;
    std::array<gfx::Texture, 2> targets;
    std::array<gfx::Surface, 2> surfaces;  // level 0 of each target
    gfx::Surface savedTarget;
    gfx::Surface savedDepth;
    std::uint32_t width = 0;
    std::uint32_t height = 0;
    std::uint32_t index = 0;
};

}  // namespace lumivane
