#pragma once
// An OpenGL 3.3 core context handed to the device, with the framebuffer that
// present() shows. The context owner keeps it alive longer than the device.

#include <cstdint>
#include <memory>

#include "platform/gfx/image.h"

namespace lumivane::gfx {

class GlContext {
  public:
    GlContext() = default;
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    virtual ~GlContext() = default;

    virtual bool makeCurrent() = 0;
    // The framebuffer presentation draws into (bottom-up, as a window's).
    virtual uint32_t framebuffer() const = 0;
    virtual uint32_t width() const = 0;
    virtual uint32_t height() const = 0;
    // Whether the framebuffer's alpha is seen (a 32-bit window under a
    // compositor, or a reader of an RGBA framebuffer). Only then must
    // present() make it opaque, which costs another pass over the frame.
    virtual bool alphaVisible() const = 0;
    // Whether framebuffer() has a 24-bit depth and 8-bit stencil buffer: then
    // the device draws a frame straight into it instead of copying it there
    // at present().
    virtual bool hasDepthStencil() const { return false; }
    // Follows a new back-buffer size; false when that failed.
    virtual bool resize(uint32_t width, uint32_t height) = 0;
    // Shows the framebuffer; swap interval one where there is a display.
    virtual void swapBuffers() = 0;
    // The last presented frame, row 0 at the top. Window contexts have one
    // only while keepFrames is on (it costs a read-back per frame).
    virtual Image readFrame() = 0;
    virtual void keepFrames(bool /*keep*/) {}

    // Contexts with a surface per output (Wayland) present into each in turn:
    // this makes surface `id` current, so that framebuffer(), width(),
    // height() and swapBuffers() are its own. False when it takes no frame
    // now (gone, or the compositor has not asked for one); a window context
    // has only surface 0.
    virtual bool selectSurface(uint32_t id) { return id == 0; }
};

// A context without a window: EGL on Mesa's surfaceless platform with a
// framebuffer object of any size (with depth and stencil), RGB unless `withAlpha`. Null when EGL or
// OpenGL 3.3 is missing.
std::unique_ptr<GlContext> createHeadlessContext(uint32_t width, uint32_t height,
                                                 bool withAlpha = false);

// A context drawing into an existing X11 window. xlibDisplay is the Xlib
// Display* that owns the window and must outlive the context. Swaps wait for
// vertical blank (interval one). Null on failure.
std::unique_ptr<GlContext> createX11WindowContext(void* xlibDisplay, unsigned long window);

// A context with a plain top-level window of its own on $DISPLAY, for
// previews and tests. Null without a display.
std::unique_ptr<GlContext> createX11PreviewContext(uint32_t width, uint32_t height);

}  // namespace lumivane::gfx
