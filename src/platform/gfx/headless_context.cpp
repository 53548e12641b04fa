/*
 * Creates an OpenGL 3.3 core context with no window on the Mesa surfaceless EGL platform and
 * renders into an offscreen framebuffer object with one colour and one depth-stencil renderbuffer.
 * createHeadlessContext builds a HeadlessContext and runs init, which gets the shared display,
 * creates the context and makes it current, checks the GL version, generates the three GL objects
 * and sizes them through resize. Any failing step yields nullptr. The GL calls in resize and
 * readFrame act on whichever context is current, so this one must be current around them.
 * swapBuffers only flushes, and readFrame copies the colour attachment into a top-down Image.
 */
#include <epoxy/egl.h>
#include <epoxy/gl.h>

#include <algorithm>

#include "platform/gfx/gl_context.h"

namespace lumivane::gfx {

namespace {

// One surfaceless display for the process, initialised on first use and kept:
// terminating it would unload the driver under contexts made later.
EGLDisplay surfacelessDisplay() {
    // A function-local static is initialised once, even with several threads calling. A failure is
    // kept as EGL_NO_DISPLAY, so later calls return it without retrying.
    static const EGLDisplay display = [] {
        // Client extensions are queried against EGL_NO_DISPLAY because no display exists yet.
        if (!epoxy_has_egl_extension(EGL_NO_DISPLAY, "EGL_MESA_platform_surfaceless"))
            return EGL_NO_DISPLAY;
        EGLDisplay d =
            eglGetPlatformDisplayEXT(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
        EGLint major = 0, minor = 0;
        // The version out-parameters are required by eglInitialize but are not used afterwards.
        if (d == EGL_NO_DISPLAY || !eglInitialize(d, &major, &minor))
            return EGL_NO_DISPLAY;
        return d;
    }();
    return display;
}

class HeadlessContext final : public GlContext {
  public:
    // GL object names belong to the context, so it is made current to delete them. If that fails,
    // the deletes are skipped. Names still 0 after a failed init are ignored by the GL delete
    // calls.
    ~HeadlessContext() override {
        if (context_ != EGL_NO_CONTEXT) {
            if (eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_)) {
                glDeleteFramebuffers(1, &fbo_);
                glDeleteRenderbuffers(1, &color_);
                glDeleteRenderbuffers(1, &depth_);
            }
            // Releases the context from this thread before destroying it.
            eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
            eglDestroyContext(display_, context_);
        }
    }

    // Must run once, before any other member, on a fresh object. withAlpha_ is stored first
    // because resize reads it to pick the colour format.
    bool init(uint32_t width, uint32_t height, bool withAlpha) {
        withAlpha_ = withAlpha;
        display_ = surfacelessDisplay();
        if (display_ == EGL_NO_DISPLAY)
            return false;
        // eglBindAPI is per thread and selects desktop OpenGL for the eglCreateContext below.
        if (!eglBindAPI(EGL_OPENGL_API))
            return false;
        const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION,
                                     3,
                                     EGL_CONTEXT_MINOR_VERSION,
                                     3,
                                     EGL_CONTEXT_OPENGL_PROFILE_MASK,
                                     EGL_CONTEXT_OPENGL_CORE_PROFILE_BIT,
                                     EGL_NONE};
        // No config is passed because nothing is ever drawn to an EGL surface; the context is made
        // current with no surfaces.
        context_ = eglCreateContext(display_, EGL_NO_CONFIG_KHR, EGL_NO_CONTEXT, attributes);
        // The context must be current before epoxy_gl_version or any GL call can answer for it.
        if (context_ == EGL_NO_CONTEXT || !makeCurrent())
            return false;
        // epoxy reports the version times ten, so 3.3 is 33; a driver that hands back an older
        // context fails here.
        if (epoxy_gl_version() < 33)
            return false;
        glGenFramebuffers(1, &fbo_);
        glGenRenderbuffers(1, &color_);
        glGenRenderbuffers(1, &depth_);
        // The first resize allocates the storage, and init returns its result.
        return resize(width, height);
    }

    bool makeCurrent() override {
        return eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, context_) == EGL_TRUE;
    }
    uint32_t framebuffer() const override { return fbo_; }
    uint32_t width() const override { return width_; }
    uint32_t height() const override { return height_; }
    bool alphaVisible() const override { return withAlpha_; }
    bool hasDepthStencil() const override { return true; }

    // A size of 0 is raised to 1, so 0 by 480 becomes 1 by 480. width_ and height_ change only
    // when the framebuffer comes out complete.
    bool resize(uint32_t width, uint32_t height) override {
        width = std::max(width, 1u);
        height = std::max(height, 1u);
        glBindRenderbuffer(GL_RENDERBUFFER, color_);
        // Without alpha, the colour storage has no alpha channel to keep.
        glRenderbufferStorage(GL_RENDERBUFFER, withAlpha_ ? GL_RGBA8 : GL_RGB8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glBindRenderbuffer(GL_RENDERBUFFER, depth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, static_cast<GLsizei>(width),
                              static_cast<GLsizei>(height));
        glBindFramebuffer(GL_FRAMEBUFFER, fbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, color_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER,
                                  depth_);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        // Leaves framebuffer 0 bound; callers bind framebuffer() themselves to draw into it.
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        if (!complete)
            return false;
        width_ = width;
        height_ = height;
        return true;
    }

    // There is no surface to swap; glFlush only submits the queued commands.
    void swapBuffers() override { glFlush(); }

    Image readFrame() override {
        Image image;
        image.width = width_;
        image.height = height_;
        // One 32-bit word per pixel, so 640 by 480 needs 307200 words.
        image.pixels.resize(size_t{width_} * height_);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, fbo_);
        // Each pixel is 4 bytes, so rows need no padding at an alignment of 4.
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        // BGRA with the 8_8_8_8_REV type packs each pixel into one host-order word with alpha in
        // the top byte, matching Image's 0xAARRGGBB. An RGB8 attachment reads back alpha as 0xFF.
        glReadPixels(0, 0, static_cast<GLsizei>(width_), static_cast<GLsizei>(height_), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
        flipRows(image);  // the framebuffer is bottom-up like a window's
        return image;
    }

  private:
    EGLDisplay display_ = EGL_NO_DISPLAY;
    EGLContext context_ = EGL_NO_CONTEXT;
    GLuint fbo_ = 0;
    GLuint color_ = 0;
    GLuint depth_ = 0;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
    bool withAlpha_ = false;
};

}  // namespace

// Returns nullptr when any init step fails; the unique_ptr then runs the destructor on the
// half-built context.
std::unique_ptr<GlContext> createHeadlessContext(uint32_t width, uint32_t height,
                                                 bool withAlpha) {
    auto context = std::make_unique<HeadlessContext>();
    if (!context->init(width, height, withAlpha))
        return nullptr;
    return context;
}

}  // namespace lumivane::gfx
