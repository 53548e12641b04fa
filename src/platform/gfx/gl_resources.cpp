// The OpenGL resource objects (textures, surfaces, buffers), their lock and
// upload paths, and the device calls that create them.

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/gl_device_internal.h"

namespace lumivane::gfx {

namespace {

struct FormatInfo {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

// Fills out and returns true for each format that has an OpenGL mapping; D24S8 and Unknown return
// false and leave out untouched, which is how createTexture refuses them. Compressed formats keep
// format and type at zero, since they are only passed to the compressed upload and read-back
// calls.
bool formatInfo(Format f, FormatInfo& out) {
    switch (f) {
        case Format::A8R8G8B8:
            out = {GL_RGBA8,
                   GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV,
                   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            return true;
        case Format::X8R8G8B8:
            // Same storage as A8R8G8B8, but the swizzle makes sampling read alpha as one whatever
            // the fourth byte holds.
            out = {GL_RGBA8,
                   GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV,
                   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
            return true;
        case Format::A8:
            // The single stored byte is read as alpha, with red, green and blue read as zero.
            out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
            return true;
        case Format::V8U8:
            // Two-channel formats read blue and alpha as one; the SNORM formats keep the sign of
            // each stored byte or short.
            out = {GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
            return true;
        case Format::V16U16:
            out = {GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
            return true;
        case Format::G16R16:
            out = {GL_RG16, GL_RG, GL_UNSIGNED_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
            return true;
        case Format::DXT1:
            out = {GL_COMPRESSED_RGBA_S3TC_DXT1_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            return true;
        case Format::DXT3:
            out = {GL_COMPRESSED_RGBA_S3TC_DXT3_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            return true;
        case Format::DXT5:
            out = {GL_COMPRESSED_RGBA_S3TC_DXT5_EXT, 0, 0, {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            return true;
        case Format::D24S8:
        case Format::Unknown:
            break;
    }
    return false;
}

// The formats a render target may have.
bool renderable(Format f) {
    return f == Format::A8R8G8B8 || f == Format::X8R8G8B8 || f == Format::G16R16;
}

// Side of a mip level: halved once per level, never below 1. Width 100 at level 3 gives 12; width
// 4 at level 5 shifts to 0 and becomes 1.
uint32_t levelSize(uint32_t size, uint32_t level) {
    return std::max(size >> level, 1u);
}

// Creation checks glGetError; errors left by earlier calls must not count.
void clearGlErrors() {
    // glGetError returns one pending flag per call, so it is called until no flag is left.
    while (glGetError() != GL_NO_ERROR) {
    }
}

}  // namespace

GlSurface::~GlSurface() {
    // A surface with no renderbuffer is a level of a texture, whose GL object the texture deletes.
    if (link_->alive && renderbuffer_ != 0)
        glDeleteRenderbuffers(1, &renderbuffer_);
}

// The caller must already have bound the framebuffer named by target.
void GlSurface::attach(GLenum target, GLenum attachment) const {
    if (renderbuffer_ != 0) {
        glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer_);
    } else {
        glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture_,
                               static_cast<GLint>(level_));
    }
}

GlTexture::~GlTexture() {
    if (link_->alive) {
        glDeleteTextures(1, &texture_);
        // Drops the name from the state cache so a new texture given the same name is not taken as
        // already bound.
        link_->state.forgetTexture(texture_);
    }
}

// Returns a pointer into a CPU copy of the level, not into GL memory; writes reach the texture
// only at unlock. An out-of-range level, an unlockable texture or a dead link gives an empty
// LockedRect.
LockedRect GlTexture::lock(uint32_t level) {
    if (level >= desc().levels || !isLockable(desc()) || !link_->alive)
        return {};
    uint32_t pitch = 0, rows = 0;
    levelLayout(desc().format, levelSize(desc().width, level), levelSize(desc().height, level),
                pitch, rows);
    std::vector<uint8_t>& shadow = shadows_[level];
    if (shadow.empty()) {
        // A managed level let go of its copy at the last unlock: the caller
        // sees the texture's contents, as before.
        shadow.resize(size_t{pitch} * rows);
        // resize zero-fills, so a level that was never uploaded or generated is seen as zeros
        // instead of being read back.
        if (uploaded_[level])
            download(level, shadow.data());
    }
    return {shadow.data(), static_cast<int32_t>(pitch)};
}

void GlTexture::unlock(uint32_t level) {
    if (level >= desc().levels || shadows_[level].empty() || !link_->alive)
        return;
    // The whole level is sent again, whatever part of it the caller changed.
    upload(level, shadows_[level].data());
    uploaded_[level] = true;
    // Managed textures are rarely locked again (pictures, masks): their copy
    // would double their memory. Dynamic ones keep it for the next frame.
    if (desc().pool == Pool::Managed)
        std::vector<uint8_t>().swap(shadows_[level]);
}

void GlTexture::download(uint32_t level, void* data) {
    FormatInfo info;
    formatInfo(desc().format, info);
    link_->state.bindTextureToEdit(texture_);
    // Alignment 1 makes GL write rows with no padding; it is put back to 4, the GL default, so
    // later reads are not affected.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    if (isCompressed(desc().format))
        glGetCompressedTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), data);
    else
        glGetTexImage(GL_TEXTURE_2D, static_cast<GLint>(level), info.format, info.type, data);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
}

void GlTexture::upload(uint32_t level, const void* data) {
    const TextureDesc& d = desc();
    FormatInfo info;
    formatInfo(d.format, info);
    const auto w = static_cast<GLsizei>(levelSize(d.width, level));
    const auto h = static_cast<GLsizei>(levelSize(d.height, level));
    link_->state.bindTextureToEdit(texture_);
    if (isCompressed(d.format)) {
        uint32_t pitch = 0, rows = 0;
        levelLayout(d.format, levelSize(d.width, level), levelSize(d.height, level), pitch, rows);
        // For compressed data the byte count is pitch times rows as levelLayout reports them.
        glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h,
                                  info.internal, static_cast<GLsizei>(pitch * rows), data);
    } else {
        glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, info.format,
                        info.type, data);
    }
}

std::shared_ptr<detail::SurfaceObject> GlTexture::surface(uint32_t level) {
    if (level >= desc().levels)
        return nullptr;
    // Levels keep weak references: the same GlSurface comes back while someone holds it, and the
    // texture does not keep its own surfaces alive. Each surface holds the texture through
    // shared_from_this, so the texture must be owned by a shared_ptr, as createTexture does.
    if (auto existing = surfaces_[level].lock())
        return existing;
    SurfaceDesc sd{desc().format, levelSize(desc().width, level), levelSize(desc().height, level),
                   desc().usage};
    auto s = std::make_shared<GlSurface>(link_, sd, shared_from_this(), texture_, level);
    surfaces_[level] = s;
    return s;
}

void GlTexture::generateMipSubLevels() {
    const TextureDesc& d = desc();
    if (d.levels < 2 || isCompressed(d.format) || !link_->alive)
        return;
    link_->state.bindTextureToEdit(texture_);
    // GL fills levels 1 and up from level 0; compressed textures are skipped.
    glGenerateMipmap(GL_TEXTURE_2D);
    // The new levels are the texture's now: a later lock reads them back.
    for (uint32_t level = 1; level < d.levels; ++level) {
        uploaded_[level] = true;
        // The old copies are dropped so the next lock reads the generated pixels back instead of
        // returning stale data.
        std::vector<uint8_t>().swap(shadows_[level]);
    }
}

GlBuffer::~GlBuffer() {
    if (link_->alive) {
        glDeleteBuffers(1, &buffer_);
        // Clears the cached array, element and layout bindings for this name.
        link_->state.forgetBuffer(buffer_);
    }
}

void* GlBuffer::lock(uint32_t offset, uint32_t size, uint32_t flags) {
    // A size of 0 means up to the end: with a 256-byte buffer, offset 64 gives 192 bytes, while
    // offset 256 gives 0 and the lock fails.
    if (size == 0 && offset <= this->size())
        size = this->size() - offset;
    // Writing the test as size > total - offset avoids an overflowing offset + size. Only one
    // range is remembered; a second lock replaces the first.
    if (offset > this->size() || size > this->size() - offset || size == 0)
        return nullptr;
    lockOffset_ = offset;
    lockSize_ = size;
    lockFlags_ = flags;
    return shadow_.data() + offset;
}

void GlBuffer::unlock() {
    // lockSize_ of 0 means no range is waiting to be sent.
    if (lockSize_ == 0 || !link_->alive)
        return;
    // The copy target leaves the vertex array's bindings alone.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
    if (lockFlags_ & lockFlags::Discard) {
        // Discarding the whole buffer sends the CPU copy as the new storage in one call.
        if (lockOffset_ == 0 && lockSize_ == size()) {
            glBufferData(GL_COPY_WRITE_BUFFER, size(), shadow_.data(), usageHint_);
            lockSize_ = 0;
            return;
        }
        // Fresh storage is allocated, and only the locked range is then written into it.
        glBufferData(GL_COPY_WRITE_BUFFER, size(), nullptr, usageHint_);
    }
    glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
    lockSize_ = 0;
}

Texture GlDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels,
                                uint32_t usageFlags, Format format, Pool pool) {
    FormatInfo info;
    // Zero sizes, formats with no mapping, render targets in a format that cannot be rendered to,
    // and render targets outside the Default pool all give an empty Texture.
    if (width == 0 || height == 0 || !formatInfo(format, info))
        return {};
    const bool renderTarget = (usageFlags & usage::RenderTarget) != 0;
    if (renderTarget && !renderable(format))
        return {};
    if (renderTarget && pool != Pool::Default)
        return {};
    const uint32_t full = fullMipCount(width, height);
    // Zero or too many levels means the full chain.
    if (levels == 0 || levels > full)
        levels = full;

    // Errors left by earlier calls must not fail the check after the levels are made.
    clearGlErrors();
    GLuint tex = 0;
    glGenTextures(1, &tex);
    gl().bindTextureToEdit(tex);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
    // MAX_LEVEL stops at the last level made, so a partial chain still counts as complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
    glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle.data());
    std::vector<uint8_t> zeros;
    for (uint32_t l = 0; l < levels; ++l) {
        const auto w = static_cast<GLsizei>(levelSize(width, l));
        const auto h = static_cast<GLsizei>(levelSize(height, l));
        // Compressed levels are given zero-filled blocks of the size levelLayout reports;
        // uncompressed ones are allocated with no data.
        if (isCompressed(format)) {
            uint32_t pitch = 0, rows = 0;
            levelLayout(format, levelSize(width, l), levelSize(height, l), pitch, rows);
            zeros.assign(size_t{pitch} * rows, 0);
            glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), info.internal, w, h, 0,
                                   static_cast<GLsizei>(zeros.size()), zeros.data());
        } else {
            glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), static_cast<GLint>(info.internal), w,
                         h, 0, info.format, info.type, nullptr);
        }
    }
    // GL error flags stay set until read, so one check covers every call since clearGlErrors.
    if (glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &tex);
        // bindTextureToEdit cached this name on unit 0, so the cache must drop it with the
        // texture.
        gl().forgetTexture(tex);
        return {};
    }
    TextureDesc desc{format, width, height, levels, usageFlags, pool};
    auto texture = std::make_shared<GlTexture>(link_, desc, tex);
    // Only Default-pool resources are counted in defaultPool_.
    if (pool == Pool::Default)
        texture->countInDefaultPool(defaultPool_);
    return Texture(std::move(texture));
}

Surface GlDevice::createRenderTarget(uint32_t width, uint32_t height, Format format) {
    FormatInfo info;
    if (!renderable(format) || !formatInfo(format, info))
        return {};
    // A render target is a renderbuffer, not a texture, so it cannot be sampled.
    Surface s = createRenderbuffer(width, height, format, info.internal, usage::RenderTarget);
    if (s)
        s.object()->countInDefaultPool(defaultPool_);
    return s;
}

Surface GlDevice::createDepthStencilSurface(uint32_t width, uint32_t height) {
    // formatInfo has no mapping for D24S8, so the GL format is given directly.
    Surface s =
        createRenderbuffer(width, height, Format::D24S8, GL_DEPTH24_STENCIL8, usage::DepthStencil);
    if (s)
        s.object()->countInDefaultPool(defaultPool_);
    return s;
}

VertexBuffer GlDevice::createVertexBuffer(uint32_t bytes, uint32_t usageFlags, uint32_t format,
                                          Pool pool) {
    // Dynamic buffers get GL_STREAM_DRAW and the rest GL_DYNAMIC_DRAW; both are hints to the
    // driver only.
    const GLenum hint = (usageFlags & usage::Dynamic) != 0 ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW;
    GLuint buffer = createBuffer(bytes, hint);
    if (buffer == 0)
        return {};
    auto object = std::make_shared<GlBuffer>(link_, bytes, format, buffer, hint);
    if (pool == Pool::Default)
        object->countInDefaultPool(defaultPool_);
    return VertexBuffer(std::move(object));
}

IndexBuffer GlDevice::createIndexBuffer(uint32_t bytes, uint32_t usageFlags, Pool pool) {
    const GLenum hint = (usageFlags & usage::Dynamic) != 0 ? GL_STREAM_DRAW : GL_DYNAMIC_DRAW;
    GLuint buffer = createBuffer(bytes, hint);
    if (buffer == 0)
        return {};
    // Index buffers carry format 0.
    auto object = std::make_shared<GlBuffer>(link_, bytes, 0, buffer, hint);
    if (pool == Pool::Default)
        object->countInDefaultPool(defaultPool_);
    return IndexBuffer(std::move(object));
}

Surface GlDevice::createRenderbuffer(uint32_t width, uint32_t height, Format format,
                                     GLenum internal, uint32_t usageFlags) {
    if (width == 0 || height == 0)
        return {};
    clearGlErrors();
    GLuint rb = 0;
    glGenRenderbuffers(1, &rb);
    // The renderbuffer is bound directly; the state cache keeps no renderbuffer binding.
    glBindRenderbuffer(GL_RENDERBUFFER, rb);
    glRenderbufferStorage(GL_RENDERBUFFER, internal, static_cast<GLsizei>(width),
                          static_cast<GLsizei>(height));
    if (glGetError() != GL_NO_ERROR) {
        glDeleteRenderbuffers(1, &rb);
        return {};
    }
    return Surface(
        std::make_shared<GlSurface>(link_, SurfaceDesc{format, width, height, usageFlags}, rb));
}

GLuint GlDevice::createBuffer(uint32_t bytes, GLenum usageHint) {
    // Returns 0 both for zero bytes and on failure; glGenBuffers never hands out 0 as a name.
    if (bytes == 0)
        return 0;
    clearGlErrors();
    GLuint buffer = 0;
    glGenBuffers(1, &buffer);
    // The copy-write target leaves the cached array and element bindings as they are.
    glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
    glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, usageHint);
    if (glGetError() != GL_NO_ERROR) {
        glDeleteBuffers(1, &buffer);
        return 0;
    }
    return buffer;
}

}  // namespace lumivane::gfx
