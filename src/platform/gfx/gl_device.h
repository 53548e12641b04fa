#pragma once
// The OpenGL 3.3 core device. It renders into its own back buffer (row 0 at
// the top, like every render target) and present() copies that into the
// context's framebuffer. The context must be current on the calling thread
// and outlive the device; resources still held when the device goes are
// abandoned, not freed.

#include <cstdint>
#include <memory>

#include "platform/gfx/device.h"
#include "platform/gfx/gl_context.h"

namespace lumivane::gfx {

// Null when the context lacks what the device needs.
std::unique_ptr<Device> createGlDevice(GlContext& context);

// Programs the fixed-function cache has built for a device (for tests).
size_t glProgramCacheSize(const Device& device);

// OpenGL state calls (bindings, capabilities, blend, depth, viewport, sampler parameters)
// the device has sent so far; unchanged state is not sent again (for tests and benchmarks).
uint64_t glStateCallsSent(const Device& device);

}  // namespace lumivane::gfx
