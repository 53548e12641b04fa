/*
 * Wraps an X11 window in an EGL-backed OpenGL 3.3 core context for the device. init() binds EGL to
 * the X display, picks a window config (with depth and stencil when one exists), creates the
 * surface and context and makes it current. swapBuffers() presents, optionally keeping a top-down
 * copy of the frame for readFrame(), and re-reads the surface size each time. One factory wraps a
 * caller's display and window; the other opens its own display and window for previews, which the
 * context then closes when destroyed.
 */
#include <X11/Xlib.h>
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gfx/gl_context.h"

namespace lumivane::gfx {

namespace {

class X11WindowContext final : public GlContext {
  public:
    // Releases the current context before destroying it and its surface, then drops the X window
    // and connection only when own() handed them over.
    ~X11WindowContext() override {
        if (eglDisplay_ != EGL_NO_DISPLAY) {
            eglMakeCurrent(eglDisplay_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            if (context_ != EGL_NO_CONTEXT)
                eglDestroyContext(eglDisplay_, context_);
            if (surface_ != EGL_NO_SURFACE)
                eglDestroySurface(eglDisplay_, surface_);
        }
        if (ownWindow_ != 0)
            XDestroyWindow(xDisplay_, ownWindow_);
        if (ownDisplay_ != nullptr)
            XCloseDisplay(ownDisplay_);
    }

    // Takes ownership of the display connection and window when they are ours.
    void own(Display* display, Window window) {
        ownDisplay_ = display;
        ownWindow_ = window;
    }

    // Any failed step returns false and leaves the EGL objects made so far for the destructor to
    // release.
    bool init(Display* display, Window window) {
        xDisplay_ = display;
        // Either the KHR or the EXT platform extension is accepted; eglGetPlatformDisplayEXT is
        // used in both cases.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_KHR_platform_x11") &&
            !epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_EXT_platform_x11")) {
            return false;
        }
        eglDisplay_ = eglGetPlatformDisplayEXT(EGL_PLATFORM_X11_KHR, display, nullptr);
        EGLint major = 0, minor = 0;
        if (eglDisplay_ == EGL_NO_DISPLAY || !eglInitialize(eglDisplay_, &major, &minor))
            return false;
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        // With depth and stencil the device draws frames straight into the
        // window; without (no such config for this window) it copies them there.
        EGLConfig config = nullptr;
        // Tries 24 depth bits with 8 stencil first, then none. The first config that yields a
        // window surface wins, and config keeps it for the alpha query and context below.
        for (const EGLint depthBits : {24, 0}) {
            const EGLint configAttributes[] = {EGL_SURFACE_TYPE,  EGL_WINDOW_BIT,
                                               EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
                                               EGL_RED_SIZE,      8,
                                               EGL_GREEN_SIZE,    8,
                                               EGL_BLUE_SIZE,     8,
                                               EGL_DEPTH_SIZE,    depthBits,
                                               EGL_STENCIL_SIZE,  depthBits > 0 ? 8 : 0,
                                               EGL_NONE};
            EGLint count = 0;
            if (!eglChooseConfig(eglDisplay_, configAttributes, &config, 1, &count) || count == 0)
                continue;
            // The X11 platform takes a pointer to the Window, not the Window value.
            surface_ = eglCreatePlatformWindowSurfaceEXT(eglDisplay_, config, &window, nullptr);
            if (surface_ != EGL_NO_SURFACE) {
                hasDepthStencil_ = depthBits > 0;
                break;
            }
        }
        if (surface_ == EGL_NO_SURFACE)
            return false;
        // Only a 32-bit window under a compositor shows its alpha; the usual
        // 24-bit one (the root window's visual) drops it.
        EGLint alphaSize = 0;
        eglGetConfigAttrib(eglDisplay_, config, EGL_ALPHA_SIZE, &alphaSize);
        XWindowAttributes windowAttributes{};
        // Needs both an alpha channel in the config and a depth-32 window: an 8-bit alpha config
        // on a 24-bit window still gives false.
        alphaVisible_ = alphaSize > 0 && XGetWindowAttributes(display, window, &windowAttributes) &&
                        windowAttributes.depth == 32;
        const EGLint contextAttributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                            3,
                                            EGL_CONTEXT_MINOR_VERSION,
                                            3,
                                            EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                            EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                            EGL_NONE};
        context_ = eglCreateContext(eglDisplay_, config, EGL_NO_CONTEXT, contextAttributes);
        // The context must be current before epoxy can report the version; anything below 3.3 is
        // refused.
        if (context_ == EGL_NO_CONTEXT || !makeCurrent() || epoxy_gl_version() < 33)
            return false;
        // A swap interval of 1 ties each swap to the display's refresh.
        eglSwapInterval(eglDisplay_, 1);
        querySize();
        return true;
    }

    bool makeCurrent() override {
        return eglMakeCurrent(eglDisplay_, surface_, surface_, context_) == EGL_TRUE;
    }
    // Framebuffer 0: frames are drawn into the window's default framebuffer.
    uint32_t framebuffer() const override { return 0; }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    bool alphaVisible() const override { return alphaVisible_; }
    bool hasDepthStencil() const override { return hasDepthStencil_; }

    // The window's size is the window manager's; the surface follows it.
    bool resize(uint32_t width, uint32_t height) override {
        // Only a window this context created is resized; a caller's window keeps whatever size its
        // manager gives. Either way the size is re-read and true returned.
        if (ownWindow_ != 0) {
            XResizeWindow(xDisplay_, ownWindow_, std::max(width, 1u), std::max(height, 1u));
            XSync(xDisplay_, False);
        }
        querySize();
        return true;
    }

    void swapBuffers() override {
        // The back buffer is read before the swap, because its contents after eglSwapBuffers are
        // not guaranteed.
        if (keep_)
            frame_ = readBackBuffer();
        eglSwapBuffers(eglDisplay_, surface_);
        querySize();
    }

    // Returns the frame kept at the last swap while keeping was on; empty until then.
    Image readFrame() override { return frame_; }
    void keepFrames(bool keep) override { keep_ = keep; }

  private:
    // A surface that reports 0, or fails the query, counts as 1 wide or high, so sizes never reach
    // 0.
    void querySize() {
        EGLint w = 0, h = 0;
        eglQuerySurface(eglDisplay_, surface_, EGL_WIDTH, &w);
        eglQuerySurface(eglDisplay_, surface_, EGL_HEIGHT, &h);
        width_ = static_cast<uint32_t>(std::max(w, 1));
        height_ = static_cast<uint32_t>(std::max(h, 1));
    }

    Image readBackBuffer() const {
        Image image;
        image.width = width_;
        image.height = height_;
        image.pixels.resize(size_t{width_} * height_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glReadBuffer(GL_BACK);
        // BGRA with the reversed 8-8-8-8 type yields 32-bit words laid out as 0xAARRGGBB.
        glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
        // When alpha isn't visible the screen shows these pixels opaque, so the kept copy is made
        // opaque too.
        if (!alphaVisible_) {
            for (uint32_t& pixel : image.pixels)
                pixel |= 0xFF000000u;  // as the screen shows it
        }
        // glReadPixels delivers the bottom row first; the image goes through flipRows before it is
        // returned.
        flipRows(image);
        return image;
    }

    Display* xDisplay_ = nullptr;
    Display* ownDisplay_ = nullptr;
    Window ownWindow_ = 0;
    EGLDisplay eglDisplay_ = EGL_NO_DISPLAY;
    EGLSurface surface_ = EGL_NO_SURFACE;
    EGLContext context_ = EGL_NO_CONTEXT;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool keep_ = false;
    bool alphaVisible_ = false;
    bool hasDepthStencil_ = false;
    Image frame_;
};

}  // namespace

// A null display or zero window gives nullptr without touching EGL.
std::unique_ptr<GlContext> createX11WindowContext(void* xlibDisplay, unsigned long window) {
    if (xlibDisplay == nullptr || window == 0)
        return nullptr;
    auto context = std::make_unique<X11WindowContext>();
    if (!context->init(static_cast<Display*>(xlibDisplay), window))
        return nullptr;
    return context;
}

std::unique_ptr<GlContext> createX11PreviewContext(uint32_t width, uint32_t height) {
    Display* display = XOpenDisplay(nullptr);
    if (display == nullptr)
        return nullptr;
    const int screen = DefaultScreen(display);
    const Window window = XCreateSimpleWindow(
        display, RootWindow(display, screen), 0, 0, std::max(width, 1u), std::max(height, 1u), 0,
        BlackPixel(display, screen), BlackPixel(display, screen));
    XStoreName(display, window, "Lumivane");
    XMapWindow(display, window);
    // Mapped and synced so the window exists on the server before EGL makes a surface for it.
    XSync(display, False);
    auto context = std::make_unique<X11WindowContext>();
    // Ownership is handed over before init so that a failing init still closes the window and
    // display when the context is destroyed.
    context->own(display, window);
    if (!context->init(display, window))
        return nullptr;
    return context;
}

}  // namespace lumivane::gfx
