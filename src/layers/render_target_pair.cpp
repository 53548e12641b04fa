/*
 * Keeps two same-sized render targets drawn in turn. Create makes both targets. Begin saves the
 * device's target and depth surface and binds one of the pair. Each Swap moves drawing to the
 * other target and hands back the finished one, and End restores what Begin saved.
 */
#include "layers/render_target_pair.h"

namespace lumivane {

bool RenderTargetPair::Create(gfx::Device& device, std::uint32_t w, std::uint32_t h) {
    // Any earlier pair is dropped first; if either new target fails both are released, so valid()
    // stays false.
    Release();
    for (gfx::Texture& target : targets) {
        target = device.createTexture(w, h, 1, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8,
                                      gfx::Pool::Default);
    }
    if (!valid()) {
        Release();
        return false;
    }
    surfaces = {targets[0].surface(0), targets[1].surface(0)};
    width = w;
    height = h;
    index = 0;
    current = targets[0];
    return true;
}

void RenderTargetPair::Release() {
    current.reset();
    surfaces[0].reset();
    surfaces[1].reset();
    targets[0].reset();
    targets[1].reset();
    savedTarget.reset();
    savedDepth.reset();
    width = height = index = 0;
}

void RenderTargetPair::Begin(gfx::Device& device) {
    savedTarget = device.renderTarget();
    savedDepth = device.depthStencilSurface();
    device.setRenderTarget(surfaces[index]);
    // An empty depth surface is bound while drawing into the pair; End puts the saved one back.
    device.setDepthStencilSurface(gfx::Surface());
}

gfx::Texture RenderTargetPair::Swap(gfx::Device& device) {
    // index alternates 0, 1, 0 ...; when it becomes 1, targets[0] is returned as the one just
    // drawn.
    index = (index + 1) % 2;
    current = targets[index];
    device.setRenderTarget(surfaces[index]);
    device.clear(gfx::clearFlags::Target, 0xFF000000, 1.0f, 0);
    return targets[(index + 1) % 2];
}

void RenderTargetPair::End(gfx::Device& device) {
    device.setRenderTarget(savedTarget);
    device.setDepthStencilSurface(savedDepth);
    savedTarget.reset();
    savedDepth.reset();
}

}  // namespace lumivane
