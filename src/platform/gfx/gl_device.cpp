// The OpenGL device itself: setup and teardown, render targets, state
// setters, clearing, present, and reset after a loss.

#include "platform/gfx/gl_device.h"

#include <cstdint>
#include <memory>
#include <string>

#include "platform/gfx/gl_device_internal.h"
#include "platform/system/diagnostics.h"

namespace lumivane::gfx {

// Teardown releases the state's handles and the four surfaces before deleting the device's own
// OpenGL names. Objects whose last reference was one of these are released while the link is still
// alive. Objects held elsewhere outlive the device and see the link marked dead.
GlDevice::~GlDevice() {
    state_ = DeviceState{};
    renderTarget_.reset();
    depthSurface_.reset();
    backBuffer_.reset();
    autoDepth_.reset();
    for (auto& [key, program] : programs_) {
        // An entry whose program id is 0 holds no program object, so it is skipped.
        if (program.id != 0)
            glDeleteProgram(program.id);
    }
    glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    GLuint framebuffers[] = {drawFbo_, readFbo_, blitFbo_};
    glDeleteFramebuffers(3, framebuffers);
    GLuint buffers[] = {streamVertices_.name, streamIndices_.name};
    glDeleteBuffers(2, buffers);
    glDeleteVertexArrays(1, &vao_);
    // This comes last, so objects that outlive the device stop making OpenGL calls from here on.
    link_->alive = false;
}

// Returns false when the context cannot be made current, when OpenGL is below 3.3, or when the
// back buffer cannot be created; createGlDevice then discards the device.
bool GlDevice::init() {
    // epoxy reports the version times ten, so 33 means OpenGL 3.3.
    if (!context_.makeCurrent() || epoxy_gl_version() < 33)
        return false;
    // A core profile needs a bound vertex array object for any attribute setup; this one stays
    // bound for the device's lifetime.
    glGenVertexArrays(1, &vao_);
    glBindVertexArray(vao_);
    glGenFramebuffers(1, &drawFbo_);
    glGenFramebuffers(1, &readFbo_);
    glGenFramebuffers(1, &blitFbo_);
    glGenBuffers(1, &streamVertices_.name);
    glGenBuffers(1, &streamIndices_.name);
    glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
    // An unpack alignment of 1 lets rows of any byte width be uploaded without padding. A pack
    // alignment of 4 suits the 32-bit BGRA rows that readBack reads.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glEnable(GL_PROGRAM_POINT_SIZE);
    GLint maxSize = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
    // A zero or negative query result is stored as 0.
    maxTextureSize_ = maxSize > 0 ? static_cast<uint32_t>(maxSize) : 0;
    // Render targets are stored top row first, so texture row 0 is the low
    // window y that OpenGL calls "lower".
    glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
    glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
    // Without clip control, chooseWindowDrawing never picks drawing straight into the window.
    clipControl_ = epoxy_gl_version() >= 45 || epoxy_has_gl_extension("GL_ARB_clip_control");
    if (!createBackBuffer(context_.width(), context_.height()))
        return false;
    chooseWindowDrawing();
    return true;
}

// The window path is taken only when nothing needs copying or scaling at present. For example, one
// area on surface 0 with empty rectangles qualifies, but two areas do not. A context resized to
// 800x600 while the back buffer is 1024x768 also stays off screen until reset.
void GlDevice::chooseWindowDrawing() {
    const SurfaceDesc d = backBuffer_.desc();
    const Rect whole = fullRect(d);
    const auto wholeOrEmpty = [&](const Rect& r) { return r.empty() || r == whole; };
    const bool identity =
        presentAreas_.empty() ||
        (presentAreas_.size() == 1 && presentAreas_[0].surface == 0 &&
         wholeOrEmpty(presentAreas_[0].source) && wholeOrEmpty(presentAreas_[0].target));
    const bool toWindow = clipControl_ && identity && context_.hasDepthStencil() &&
                          context_.width() == d.width && context_.height() == d.height;
    // The message is issued only when the choice changes, not on every present.
    if (toWindow != drawToWindow_) {
        Diagnose(toWindow ? "frames are drawn straight into the window"
                          : "frames are drawn off screen and copied into the window");
    }
    drawToWindow_ = toWindow;
    // Whichever framebuffer stands for the back buffer may have changed, so attachments are redone
    // at the next bindTargets.
    targetsDirty_ = true;
}

BackBufferDesc GlDevice::backBufferDesc() const {
    SurfaceDesc d = backBuffer_.desc();
    // The format is always reported as X8R8G8B8, the format createBackBuffer gives it.
    return {d.width, d.height, Format::X8R8G8B8};
}

void GlDevice::setRenderTarget(const Surface& target) {
    // A surface without RenderTarget usage is ignored, and the current target stays.
    if (!(target.desc().usage & usage::RenderTarget))
        return;
    renderTarget_ = target;
    targetsDirty_ = true;
    SurfaceDesc d = target.desc();
    // Changing the target resets the viewport and scissor to cover the whole new surface.
    state_.viewport = {0, 0, d.width, d.height, 0, 1};
    state_.scissor = fullRect(d);
}

void GlDevice::setDepthStencilSurface(const Surface& depth) {
    // A null surface is accepted and leaves no depth attachment; a non-depth surface is ignored.
    if (depth && !static_cast<const GlSurface*>(depth.object())->isDepth())
        return;
    depthSurface_ = depth;
    targetsDirty_ = true;
}

void GlDevice::stretchRect(const Surface& source, const Rect* sourceRect, const Surface& dest,
                           const Rect* destRect, uint32_t filterType) {
    // Null surfaces and a lost device make this a no-op; depth surfaces are refused below.
    if (!source || !dest || status_ != DeviceStatus::Ok)
        return;
    auto* src = static_cast<const GlSurface*>(source.object());
    auto* dst = static_cast<const GlSurface*>(dest.object());
    if (src->isDepth() || dst->isDepth())
        return;
    Rect s = sourceRect ? *sourceRect : fullRect(source.desc());
    Rect d = destRect ? *destRect : fullRect(dest.desc());
    const Format from = source.desc().format;
    // Texture levels other than A8R8G8B8 or X8R8G8B8 are drawn as a quad. Renderbuffers and levels
    // in those two formats are blitted between framebuffers.
    if (src->owner() && from != Format::A8R8G8B8 && from != Format::X8R8G8B8) {
        drawStretch(Texture(src->owner()), source.desc(), s, dest, d, filterType);
        return;
    }
    // The back buffer drawn into the window has its rows the other way up:
    // its rectangle runs from the higher row to the lower one.
    auto bindSide = [this](GLenum target, const Surface& surface, const GlSurface* surfaceGl,
                           GLuint fbo,
                           Rect& r) {
        // The draw side goes through the state cache so its record of the bound draw framebuffer
        // stays right; the read side is bound directly.
        const bool window = drawToWindow_ && isBackBuffer(surface);
        const GLuint framebuffer = window ? context_.framebuffer() : fbo;
        if (target == GL_DRAW_FRAMEBUFFER)
            gl().bindDrawFramebuffer(framebuffer);
        else
            glBindFramebuffer(target, framebuffer);
        if (window) {
            const Rect w = windowRect(r);
            // For example, with a back buffer of height 600, r {0,0,100,50} becomes window rows
            // 550..600. The swap gives top 600 and bottom 550, so the blit runs that side from y
            // 600 down to 550 and flips the image.
            r = {w.left, w.bottom, w.right, w.top};
        } else {
            surfaceGl->attach(target, GL_COLOR_ATTACHMENT0);
        }
    };
    bindSide(GL_READ_FRAMEBUFFER, source, src, readFbo_, s);
    bindSide(GL_DRAW_FRAMEBUFFER, dest, dst, blitFbo_, d);
    // The scissor test also clips blits, so it is turned off.
    gl().enable(GL_SCISSOR_TEST, false);
    glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                      GL_COLOR_BUFFER_BIT, filterType == filter::Linear ? GL_LINEAR : GL_NEAREST);
    // The bound draw framebuffer is now blitFbo_ or the window's, so the next draw must rebind and
    // reattach.
    targetsDirty_ = true;
}

void GlDevice::drawStretch(const Texture& source, const SurfaceDesc& level, const Rect& s,
                           const Surface& dest, const Rect& d, uint32_t filterType) {
    // A destination without RenderTarget usage and an empty or inverted source rectangle are
    // ignored.
    if (!(dest.desc().usage & usage::RenderTarget) || s.right <= s.left || s.bottom <= s.top)
        return;
    // The caller's state is moved out and restored at the end, so this draw leaves every setting
    // as it found it.
    DeviceState saved = std::move(state_);
    const Surface savedTarget = renderTarget_;
    const Surface savedDepth = depthSurface_;
    state_ = DeviceState{};
    setRenderTarget(dest);
    // With no depth surface and ZEnable off, depth cannot reject any part of the quad.
    depthSurface_ = Surface();
    targetsDirty_ = true;
    state_.setRenderState(RenderState::ZEnable, 0);
    state_.setRenderState(RenderState::Lighting, 0);
    state_.setRenderState(RenderState::CullMode, cull::None);
    // The caller's colour write mask is kept, so masked channels stay untouched at the destination
    // as well.
    state_.setRenderState(RenderState::ColorWriteEnable, saved.rs(RenderState::ColorWriteEnable));
    state_.setTextureStageState(0, TextureStageState::ColorOp, textureOp::SelectArg1);
    state_.textures[0] = source;
    // Any filter other than Linear samples with point filtering.
    const uint32_t f = filterType == filter::Linear ? filter::Linear : filter::Point;
    state_.setSamplerState(0, SamplerState::MagFilter, f);
    state_.setSamplerState(0, SamplerState::MinFilter, f);
    state_.setSamplerState(0, SamplerState::AddressU, address::Clamp);
    state_.setSamplerState(0, SamplerState::AddressV, address::Clamp);
    // Pre-transformed vertices: x and y are destination pixels, and rhw is 1.
    state_.fvf = fvf::XYZRHW | fvf::Tex1;
    // Corners on pixel edges (Direct3D puts pixel centres on integers);
    // texture coordinates of the source rectangle within its level.
    struct Corner {
        float x, y, z, rhw, u, v;
    };
    const auto w = static_cast<float>(level.width);
    const auto h = static_cast<float>(level.height);
    // For example, with a level 256 wide, s.left 64 gives u 0.25, and d.left 10 gives x 9.5.
    auto corner = [&](int32_t x, int32_t y, int32_t u, int32_t v) {
        return Corner{static_cast<float>(x) - 0.5f, static_cast<float>(y) - 0.5f, 0, 1,
                      static_cast<float>(u) / w,    static_cast<float>(v) / h};
    };
    // The strip order bottom-left, top-left, bottom-right, top-right yields two triangles that
    // cover the rectangle.
    const std::array<Corner, 4> quad{
        corner(d.left, d.bottom, s.left, s.bottom), corner(d.left, d.top, s.left, s.top),
        corner(d.right, d.bottom, s.right, s.bottom), corner(d.right, d.top, s.right, s.top)};
    drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad.data(), sizeof(Corner));
    state_ = std::move(saved);
    renderTarget_ = savedTarget;
    depthSurface_ = savedDepth;
    targetsDirty_ = true;
}

void GlDevice::setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value) {
    state_.setTextureStageState(stage, s, value);
}

uint32_t GlDevice::textureStageState(uint32_t stage, TextureStageState s) const {
    return state_.textureStageState(stage, s);
}

void GlDevice::setSamplerState(uint32_t sampler, SamplerState s, uint32_t value) {
    state_.setSamplerState(sampler, s, value);
}

uint32_t GlDevice::samplerState(uint32_t sampler, SamplerState s) const {
    return state_.samplerState(sampler, s);
}

void GlDevice::setTexture(uint32_t stage, const Texture& texture) {
    // Stages at or beyond kMaxTextureStages are ignored.
    if (stage < kMaxTextureStages)
        state_.textures[stage] = texture;
}

void GlDevice::setTransform(TransformType type, const Matrix& m) {
    state_.setTransform(type, m);
}

void GlDevice::setLight(uint32_t index, const Light& light) {
    // Only light 0 is kept; every other index is ignored, and the same holds for lightEnable.
    if (index == 0)
        state_.light = light;
}

void GlDevice::lightEnable(uint32_t index, bool enable) {
    if (index == 0)
        state_.lightEnabled = enable;
}

void GlDevice::setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes, uint32_t stride) {
    state_.stream = buffer;
    state_.streamOffset = offsetBytes;
    state_.streamStride = stride;
}

void GlDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    // Nothing is cleared when the device is lost, there is no render target, or the framebuffer is
    // incomplete.
    if (status_ != DeviceStatus::Ok || !bindTargets())
        return;
    GLbitfield mask = 0;
    if (flags & clearFlags::Target) {
        ColorValue c = colorFromArgb(argb);
        glClearColor(c.r, c.g, c.b, c.a);
        // Colour writes are opened so that the ColorWriteEnable state cannot mask the clear.
        gl().colorMask(true, true, true, true);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    // Depth and stencil bits are dropped when no depth surface is set.
    if (depthSurface_ && (flags & clearFlags::ZBuffer))
        mask |= GL_DEPTH_BUFFER_BIT;
    if (depthSurface_ && (flags & clearFlags::Stencil))
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return;
    const Viewport& v = state_.viewport;
    // The area is the viewport, not the scissor. For example, x 10, y 20, width 100 and height 50
    // give {10,20,110,70}.
    const DepthClear depth{
        mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT),
        z,
        static_cast<GLint>(stencil),
        {static_cast<int32_t>(v.x), static_cast<int32_t>(v.y), static_cast<int32_t>(v.x + v.width),
         static_cast<int32_t>(v.y + v.height)}};
    clearArea(mask, depth);
    // The back buffer's depth surface has two stores while frames go to the
    // window (the window's own for the back buffer, the surface for render
    // targets): the other one is cleared the same way when it is next bound.
    if (drawToWindow_ && depth.mask != 0 && depthSurface_.object() == autoDepth_.object())
        (windowBound_ ? autoDepthClear_ : windowDepthClear_) = depth;
}

void GlDevice::clearArea(GLbitfield mask, const DepthClear& depth) {
    // Depth and stencil write masks are opened so that render states cannot block the clear.
    if (mask & GL_DEPTH_BUFFER_BIT) {
        glClearDepth(depth.z);
        gl().depthMask(true);
    }
    if (mask & GL_STENCIL_BUFFER_BIT) {
        glClearStencil(depth.stencil);
        glStencilMask(0xFF);
    }
    // The rectangle is converted to bottom-up rows only when the window's framebuffer is bound.
    const Rect area = windowBound_ ? windowRect(depth.area) : depth.area;
    gl().enable(GL_SCISSOR_TEST, true);
    gl().scissor(area.left, area.top, area.right - area.left, area.bottom - area.top);
    glClear(mask);
}

// Runs of consecutive areas that share a surface are handled together, and a swap ends each run.
// For example, surfaces [0,0,1] give one run for areas 0 and 1 and another for area 2.
void GlDevice::present() {
    if (status_ != DeviceStatus::Ok)
        return;
    auto* bb = static_cast<const GlSurface*>(backBuffer_.object());
    const SurfaceDesc d = backBuffer_.desc();
    const auto w = static_cast<GLint>(d.width), h = static_cast<GLint>(d.height);
    // With no areas set, surface 0 receives the whole back buffer, unscaled, at the top left.
    static constexpr PresentArea kWhole{0, {}, {}};
    const std::span<const PresentArea> areas =
        presentAreas_.empty() ? std::span<const PresentArea>(&kWhole, 1) : presentAreas_;
    // Surface by surface, in the order of the areas; each is swapped once.
    for (size_t first = 0; first < areas.size();) {
        const uint32_t surface = areas[first].surface;
        size_t end = first + 1;
        while (end < areas.size() && areas[end].surface == surface)
            ++end;
        // A surface that cannot be selected is skipped without a swap.
        if (context_.selectSurface(surface)) {
            // Choosing a surface may bind the context's own framebuffer.
            gl().forgetDrawFramebuffer();
            gl().bindDrawFramebuffer(context_.framebuffer());
            gl().enable(GL_SCISSOR_TEST, false);
            if (!drawToWindow_) {  // else the frame is already there
                glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
                bb->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
                gl().colorMask(true, true, true, true);
                // For example, with a surface height of 600, a target of {0,0,800,600} is written
                // from y 600 down to 0, which flips the top-first back buffer.
                const auto surfaceHeight = static_cast<GLint>(context_.height());
                for (size_t i = first; i < end; ++i) {
                    const Rect from = areas[i].source.empty() ? Rect{0, 0, w, h} : areas[i].source;
                    // Empty target: unscaled at the top left.
                    const Rect to = areas[i].target.empty()
                                        ? Rect{0, 0, from.right - from.left, from.bottom - from.top}
                                        : areas[i].target;
                    // Only copies whose size changes use linear filtering; same-size copies stay
                    // exact.
                    const bool scaled = to.right - to.left != from.right - from.left ||
                                        to.bottom - to.top != from.bottom - from.top;
                    // Our back buffer is top row first; the surface's framebuffer is bottom-up.
                    glBlitFramebuffer(from.left, from.top, from.right, from.bottom, to.left,
                                      surfaceHeight - to.top, to.right, surfaceHeight - to.bottom,
                                      GL_COLOR_BUFFER_BIT, scaled ? GL_LINEAR : GL_NEAREST);
                }
            }
            // The back buffer has no alpha of its own (X8R8G8B8): where the
            // framebuffer's alpha is seen, what the drawing left there must not make
            // the surface see-through.
            if (context_.alphaVisible()) {
                // Only the alpha channel is written, and it is set to 1 everywhere.
                gl().colorMask(false, false, false, true);
                glClearColor(0, 0, 0, 1);
                glClear(GL_COLOR_BUFFER_BIT);
            }
            context_.swapBuffers();
            // The swap may leave another framebuffer bound, so the cache's record is dropped.
            gl().forgetDrawFramebuffer();
        }
        first = end;
    }
    // The next frame may go elsewhere: the window's size follows its swaps.
    chooseWindowDrawing();
}

// A zero width or height keeps the back buffer's current value.
bool GlDevice::reset(uint32_t width, uint32_t height) {
    if (width == 0)
        width = backBuffer_.desc().width;
    if (height == 0)
        height = backBuffer_.desc().height;
    // Every state returns to its default, as after creation; that also
    // lets go of the resources the device itself held.
    state_ = DeviceState{};
    // The device's own references are set before counting, so it holds exactly two per surface, in
    // backBuffer_ and renderTarget_, or autoDepth_ and depthSurface_.
    renderTarget_ = backBuffer_;
    depthSurface_ = autoDepth_;
    targetsDirty_ = true;
    state_.viewport = {0, 0, backBuffer_.desc().width, backBuffer_.desc().height, 0, 1};
    state_.scissor = {0, 0, static_cast<int32_t>(backBuffer_.desc().width),
                      static_cast<int32_t>(backBuffer_.desc().height)};
    // Direct3D refuses a reset while default-pool resources or back-buffer
    // handles are held; doing the same catches callers that would keep
    // them across a real device loss. The device and its current target
    // hold the back buffer and depth surface twice each.
    const int64_t held = defaultPool_->live;
    // For example, a caller keeping the Surface from backBuffer() raises the count to 3, and the
    // reset is refused.
    const bool backBufferHeld =
        backBuffer_.shared().use_count() > 2 || autoDepth_.shared().use_count() > 2;
    if (held > 0 || backBufferHeld) {
        Diagnose("device reset refused: " + std::to_string(held) + " default-pool resources" +
                 (backBufferHeld ? " and the back buffer" : "") + " still held");
        // The status stays NotReset until a later reset succeeds.
        status_ = DeviceStatus::NotReset;
        return false;
    }
    const bool resized = context_.resize(width, height);
    // Resizing may rebind the context's framebuffer, so the cache's record of it is dropped.
    gl().forgetDrawFramebuffer();
    // createBackBuffer replaces the old back buffer only once both new renderbuffers exist.
    if (!resized || !createBackBuffer(width, height)) {
        status_ = DeviceStatus::NotReset;
        return false;
    }
    chooseWindowDrawing();
    status_ = DeviceStatus::Ok;
    return true;
}

Image GlDevice::readBack(const Surface& surface) {
    Image image;
    // Null and depth surfaces give an empty image.
    if (!surface)
        return image;
    auto* s = static_cast<const GlSurface*>(surface.object());
    if (s->isDepth())
        return image;
    const SurfaceDesc d = surface.desc();
    image.width = d.width;
    image.height = d.height;
    // The product is taken in size_t, so large surfaces do not overflow 32-bit arithmetic.
    image.pixels.resize(size_t{d.width} * d.height);
    const bool window = drawToWindow_ && isBackBuffer(surface);
    if (window) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, context_.framebuffer());
    } else {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        s->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
    }
    // The whole surface is read as 32-bit BGRA, matching the pack alignment of 4 set in init.
    glReadPixels(0, 0, static_cast<GLsizei>(d.width), static_cast<GLsizei>(d.height), GL_BGRA,
                 GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
    // Only the window's framebuffer is bottom-up; its rows are flipped to top row first, like
    // every render target.
    if (window)
        flipRows(image);
    return image;
}

Rect GlDevice::fullRect(const SurfaceDesc& d) {
    return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
}

// Both renderbuffers are created before any member changes. If either fails, the old back buffer,
// depth surface and targets stay.
bool GlDevice::createBackBuffer(uint32_t width, uint32_t height) {
    Surface color =
        createRenderbuffer(width, height, Format::X8R8G8B8, GL_RGBA8, usage::RenderTarget);
    Surface depth =
        createRenderbuffer(width, height, Format::D24S8, GL_DEPTH24_STENCIL8, usage::DepthStencil);
    if (!color || !depth)
        return false;
    backBuffer_ = color;
    autoDepth_ = depth;
    renderTarget_ = color;
    depthSurface_ = depth;
    targetsDirty_ = true;
    // The viewport and scissor follow the new size.
    state_.viewport = {0, 0, width, height, 0, 1};
    state_.scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    return true;
}

bool GlDevice::bindTargets() {
    // Returns false when there is no render target or the offscreen framebuffer is incomplete.
    if (!renderTarget_)
        return false;
    const bool toWindow = drawToWindow_ && isBackBuffer(renderTarget_);
    // Orientation is switched only when the kind of bound framebuffer changes.
    if (toWindow != windowBound_) {
        // The window's rows run bottom-up: clip control turns clip-space y
        // back (and, with it, which side faces front), and point sprites
        // count their rows from the other edge.
        glClipControl(toWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT, GL_NEGATIVE_ONE_TO_ONE);
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, toWindow ? GL_UPPER_LEFT : GL_LOWER_LEFT);
        windowBound_ = toWindow;
    }
    if (toWindow) {
        // Its own depth buffer stands for the back buffer's.
        gl().bindDrawFramebuffer(context_.framebuffer());
        // A depth clear owed to the window's store is applied once, when it is next bound with the
        // back buffer's depth surface.
        if (windowDepthClear_.mask != 0 && depthSurface_.object() == autoDepth_.object()) {
            const DepthClear pending = std::exchange(windowDepthClear_, {});
            clearArea(pending.mask, pending);
        }
        return true;
    }
    gl().bindDrawFramebuffer(drawFbo_);
    // Attachments and the completeness check are redone only after a target change; otherwise the
    // cached result is reused.
    if (targetsDirty_) {
        static_cast<const GlSurface*>(renderTarget_.object())
            ->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        if (depthSurface_) {
            static_cast<const GlSurface*>(depthSurface_.object())
                ->attach(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
        } else {
            // With no depth surface, the depth-stencil attachment is detached, so no earlier one
            // lingers.
            glFramebufferRenderbuffer(GL_DRAW_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                      GL_RENDERBUFFER, 0);
        }
        targetsComplete_ =
            glCheckFramebufferStatus(GL_DRAW_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        targetsDirty_ = false;
    }
    // A clear owed to the surface's own store is applied only on a complete framebuffer, and once.
    if (targetsComplete_ && autoDepthClear_.mask != 0 &&
        depthSurface_.object() == autoDepth_.object()) {
        const DepthClear pending = std::exchange(autoDepthClear_, {});
        clearArea(pending.mask, pending);
    }
    return targetsComplete_;
}

std::unique_ptr<Device> createGlDevice(GlContext& context) {
    auto device = std::make_unique<GlDevice>(context);
    // Returns null when init fails, for example on OpenGL below 3.3.
    if (!device->init())
        return nullptr;
    return device;
}

size_t glProgramCacheSize(const Device& device) {
    // A device that is not a GlDevice gives 0.
    auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl != nullptr ? gl->programCount() : 0;
}

uint64_t glStateCallsSent(const Device& device) {
    auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl != nullptr ? gl->link()->state.sent() : 0;
}

}  // namespace lumivane::gfx
