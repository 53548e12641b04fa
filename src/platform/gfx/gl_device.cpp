#include "platform/gfx/gl_device.h"

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/ffp.h"
#include "platform/gfx/state.h"
#include "platform/system/diagnostics.h"

namespace lumivane::gfx {

namespace {


// Shared by the device and its objects: objects outliving the device must not
// touch OpenGL any more.
struct GlLink {
    bool alive = true;
};

struct FormatInfo {
    GLenum internal = 0;
    GLenum format = 0;
    GLenum type = 0;
    std::array<GLint, 4> swizzle{GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA};
};

bool formatInfo(Format f, FormatInfo& out) {
    switch (f) {
        case Format::A8R8G8B8:
            out = {GL_RGBA8,
                   GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV,
                   {GL_RED, GL_GREEN, GL_BLUE, GL_ALPHA}};
            return true;
        case Format::X8R8G8B8:
            out = {GL_RGBA8,
                   GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV,
                   {GL_RED, GL_GREEN, GL_BLUE, GL_ONE}};
            return true;
        case Format::A8:
            out = {GL_R8, GL_RED, GL_UNSIGNED_BYTE, {GL_ZERO, GL_ZERO, GL_ZERO, GL_RED}};
            return true;
        case Format::V8U8:
            out = {GL_RG8_SNORM, GL_RG, GL_BYTE, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
            return true;
        case Format::V16U16:
            out = {GL_RG16_SNORM, GL_RG, GL_SHORT, {GL_RED, GL_GREEN, GL_ONE, GL_ONE}};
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

uint32_t levelSize(uint32_t size, uint32_t level) {
    return std::max(size >> level, 1u);
}

// Creation checks glGetError; errors left by earlier calls must not count.
void clearGlErrors() {
    while (glGetError() != GL_NO_ERROR) {
    }
}

const void* byteOffset(uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);
}

class GlSurface final : public detail::SurfaceObject {
  public:
    // A renderbuffer the surface owns.
    GlSurface(std::shared_ptr<GlLink> link, const SurfaceDesc& desc, GLuint renderbuffer)
        : SurfaceObject(desc), link_(std::move(link)), renderbuffer_(renderbuffer) {}
    // A level of a texture, which the surface keeps alive.
    GlSurface(std::shared_ptr<GlLink> link, const SurfaceDesc& desc,
              std::shared_ptr<detail::TextureObject> owner, GLuint texture, uint32_t level)
        : SurfaceObject(desc),
          link_(std::move(link)),
          owner_(std::move(owner)),
          texture_(texture),
          level_(level) {}
    ~GlSurface() override {
        if (link_->alive && renderbuffer_ != 0)
            glDeleteRenderbuffers(1, &renderbuffer_);
    }

    bool isDepth() const { return desc().format == Format::D24S8; }

    void attach(GLenum target, GLenum attachment) const {
        if (renderbuffer_ != 0) {
            glFramebufferRenderbuffer(target, attachment, GL_RENDERBUFFER, renderbuffer_);
        } else {
            glFramebufferTexture2D(target, attachment, GL_TEXTURE_2D, texture_,
                                   static_cast<GLint>(level_));
        }
    }

  private:
    std::shared_ptr<GlLink> link_;
    std::shared_ptr<detail::TextureObject> owner_;
    GLuint renderbuffer_ = 0;
    GLuint texture_ = 0;
    uint32_t level_ = 0;
};

class GlTexture final : public detail::TextureObject,
                        public std::enable_shared_from_this<GlTexture> {
  public:
    GlTexture(std::shared_ptr<GlLink> link, const TextureDesc& desc, GLuint texture)
        : TextureObject(desc),
          link_(std::move(link)),
          texture_(texture),
          surfaces_(desc.levels),
          shadows_(desc.levels) {}
    ~GlTexture() override {
        if (link_->alive)
            glDeleteTextures(1, &texture_);
    }

    GLuint name() const { return texture_; }

    LockedRect lock(uint32_t level) override {
        if (level >= desc().levels || !isLockable(desc()) || !link_->alive)
            return {};
        uint32_t pitch = 0, rows = 0;
        levelLayout(desc().format, levelSize(desc().width, level), levelSize(desc().height, level),
                    pitch, rows);
        std::vector<uint8_t>& shadow = shadows_[level];
        shadow.resize(size_t{pitch} * rows);
        return {shadow.data(), static_cast<int32_t>(pitch)};
    }

    void unlock(uint32_t level) override {
        if (level >= desc().levels || shadows_[level].empty() || !link_->alive)
            return;
        upload(level, shadows_[level].data());
    }

    void upload(uint32_t level, const void* data) {
        const TextureDesc& d = desc();
        FormatInfo info;
        formatInfo(d.format, info);
        const auto w = static_cast<GLsizei>(levelSize(d.width, level));
        const auto h = static_cast<GLsizei>(levelSize(d.height, level));
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, texture_);
        if (isCompressed(d.format)) {
            uint32_t pitch = 0, rows = 0;
            levelLayout(d.format, levelSize(d.width, level), levelSize(d.height, level), pitch,
                        rows);
            glCompressedTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h,
                                      info.internal, static_cast<GLsizei>(pitch * rows), data);
        } else {
            glTexSubImage2D(GL_TEXTURE_2D, static_cast<GLint>(level), 0, 0, w, h, info.format,
                            info.type, data);
        }
    }

    std::shared_ptr<detail::SurfaceObject> surface(uint32_t level) override {
        if (level >= desc().levels)
            return nullptr;
        if (auto existing = surfaces_[level].lock())
            return existing;
        SurfaceDesc sd{desc().format, levelSize(desc().width, level),
                       levelSize(desc().height, level), desc().usage};
        auto s = std::make_shared<GlSurface>(link_, sd, shared_from_this(), texture_, level);
        surfaces_[level] = s;
        return s;
    }

  private:
    std::shared_ptr<GlLink> link_;
    GLuint texture_;
    std::vector<std::weak_ptr<GlSurface>> surfaces_;
    std::vector<std::vector<uint8_t>> shadows_;
};

class GlBuffer final : public detail::BufferObject {
  public:
    GlBuffer(std::shared_ptr<GlLink> link, uint32_t size, uint32_t format, GLuint buffer)
        : BufferObject(size, format), link_(std::move(link)), buffer_(buffer), shadow_(size) {}
    ~GlBuffer() override {
        if (link_->alive)
            glDeleteBuffers(1, &buffer_);
    }

    GLuint name() const { return buffer_; }

    void* lock(uint32_t offset, uint32_t size) override {
        if (size == 0 && offset <= this->size())
            size = this->size() - offset;
        if (offset > this->size() || size > this->size() - offset || size == 0)
            return nullptr;
        lockOffset_ = offset;
        lockSize_ = size;
        return shadow_.data() + offset;
    }

    void unlock() override {
        if (lockSize_ == 0 || !link_->alive)
            return;
        // The copy target leaves the vertex array's bindings alone.
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer_);
        glBufferSubData(GL_COPY_WRITE_BUFFER, lockOffset_, lockSize_, shadow_.data() + lockOffset_);
        lockSize_ = 0;
    }

  private:
    std::shared_ptr<GlLink> link_;
    GLuint buffer_;
    std::vector<uint8_t> shadow_;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
};

struct GlProgram {
    GLuint id = 0;
    GLint worldView = -1, projection = -1, normalMatrix = -1, viewport = -1, pointSize = -1,
          texMatrix = -1;
    GLint lightDir = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1,
          globalAmbient = -1;
    GLint tfactor = -1, bumpMat = -1, bumpLum = -1, alphaRef = -1;
};

GLuint compileShader(GLenum type, const std::string& source, std::string* log) {
    GLuint shader = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char info[2048] = {};
        glGetShaderInfoLog(shader, sizeof info, nullptr, info);
        if (log != nullptr)
            *log += info;
        if (DiagnosticsEnabled())
            Diagnose(std::string("shader failed to compile:\n") + info + "\n" + text);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

// Zero on failure, with the compiler's or linker's messages appended to log.
GLuint linkProgram(const std::string& vertex, const std::string& fragment,
                   std::string* log = nullptr) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment, log);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        glBindFragDataLocation(program, 0, "o_color");
        glLinkProgram(program);
        GLint ok = 0;
        glGetProgramiv(program, GL_LINK_STATUS, &ok);
        if (!ok) {
            char info[2048] = {};
            glGetProgramInfoLog(program, sizeof info, nullptr, info);
            if (log != nullptr)
                *log += info;
            Diagnose(std::string("program failed to link:\n") + info);
            glDeleteProgram(program);
            program = 0;
        }
    }
    if (vs != 0)
        glDeleteShader(vs);
    if (fs != 0)
        glDeleteShader(fs);
    return program;
}

GLenum glBlend(uint32_t b) {
    switch (b) {
        case blend::Zero:
            return GL_ZERO;
        case blend::One:
            return GL_ONE;
        case blend::SrcColor:
            return GL_SRC_COLOR;
        case blend::InvSrcColor:
            return GL_ONE_MINUS_SRC_COLOR;
        case blend::SrcAlpha:
            return GL_SRC_ALPHA;
        case blend::InvSrcAlpha:
            return GL_ONE_MINUS_SRC_ALPHA;
        case blend::DestAlpha:
            return GL_DST_ALPHA;
        case blend::InvDestAlpha:
            return GL_ONE_MINUS_DST_ALPHA;
        case blend::DestColor:
            return GL_DST_COLOR;
        case blend::InvDestColor:
            return GL_ONE_MINUS_DST_COLOR;
        default:
            return GL_ONE;
    }
}

GLenum glBlendEq(uint32_t op) {
    switch (op) {
        case blendOp::Subtract:
            return GL_FUNC_SUBTRACT;
        case blendOp::RevSubtract:
            return GL_FUNC_REVERSE_SUBTRACT;
        case blendOp::Min:
            return GL_MIN;
        case blendOp::Max:
            return GL_MAX;
        default:
            return GL_FUNC_ADD;
    }
}

GLenum glCompare(uint32_t f) {
    switch (f) {
        case cmp::Never:
            return GL_NEVER;
        case cmp::Less:
            return GL_LESS;
        case cmp::Equal:
            return GL_EQUAL;
        case cmp::LessEqual:
            return GL_LEQUAL;
        case cmp::Greater:
            return GL_GREATER;
        case cmp::NotEqual:
            return GL_NOTEQUAL;
        case cmp::GreaterEqual:
            return GL_GEQUAL;
        default:
            return GL_ALWAYS;
    }
}

GLenum glAddress(uint32_t a) {
    switch (a) {
        case address::Mirror:
            return GL_MIRRORED_REPEAT;
        case address::Clamp:
            return GL_CLAMP_TO_EDGE;
        case address::Border:
            return GL_CLAMP_TO_BORDER;
        default:
            return GL_REPEAT;
    }
}

GLenum glMode(PrimitiveType t) {
    switch (t) {
        case PrimitiveType::PointList:
            return GL_POINTS;
        case PrimitiveType::LineList:
            return GL_LINES;
        case PrimitiveType::LineStrip:
            return GL_LINE_STRIP;
        case PrimitiveType::TriangleList:
            return GL_TRIANGLES;
        case PrimitiveType::TriangleStrip:
            return GL_TRIANGLE_STRIP;
        case PrimitiveType::TriangleFan:
            return GL_TRIANGLE_FAN;
    }
    return GL_TRIANGLES;
}

void uniformColor(GLint location, const ColorValue& c) {
    if (location >= 0)
        glUniform4f(location, c.r, c.g, c.b, c.a);
}

void uniformMatrix(GLint location, const Matrix& m) {
    // Our rows read as GLSL columns: the program computes M * v, which is v × M.
    if (location >= 0)
        glUniformMatrix4fv(location, 1, GL_FALSE, &m.m[0][0]);
}

class GlDevice;

// Data drawn from user memory goes into one buffer front to back; when it is
// full the buffer is orphaned and filled again, so draws in flight keep their
// data and steady frames allocate nothing.
struct StreamBuffer {
    GLuint name = 0;
    uint32_t size = 0;
    uint32_t head = 0;

    // The byte offset the data now starts at.
    uint32_t upload(const void* data, uint32_t bytes) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        if (bytes > size || head + bytes > size) {
            size = std::max({size, bytes, 1u << 20});
            glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_DRAW);
            head = 0;
        }
        glBufferSubData(GL_COPY_WRITE_BUFFER, head, bytes, data);
        const uint32_t offset = head;
        head += (bytes + 15) & ~15u;  // keeps attribute offsets aligned
        return offset;
    }
};

// One linked program of an effect pass: the pass's own vertex program, or the
// fixed vertex pipeline for one vertex key. ffp holds the fixed pipeline's
// uniform locations (all -1 for a programmable pass except the viewport).
struct GlEffectVariant {
    GlProgram ffp;
    std::vector<std::pair<uint32_t, GLint>> parameters;  // (parameter slot, location)
};

struct GlEffectParameter {
    std::string name;
    GLenum type = 0;
    uint32_t arraySize = 1;
    std::vector<float> floats;
    int32_t integer = 0;
    Texture texture;
    int32_t unit = -1;  // samplers: the texture stage they read
};

struct GlEffectPass {
    std::optional<GlEffectVariant> programmable;
    std::unordered_map<FfpKey, GlEffectVariant, FfpKeyHash> fixed;
};

struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

class GlEffect final : public detail::EffectObject {
  public:
    GlEffect(GlDevice& device, EffectDesc desc);
    ~GlEffect() override;

    bool load(std::string& error);

    bool setTechnique(std::string_view name) override;
    uint32_t begin() override;
    bool beginPass(uint32_t pass) override;
    void commitChanges() override {}
    void endPass() override;
    void end() override;
    bool hasParameter(std::string_view name) const override {
        return slots_.find(name) != slots_.end();
    }
    void setFloats(std::string_view name, const float* values, uint32_t count) override;
    void setInt(std::string_view name, int32_t value) override;
    void setTexture(std::string_view name, const Texture& texture) override;

    const EffectPassDesc& currentPassDesc() const {
        return desc().techniques[technique_].passes[pass_];
    }
    GlEffectPass& currentPass() { return passes_[technique_][pass_]; }
    const std::vector<GlEffectParameter>& parameters() const { return parameters_; }
    // Links a program and records the parameters it uses; ffpKey null for a programmable pass.
    std::optional<GlEffectVariant> link(const EffectPassDesc& pass, const FfpKey* ffpKey,
                                        std::string& error);

  private:
    GlEffectParameter* find(std::string_view name);

    GlDevice& device_;
    std::shared_ptr<GlLink> link_;
    std::vector<std::vector<GlEffectPass>> passes_;
    std::vector<GlEffectParameter> parameters_;
    std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> slots_;
    uint32_t technique_ = 0;
    uint32_t pass_ = 0;
    bool begun_ = false;
    bool inPass_ = false;
    // States the passes may change, restored by end().
    std::array<uint32_t, kRenderStateCount> savedRenderStates_{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kMaxTextureStages> savedSamplerStates_{};
    std::array<Texture, kMaxTextureStages> savedTextures_;
};

class GlDevice final : public Device {
  public:
    explicit GlDevice(GlContext& context) : context_(context), link_(std::make_shared<GlLink>()) {}

    ~GlDevice() override {
        state_ = DeviceState{};
        renderTarget_.reset();
        depthSurface_.reset();
        backBuffer_.reset();
        autoDepth_.reset();
        for (auto& [key, program] : programs_) {
            if (program.id != 0)
                glDeleteProgram(program.id);
        }
        glDeleteSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
        GLuint framebuffers[] = {drawFbo_, readFbo_, blitFbo_};
        glDeleteFramebuffers(3, framebuffers);
        GLuint buffers[] = {streamVertices_.name, streamIndices_.name};
        glDeleteBuffers(2, buffers);
        glDeleteVertexArrays(1, &vao_);
        link_->alive = false;
    }

    bool init() {
        if (!context_.makeCurrent() || epoxy_gl_version() < 33)
            return false;
        glGenVertexArrays(1, &vao_);
        glBindVertexArray(vao_);
        glGenFramebuffers(1, &drawFbo_);
        glGenFramebuffers(1, &readFbo_);
        glGenFramebuffers(1, &blitFbo_);
        glGenBuffers(1, &streamVertices_.name);
        glGenBuffers(1, &streamIndices_.name);
        glGenSamplers(static_cast<GLsizei>(samplers_.size()), samplers_.data());
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glPixelStorei(GL_PACK_ALIGNMENT, 4);
        glEnable(GL_PROGRAM_POINT_SIZE);
        // Render targets are stored top row first, so texture row 0 is the low
        // window y that OpenGL calls "lower".
        glPointParameteri(GL_POINT_SPRITE_COORD_ORIGIN, GL_LOWER_LEFT);
        glProvokingVertex(GL_FIRST_VERTEX_CONVENTION);
        return createBackBuffer(context_.width(), context_.height());
    }

    // Resources ------------------------------------------------------------

    Texture createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                          Format format, Pool pool) override {
        FormatInfo info;
        if (width == 0 || height == 0 || !formatInfo(format, info))
            return {};
        const bool renderTarget = (usageFlags & usage::RenderTarget) != 0;
        if (renderTarget && format != Format::A8R8G8B8 && format != Format::X8R8G8B8)
            return {};
        if (renderTarget && pool != Pool::Default)
            return {};
        const uint32_t full = fullMipCount(width, height);
        if (levels == 0 || levels > full)
            levels = full;

        clearGlErrors();
        GLuint tex = 0;
        glGenTextures(1, &tex);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_BASE_LEVEL, 0);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, static_cast<GLint>(levels - 1));
        glTexParameteriv(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_RGBA, info.swizzle.data());
        std::vector<uint8_t> zeros;
        for (uint32_t l = 0; l < levels; ++l) {
            const auto w = static_cast<GLsizei>(levelSize(width, l));
            const auto h = static_cast<GLsizei>(levelSize(height, l));
            if (isCompressed(format)) {
                uint32_t pitch = 0, rows = 0;
                levelLayout(format, levelSize(width, l), levelSize(height, l), pitch, rows);
                zeros.assign(size_t{pitch} * rows, 0);
                glCompressedTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l), info.internal, w, h, 0,
                                       static_cast<GLsizei>(zeros.size()), zeros.data());
            } else {
                glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(l),
                             static_cast<GLint>(info.internal), w, h, 0, info.format, info.type,
                             nullptr);
            }
        }
        if (glGetError() != GL_NO_ERROR) {
            glDeleteTextures(1, &tex);
            return {};
        }
        TextureDesc desc{format, width, height, levels, usageFlags, pool};
        auto texture = std::make_shared<GlTexture>(link_, desc, tex);
        if (pool == Pool::Default)
            texture->countInDefaultPool(defaultPool_);
        return Texture(std::move(texture));
    }

    Surface createRenderTarget(uint32_t width, uint32_t height, Format format) override {
        if (format != Format::A8R8G8B8 && format != Format::X8R8G8B8)
            return {};
        Surface s = createRenderbuffer(width, height, format, GL_RGBA8, usage::RenderTarget);
        if (s)
            s.object()->countInDefaultPool(defaultPool_);
        return s;
    }

    Surface createDepthStencilSurface(uint32_t width, uint32_t height) override {
        Surface s = createRenderbuffer(width, height, Format::D24S8, GL_DEPTH24_STENCIL8,
                                       usage::DepthStencil);
        if (s)
            s.object()->countInDefaultPool(defaultPool_);
        return s;
    }

    VertexBuffer createVertexBuffer(uint32_t bytes, uint32_t /*usage*/, uint32_t format,
                                    Pool pool) override {
        GLuint buffer = createBuffer(bytes);
        if (buffer == 0)
            return {};
        auto object = std::make_shared<GlBuffer>(link_, bytes, format, buffer);
        if (pool == Pool::Default)
            object->countInDefaultPool(defaultPool_);
        return VertexBuffer(std::move(object));
    }

    IndexBuffer createIndexBuffer(uint32_t bytes, uint32_t /*usage*/, Pool pool) override {
        GLuint buffer = createBuffer(bytes);
        if (buffer == 0)
            return {};
        auto object = std::make_shared<GlBuffer>(link_, bytes, 0, buffer);
        if (pool == Pool::Default)
            object->countInDefaultPool(defaultPool_);
        return IndexBuffer(std::move(object));
    }

    // Targets --------------------------------------------------------------

    BackBufferDesc backBufferDesc() const override {
        SurfaceDesc d = backBuffer_.desc();
        return {d.width, d.height, Format::X8R8G8B8};
    }
    Surface backBuffer() const override { return backBuffer_; }
    Surface renderTarget() const override { return renderTarget_; }

    void setRenderTarget(const Surface& target) override {
        if (!(target.desc().usage & usage::RenderTarget))
            return;
        renderTarget_ = target;
        targetsDirty_ = true;
        SurfaceDesc d = target.desc();
        state_.viewport = {0, 0, d.width, d.height, 0, 1};
    }

    Surface depthStencilSurface() const override { return depthSurface_; }
    void setDepthStencilSurface(const Surface& depth) override {
        if (depth && !static_cast<const GlSurface*>(depth.object())->isDepth())
            return;
        depthSurface_ = depth;
        targetsDirty_ = true;
    }

    void stretchRect(const Surface& source, const Rect* sourceRect, const Surface& dest,
                     const Rect* destRect, uint32_t filterType) override {
        if (!source || !dest || status_ != DeviceStatus::Ok)
            return;
        auto* src = static_cast<const GlSurface*>(source.object());
        auto* dst = static_cast<const GlSurface*>(dest.object());
        if (src->isDepth() || dst->isDepth())
            return;
        Rect s = sourceRect ? *sourceRect : fullRect(source.desc());
        Rect d = destRect ? *destRect : fullRect(dest.desc());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        src->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, blitFbo_);
        dst->attach(GL_DRAW_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glDisable(GL_SCISSOR_TEST);
        glBlitFramebuffer(s.left, s.top, s.right, s.bottom, d.left, d.top, d.right, d.bottom,
                          GL_COLOR_BUFFER_BIT,
                          filterType == filter::Linear ? GL_LINEAR : GL_NEAREST);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        targetsDirty_ = true;
    }

    // State ----------------------------------------------------------------

    void setRenderState(RenderState s, uint32_t value) override { state_.setRenderState(s, value); }
    uint32_t renderState(RenderState s) const override { return state_.renderState(s); }
    void setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value) override {
        state_.setTextureStageState(stage, s, value);
    }
    uint32_t textureStageState(uint32_t stage, TextureStageState s) const override {
        return state_.textureStageState(stage, s);
    }
    void setSamplerState(uint32_t sampler, SamplerState s, uint32_t value) override {
        state_.setSamplerState(sampler, s, value);
    }
    uint32_t samplerState(uint32_t sampler, SamplerState s) const override {
        return state_.samplerState(sampler, s);
    }
    void setTexture(uint32_t stage, const Texture& texture) override {
        if (stage < kMaxTextureStages)
            state_.textures[stage] = texture;
    }
    void setTransform(TransformType type, const Matrix& m) override {
        state_.setTransform(type, m);
    }
    Matrix transform(TransformType type) const override { return state_.transform(type); }
    void setLight(uint32_t index, const Light& light) override {
        if (index == 0)
            state_.light = light;
    }
    void lightEnable(uint32_t index, bool enable) override {
        if (index == 0)
            state_.lightEnabled = enable;
    }
    void setMaterial(const Material& material) override { state_.material = material; }
    void setViewport(const Viewport& viewport) override { state_.viewport = viewport; }
    Viewport viewport() const override { return state_.viewport; }
    void setFVF(uint32_t format) override { state_.fvf = format; }
    void setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes,
                         uint32_t stride) override {
        state_.stream = buffer;
        state_.streamOffset = offsetBytes;
        state_.streamStride = stride;
    }
    void setIndices(const IndexBuffer& buffer) override { state_.indices = buffer; }

    // Drawing --------------------------------------------------------------

    bool beginScene() override { return status_ == DeviceStatus::Ok; }
    void endScene() override {}

    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override {
        if (status_ != DeviceStatus::Ok || !bindTargets())
            return;
        GLbitfield mask = 0;
        if (flags & clearFlags::Target) {
            ColorValue c = colorFromArgb(argb);
            glClearColor(c.r, c.g, c.b, c.a);
            glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
            mask |= GL_COLOR_BUFFER_BIT;
        }
        if (depthSurface_ && (flags & clearFlags::ZBuffer)) {
            glClearDepth(z);
            glDepthMask(GL_TRUE);
            mask |= GL_DEPTH_BUFFER_BIT;
        }
        if (depthSurface_ && (flags & clearFlags::Stencil)) {
            glClearStencil(static_cast<GLint>(stencil));
            glStencilMask(0xFF);
            mask |= GL_STENCIL_BUFFER_BIT;
        }
        if (mask == 0)
            return;
        const Viewport& v = state_.viewport;
        glEnable(GL_SCISSOR_TEST);
        glScissor(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                  static_cast<GLsizei>(v.height));
        glClear(mask);
        glDisable(GL_SCISSOR_TEST);
    }

    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override {
        auto* vb = static_cast<GlBuffer*>(state_.stream.object());
        const uint32_t count = vertexCount(type, primitiveCount);
        if (vb == nullptr || count == 0)
            return;
        if (!prepareDraw(type, vb->name(), state_.streamOffset, state_.streamStride))
            return;
        glDrawArrays(glMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
    }

    void drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t /*minIndex*/,
                              uint32_t /*numVertices*/, uint32_t startIndex,
                              uint32_t primitiveCount) override {
        auto* vb = static_cast<GlBuffer*>(state_.stream.object());
        auto* ib = static_cast<GlBuffer*>(state_.indices.object());
        const uint32_t count = vertexCount(type, primitiveCount);
        if (vb == nullptr || ib == nullptr || count == 0)
            return;
        if (!prepareDraw(type, vb->name(), state_.streamOffset, state_.streamStride))
            return;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
        glDrawElementsBaseVertex(glMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                                 byteOffset(uintptr_t{startIndex} * 2), baseVertex);
    }

    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override {
        const uint32_t count = vertexCount(type, primitiveCount);
        if (vertices == nullptr || count == 0 || stride == 0 || status_ != DeviceStatus::Ok)
            return;
        const uint32_t offset = streamVertices_.upload(vertices, count * stride);
        if (!prepareDraw(type, streamVertices_.name, offset, stride))
            return;
        glDrawArrays(glMode(type), 0, static_cast<GLsizei>(count));
    }

    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const uint16_t* indices,
                                const void* vertices, uint32_t stride) override {
        const uint32_t count = vertexCount(type, primitiveCount);
        if (vertices == nullptr || indices == nullptr || count == 0 || stride == 0 ||
            status_ != DeviceStatus::Ok)
            return;
        const uint32_t offset = streamVertices_.upload(vertices, (minIndex + numVertices) * stride);
        const uint32_t indexOffset = streamIndices_.upload(indices, count * 2);
        if (!prepareDraw(type, streamVertices_.name, offset, stride))
            return;
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, streamIndices_.name);
        glDrawElements(glMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                       byteOffset(indexOffset));
    }

    void present() override {
        if (status_ != DeviceStatus::Ok)
            return;
        auto* bb = static_cast<const GlSurface*>(backBuffer_.object());
        const SurfaceDesc d = backBuffer_.desc();
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        bb->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, context_.framebuffer());
        glDisable(GL_SCISSOR_TEST);
        glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
        // Our back buffer is top row first; the window's framebuffer is bottom-up.
        const auto w = static_cast<GLint>(d.width), h = static_cast<GLint>(d.height);
        glBlitFramebuffer(0, 0, w, h, 0, h, w, 0, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        targetsDirty_ = true;
        context_.swapBuffers();
    }

    // Lost/reset -----------------------------------------------------------

    DeviceStatus status() const override { return status_; }

    bool reset(uint32_t width, uint32_t height) override {
        if (width == 0)
            width = backBuffer_.desc().width;
        if (height == 0)
            height = backBuffer_.desc().height;
        // Every state returns to its default, as after creation; that also
        // lets go of the resources the device itself held.
        state_ = DeviceState{};
        renderTarget_ = backBuffer_;
        depthSurface_ = autoDepth_;
        targetsDirty_ = true;
        state_.viewport = {0, 0, backBuffer_.desc().width, backBuffer_.desc().height, 0, 1};
        // Direct3D refuses a reset while default-pool resources or back-buffer
        // handles are held; doing the same catches callers that would keep
        // them across a real device loss. The device and its current target
        // hold the back buffer and depth surface twice each.
        const int64_t held = defaultPool_->live;
        const bool backBufferHeld =
            backBuffer_.shared().use_count() > 2 || autoDepth_.shared().use_count() > 2;
        if (held > 0 || backBufferHeld) {
            Diagnose("device reset refused: " + std::to_string(held) + " default-pool resources" +
                     (backBufferHeld ? " and the back buffer" : "") + " still held");
            status_ = DeviceStatus::NotReset;
            return false;
        }
        if (!context_.resize(width, height) || !createBackBuffer(width, height)) {
            status_ = DeviceStatus::NotReset;
            return false;
        }
        status_ = DeviceStatus::Ok;
        return true;
    }

    void simulateDeviceLost() override { status_ = DeviceStatus::NotReset; }

    Image readBack(const Surface& surface) override {
        Image image;
        if (!surface)
            return image;
        auto* s = static_cast<const GlSurface*>(surface.object());
        if (s->isDepth())
            return image;
        const SurfaceDesc d = surface.desc();
        image.width = d.width;
        image.height = d.height;
        image.pixels.resize(size_t{d.width} * d.height);
        glBindFramebuffer(GL_READ_FRAMEBUFFER, readFbo_);
        s->attach(GL_READ_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
        glReadPixels(0, 0, static_cast<GLsizei>(d.width), static_cast<GLsizei>(d.height), GL_BGRA,
                     GL_UNSIGNED_INT_8_8_8_8_REV, image.pixels.data());
        glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
        return image;
    }

    size_t programCount() const { return programs_.size(); }

  private:
    static Rect fullRect(const SurfaceDesc& d) {
        return {0, 0, static_cast<int32_t>(d.width), static_cast<int32_t>(d.height)};
    }

    Surface createRenderbuffer(uint32_t width, uint32_t height, Format format, GLenum internal,
                               uint32_t usageFlags) {
        if (width == 0 || height == 0)
            return {};
        clearGlErrors();
        GLuint rb = 0;
        glGenRenderbuffers(1, &rb);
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

    GLuint createBuffer(uint32_t bytes) {
        if (bytes == 0)
            return 0;
        clearGlErrors();
        GLuint buffer = 0;
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_COPY_WRITE_BUFFER, buffer);
        glBufferData(GL_COPY_WRITE_BUFFER, bytes, nullptr, GL_DYNAMIC_DRAW);
        if (glGetError() != GL_NO_ERROR) {
            glDeleteBuffers(1, &buffer);
            return 0;
        }
        return buffer;
    }

    bool createBackBuffer(uint32_t width, uint32_t height) {
        Surface color =
            createRenderbuffer(width, height, Format::X8R8G8B8, GL_RGBA8, usage::RenderTarget);
        Surface depth = createRenderbuffer(width, height, Format::D24S8, GL_DEPTH24_STENCIL8,
                                           usage::DepthStencil);
        if (!color || !depth)
            return false;
        backBuffer_ = color;
        autoDepth_ = depth;
        renderTarget_ = color;
        depthSurface_ = depth;
        targetsDirty_ = true;
        state_.viewport = {0, 0, width, height, 0, 1};
        return true;
    }

    bool bindTargets() {
        if (!renderTarget_)
            return false;
        glBindFramebuffer(GL_FRAMEBUFFER, drawFbo_);
        if (targetsDirty_) {
            static_cast<const GlSurface*>(renderTarget_.object())
                ->attach(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0);
            if (depthSurface_) {
                static_cast<const GlSurface*>(depthSurface_.object())
                    ->attach(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT);
            } else {
                glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT,
                                          GL_RENDERBUFFER, 0);
            }
            targetsComplete_ = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
            targetsDirty_ = false;
        }
        return targetsComplete_;
    }

    const GlProgram* program(const FfpKey& key) {
        auto found = programs_.find(key);
        if (found != programs_.end())
            return found->second.id != 0 ? &found->second : nullptr;
        FfpSource source = generateFfpSource(key);
        GlProgram p;
        p.id = linkProgram(source.vertex, source.fragment);
        resolveFfpUniforms(p);
        auto [it, inserted] = programs_.emplace(key, p);
        return it->second.id != 0 ? &it->second : nullptr;
    }

  public:
    // Looks up the fixed pipeline's uniforms and points its samplers at their stages.
    static void resolveFfpUniforms(GlProgram& p) {
        if (p.id != 0) {
            auto loc = [&p](const char* name) { return glGetUniformLocation(p.id, name); };
            p.worldView = loc("u_worldView");
            p.projection = loc("u_projection");
            p.normalMatrix = loc("u_normalMatrix");
            p.viewport = loc("u_viewport");
            p.pointSize = loc("u_pointSize");
            p.texMatrix = loc("u_texMatrix");
            p.lightDir = loc("u_lightDir");
            p.lightDiffuse = loc("u_lightDiffuse");
            p.lightSpecular = loc("u_lightSpecular");
            p.lightAmbient = loc("u_lightAmbient");
            p.matDiffuse = loc("u_matDiffuse");
            p.matAmbient = loc("u_matAmbient");
            p.matSpecular = loc("u_matSpecular");
            p.matEmissive = loc("u_matEmissive");
            p.matPower = loc("u_matPower");
            p.globalAmbient = loc("u_globalAmbient");
            p.tfactor = loc("u_tfactor");
            p.bumpMat = loc("u_bumpMat");
            p.bumpLum = loc("u_bumpLum");
            p.alphaRef = loc("u_alphaRef");
            glUseProgram(p.id);
            for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
                GLint sampler = loc(("u_sampler" + std::to_string(i)).c_str());
                if (sampler >= 0)
                    glUniform1i(sampler, static_cast<GLint>(i));
            }
        }
    }

  private:
    void applyRenderStates() {
        const DeviceState& s = state_;
        if (s.rs(RenderState::AlphaBlendEnable)) {
            glEnable(GL_BLEND);
            glBlendFunc(glBlend(s.rs(RenderState::SrcBlend)),
                        glBlend(s.rs(RenderState::DestBlend)));
            glBlendEquation(glBlendEq(s.rs(RenderState::BlendOp)));
        } else {
            glDisable(GL_BLEND);
        }
        if (depthSurface_ && s.rs(RenderState::ZEnable)) {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(glCompare(s.rs(RenderState::ZFunc)));
            glDepthMask(s.rs(RenderState::ZWriteEnable) ? GL_TRUE : GL_FALSE);
        } else {
            glDisable(GL_DEPTH_TEST);
        }
        // Clip-space y is flipped for our top-down targets, which mirrors the
        // winding: a triangle clockwise on screen is counter-clockwise to OpenGL.
        switch (s.rs(RenderState::CullMode)) {
            case cull::CW:
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(GL_FRONT);
                break;
            case cull::CCW:
                glEnable(GL_CULL_FACE);
                glFrontFace(GL_CCW);
                glCullFace(GL_BACK);
                break;
            default:
                glDisable(GL_CULL_FACE);
                break;
        }
        const uint32_t mask = s.rs(RenderState::ColorWriteEnable);
        glColorMask((mask & colorWrite::Red) != 0, (mask & colorWrite::Green) != 0,
                    (mask & colorWrite::Blue) != 0, (mask & colorWrite::Alpha) != 0);
        if (s.rs(RenderState::DitherEnable)) {
            glEnable(GL_DITHER);
        } else {
            glDisable(GL_DITHER);
        }
        glPolygonMode(GL_FRONT_AND_BACK, s.rs(RenderState::FillMode) == 2 ? GL_LINE : GL_FILL);
        const Viewport& v = s.viewport;
        glViewport(static_cast<GLint>(v.x), static_cast<GLint>(v.y), static_cast<GLsizei>(v.width),
                   static_cast<GLsizei>(v.height));
        glDepthRange(v.minZ, v.maxZ);
    }

    void applyUniforms(const GlProgram& p) {
        const DeviceState& s = state_;
        const Matrix worldView = s.world * s.view;
        uniformMatrix(p.worldView, worldView);
        uniformMatrix(p.projection, s.projection);
        if (p.normalMatrix >= 0) {
            std::optional<Matrix> inv = inverse(worldView);
            uniformMatrix(p.normalMatrix, inv ? transpose(*inv) : worldView);
        }
        const Viewport& v = s.viewport;
        if (p.viewport >= 0) {
            glUniform4f(p.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                        1.0f / static_cast<float>(std::max(v.width, 1u)),
                        1.0f / static_cast<float>(std::max(v.height, 1u)));
        }
        if (p.pointSize >= 0)
            glUniform1f(p.pointSize, bitsFloat(s.rs(RenderState::PointSize)));
        if (p.texMatrix >= 0) {
            glUniformMatrix4fv(p.texMatrix, kTextureTransformCount, GL_FALSE,
                               &s.textureTransforms[0].m[0][0]);
        }
        if (p.lightDir >= 0) {
            Vector3 l = normalize(-transformNormal(s.light.direction, s.view));
            glUniform3f(p.lightDir, l.x, l.y, l.z);
        }
        uniformColor(p.lightDiffuse, s.light.diffuse);
        uniformColor(p.lightSpecular, s.light.specular);
        uniformColor(p.lightAmbient, s.light.ambient);
        uniformColor(p.matDiffuse, s.material.diffuse);
        uniformColor(p.matAmbient, s.material.ambient);
        uniformColor(p.matSpecular, s.material.specular);
        uniformColor(p.matEmissive, s.material.emissive);
        if (p.matPower >= 0)
            glUniform1f(p.matPower, s.material.power);
        uniformColor(p.globalAmbient, colorFromArgb(s.rs(RenderState::Ambient)));
        uniformColor(p.tfactor, colorFromArgb(s.rs(RenderState::TextureFactor)));
        if (p.bumpMat >= 0 || p.bumpLum >= 0) {
            std::array<float, 4 * kMaxTextureStages> mats{};
            std::array<float, 2 * kMaxTextureStages> lums{};
            for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
                auto f = [&](TextureStageState t) { return bitsFloat(s.tss(i, t)); };
                mats[4 * i + 0] = f(TextureStageState::BumpEnvMat00);
                mats[4 * i + 1] = f(TextureStageState::BumpEnvMat01);
                mats[4 * i + 2] = f(TextureStageState::BumpEnvMat10);
                mats[4 * i + 3] = f(TextureStageState::BumpEnvMat11);
                lums[2 * i + 0] = f(TextureStageState::BumpEnvLScale);
                lums[2 * i + 1] = f(TextureStageState::BumpEnvLOffset);
            }
            if (p.bumpMat >= 0)
                glUniform4fv(p.bumpMat, kMaxTextureStages, mats.data());
            if (p.bumpLum >= 0)
                glUniform2fv(p.bumpLum, kMaxTextureStages, lums.data());
        }
        if (p.alphaRef >= 0)
            glUniform1f(p.alphaRef, static_cast<float>(s.rs(RenderState::AlphaRef) & 0xFF));
    }

    void applyTextures(const FfpKey* key) {
        for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
            const auto* tex = static_cast<const GlTexture*>(state_.textures[i].object());
            if ((key != nullptr && key->stages[i].colorOp == 0) || tex == nullptr)
                continue;
            glActiveTexture(GL_TEXTURE0 + i);
            glBindTexture(GL_TEXTURE_2D, tex->name());
            const GLuint sampler = samplers_[i];
            glSamplerParameteri(
                sampler, GL_TEXTURE_WRAP_S,
                static_cast<GLint>(glAddress(state_.ss(i, SamplerState::AddressU))));
            glSamplerParameteri(
                sampler, GL_TEXTURE_WRAP_T,
                static_cast<GLint>(glAddress(state_.ss(i, SamplerState::AddressV))));
            const bool magLinear = state_.ss(i, SamplerState::MagFilter) >= filter::Linear;
            const bool minLinear = state_.ss(i, SamplerState::MinFilter) >= filter::Linear;
            const uint32_t mip = state_.ss(i, SamplerState::MipFilter);
            GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
            if (mip == filter::Point)
                minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
            if (mip >= filter::Linear)
                minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
            glSamplerParameteri(sampler, GL_TEXTURE_MAG_FILTER, magLinear ? GL_LINEAR : GL_NEAREST);
            glSamplerParameteri(sampler, GL_TEXTURE_MIN_FILTER, static_cast<GLint>(minFilter));
            glBindSampler(i, sampler);
        }
    }

    void applyLayout(GLuint vbo, uint32_t base, uint32_t stride) {
        const uint32_t format = state_.fvf;
        glBindBuffer(GL_ARRAY_BUFFER, vbo);
        uint32_t offset = base;
        auto attrib = [&](GLuint loc, GLint size, GLenum type, GLboolean normalized,
                          uint32_t bytes) {
            glEnableVertexAttribArray(loc);
            glVertexAttribPointer(loc, size, type, normalized, static_cast<GLsizei>(stride),
                                  byteOffset(offset));
            offset += bytes;
        };
        for (GLuint loc = 0; loc < 4 + 2; ++loc)
            glDisableVertexAttribArray(loc);
        if ((format & fvf::PositionMask) == fvf::XYZRHW) {
            attrib(ffpAttrib::Position, 4, GL_FLOAT, GL_FALSE, 16);
        } else {
            attrib(ffpAttrib::Position, 3, GL_FLOAT, GL_FALSE, 12);
        }
        if (format & fvf::Normal)
            attrib(ffpAttrib::Normal, 3, GL_FLOAT, GL_FALSE, 12);
        if (format & fvf::PointSize)
            offset += 4;
        // Vertex colours are 0xAARRGGBB words: B, G, R, A bytes in memory.
        if (format & fvf::Diffuse)
            attrib(ffpAttrib::Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
        if (format & fvf::Specular)
            attrib(ffpAttrib::Specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
        const uint32_t sets = std::min((format & fvf::TexCountMask) >> fvf::TexCountShift, 2u);
        for (uint32_t i = 0; i < sets; ++i)
            attrib(ffpAttrib::Tex0 + i, 2, GL_FLOAT, GL_FALSE, 8);
    }

    bool prepareDraw(PrimitiveType type, GLuint vbo, uint32_t base, uint32_t stride) {
        if (status_ != DeviceStatus::Ok || stride == 0 || (state_.fvf & fvf::PositionMask) == 0)
            return false;
        if (!bindTargets())
            return false;
        const bool points = type == PrimitiveType::PointList;
        if (activeEffect_ != nullptr) {
            const GlEffectVariant* v = effectVariant(*activeEffect_, points);
            if (v == nullptr)
                return false;
            glUseProgram(v->ffp.id);
            applyRenderStates();
            applyUniforms(v->ffp);
            uploadEffectParameters(*activeEffect_, *v);
            applyTextures(nullptr);
        } else {
            const FfpKey key = makeFfpKey(state_, state_.fvf, points);
            const GlProgram* p = program(key);
            if (p == nullptr)
                return false;
            glUseProgram(p->id);
            applyRenderStates();
            applyUniforms(*p);
            applyTextures(&key);
        }
        applyLayout(vbo, base, stride);
        return true;
    }

  public:
    // Effects ----------------------------------------------------------------

    Effect createEffect(std::string_view source, std::string* errors) override;
    DeviceState& mutableState() { return state_; }
    void setActiveEffect(GlEffect* effect) { activeEffect_ = effect; }
    const GlEffect* activeEffect() const { return activeEffect_; }
    const std::shared_ptr<GlLink>& link() const { return link_; }

  private:
    const GlEffectVariant* effectVariant(GlEffect& effect, bool points);
    void uploadEffectParameters(const GlEffect& effect, const GlEffectVariant& variant);

    GlContext& context_;
    std::shared_ptr<GlLink> link_;
    std::shared_ptr<detail::DefaultPoolCount> defaultPool_ =
        std::make_shared<detail::DefaultPoolCount>();
    DeviceState state_;
    DeviceStatus status_ = DeviceStatus::Ok;
    Surface backBuffer_;
    Surface autoDepth_;
    Surface renderTarget_;
    Surface depthSurface_;
    bool targetsDirty_ = true;
    bool targetsComplete_ = false;
    GLuint vao_ = 0, drawFbo_ = 0, readFbo_ = 0, blitFbo_ = 0;
    StreamBuffer streamVertices_;
    StreamBuffer streamIndices_;
    std::array<GLuint, kMaxTextureStages> samplers_{};
    std::unordered_map<FfpKey, GlProgram, FfpKeyHash> programs_;
    GlEffect* activeEffect_ = nullptr;
};

// Effects ----------------------------------------------------------------------

// The pass's vertex program writes Direct3D clip space; this wrapper adds the
// same conversion the fixed pipeline does.
std::string wrapVertexProgram(const std::string& source) {
    std::string out = source;
    const size_t main = out.find("void main");
    if (main == std::string::npos)
        return out;
    out.replace(main, 9, "void lumivane_user_main");
    out += R"(
uniform vec4 u_viewport;
void main() {
    lumivane_user_main();
    gl_Position.x += gl_Position.w * u_viewport.z;
    gl_Position.y -= gl_Position.w * u_viewport.w;
    gl_Position.y = -gl_Position.y;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";
    return out;
}

bool isSamplerType(GLenum type) {
    return type == GL_SAMPLER_2D;
}

uint32_t floatCount(GLenum type) {
    switch (type) {
        case GL_FLOAT:
            return 1;
        case GL_FLOAT_VEC2:
            return 2;
        case GL_FLOAT_VEC3:
            return 3;
        case GL_FLOAT_VEC4:
            return 4;
        case GL_FLOAT_MAT4:
            return 16;
        default:
            return 0;
    }
}

GlEffect::GlEffect(GlDevice& device, EffectDesc desc)
    : EffectObject(std::move(desc)), device_(device), link_(device.link()) {}

GlEffect::~GlEffect() {
    if (!link_->alive)
        return;
    if (device_.activeEffect() == this)
        device_.setActiveEffect(nullptr);
    for (auto& technique : passes_) {
        for (GlEffectPass& pass : technique) {
            if (pass.programmable)
                glDeleteProgram(pass.programmable->ffp.id);
            for (auto& [key, variant] : pass.fixed)
                glDeleteProgram(variant.ffp.id);
        }
    }
}

std::optional<GlEffectVariant> GlEffect::link(const EffectPassDesc& pass, const FfpKey* ffpKey,
                                              std::string& error) {
    GlEffectVariant v;
    const std::string vertex = ffpKey != nullptr ? generateFfpSource(*ffpKey).vertex
                                                 : wrapVertexProgram(pass.vertexProgram);
    std::string log;
    v.ffp.id = linkProgram(vertex, pass.fragmentProgram, &log);
    if (v.ffp.id == 0) {
        error = "pass " + pass.name + " failed to compile or link: " + log;
        return std::nullopt;
    }
    if (ffpKey != nullptr) {
        GlDevice::resolveFfpUniforms(v.ffp);
    } else {
        v.ffp.viewport = glGetUniformLocation(v.ffp.id, "u_viewport");
    }
    glUseProgram(v.ffp.id);
    GLint count = 0;
    glGetProgramiv(v.ffp.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(v.ffp.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        std::string_view n = name;
        if (n.size() > 3 && n.substr(n.size() - 3) == "[0]")
            n.remove_suffix(3);
        // Names starting with u_ belong to the device (the fixed pipeline, the viewport).
        if (n.substr(0, 2) == "u_")
            continue;
        if (!isSamplerType(type) && floatCount(type) == 0 && type != GL_INT && type != GL_BOOL)
            continue;
        auto found = slots_.find(n);
        uint32_t slot = 0;
        if (found == slots_.end()) {
            GlEffectParameter p;
            p.name = std::string(n);
            p.type = type;
            p.arraySize = static_cast<uint32_t>(std::max(size, 1));
            p.floats.assign(size_t{floatCount(type)} * p.arraySize, 0.0f);
            if (isSamplerType(type)) {
                uint32_t units = 0;
                for (const GlEffectParameter& q : parameters_)
                    units += q.unit >= 0 ? 1 : 0;
                if (units >= kMaxTextureStages)
                    continue;
                p.unit = static_cast<int32_t>(units);
            }
            slot = static_cast<uint32_t>(parameters_.size());
            parameters_.push_back(std::move(p));
            slots_.emplace(parameters_.back().name, slot);
        } else {
            slot = found->second;
        }
        const GLint location = glGetUniformLocation(v.ffp.id, std::string(n).c_str());
        if (isSamplerType(type)) {
            glUniform1i(location, parameters_[slot].unit);
        } else {
            v.parameters.emplace_back(slot, location);
        }
    }
    return v;
}

bool GlEffect::load(std::string& error) {
    // A representative layout checks fixed-pipeline passes now; other layouts link on first use.
    DeviceState defaults;
    const FfpKey probe =
        makeEffectVertexKey(defaults, fvf::XYZRHW | fvf::Diffuse | fvf::Tex2, false);
    passes_.resize(desc().techniques.size());
    for (size_t t = 0; t < desc().techniques.size(); ++t) {
        for (const EffectPassDesc& pass : desc().techniques[t].passes) {
            GlEffectPass compiled;
            if (!pass.vertexProgram.empty()) {
                compiled.programmable = link(pass, nullptr, error);
                if (!compiled.programmable)
                    return false;
            } else {
                auto variant = link(pass, &probe, error);
                if (!variant)
                    return false;
                compiled.fixed.emplace(probe, std::move(*variant));
            }
            passes_[t].push_back(std::move(compiled));
        }
    }
    return true;
}

bool GlEffect::setTechnique(std::string_view name) {
    for (size_t t = 0; t < desc().techniques.size(); ++t) {
        if (desc().techniques[t].name == name) {
            technique_ = static_cast<uint32_t>(t);
            return true;
        }
    }
    return false;
}

uint32_t GlEffect::begin() {
    if (!link_->alive)
        return 0;
    const DeviceState& s = device_.mutableState();
    savedRenderStates_ = s.renderStates;
    savedSamplerStates_ = s.samplerStates;
    savedTextures_ = s.textures;
    begun_ = true;
    return static_cast<uint32_t>(desc().techniques[technique_].passes.size());
}

bool GlEffect::beginPass(uint32_t pass) {
    if (!begun_ || !link_->alive || pass >= desc().techniques[technique_].passes.size())
        return false;
    pass_ = pass;
    inPass_ = true;
    DeviceState& s = device_.mutableState();
    const EffectPassDesc& p = currentPassDesc();
    for (const EffectRenderState& r : p.renderStates)
        s.setRenderState(r.state, r.value);
    for (const EffectSamplerState& st : p.samplerStates) {
        const GlEffectParameter* sampler = find(st.sampler);
        if (sampler != nullptr && sampler->unit >= 0) {
            s.setSamplerState(static_cast<uint32_t>(sampler->unit), st.state, st.value);
        }
    }
    for (const GlEffectParameter& param : parameters_) {
        if (param.unit >= 0)
            s.textures[static_cast<uint32_t>(param.unit)] = param.texture;
    }
    device_.setActiveEffect(this);
    return true;
}

void GlEffect::endPass() {
    inPass_ = false;
    if (link_->alive && device_.activeEffect() == this)
        device_.setActiveEffect(nullptr);
}

void GlEffect::end() {
    if (!begun_ || !link_->alive)
        return;
    endPass();
    DeviceState& s = device_.mutableState();
    s.renderStates = savedRenderStates_;
    s.samplerStates = savedSamplerStates_;
    s.textures = savedTextures_;
    savedTextures_ = {};
    begun_ = false;
}

GlEffectParameter* GlEffect::find(std::string_view name) {
    auto found = slots_.find(name);
    return found == slots_.end() ? nullptr : &parameters_[found->second];
}

void GlEffect::setFloats(std::string_view name, const float* values, uint32_t count) {
    GlEffectParameter* p = find(name);
    if (p == nullptr || values == nullptr)
        return;
    std::copy_n(values, std::min<size_t>(count, p->floats.size()), p->floats.begin());
    if (!p->floats.empty())
        return;
    if (count > 0)
        p->integer = static_cast<int32_t>(values[0]);
}

void GlEffect::setInt(std::string_view name, int32_t value) {
    GlEffectParameter* p = find(name);
    if (p == nullptr)
        return;
    p->integer = value;
    if (!p->floats.empty())
        p->floats[0] = static_cast<float>(value);
}

void GlEffect::setTexture(std::string_view name, const Texture& texture) {
    GlEffectParameter* p = find(name);
    if (p == nullptr || p->unit < 0)
        return;
    p->texture = texture;
    // Inside a pass the texture takes effect at once, as after a commit.
    if (inPass_ && link_->alive)
        device_.mutableState().textures[static_cast<uint32_t>(p->unit)] = texture;
}

const GlEffectVariant* GlDevice::effectVariant(GlEffect& effect, bool points) {
    GlEffectPass& pass = effect.currentPass();
    if (pass.programmable)
        return &*pass.programmable;
    const FfpKey key = makeEffectVertexKey(state_, state_.fvf, points);
    auto found = pass.fixed.find(key);
    if (found != pass.fixed.end())
        return &found->second;
    std::string error;
    auto variant = effect.link(effect.currentPassDesc(), &key, error);
    if (!variant)
        return nullptr;
    return &pass.fixed.emplace(key, std::move(*variant)).first->second;
}

void GlDevice::uploadEffectParameters(const GlEffect& effect, const GlEffectVariant& variant) {
    if (variant.ffp.viewport >= 0) {
        const Viewport& v = state_.viewport;
        glUniform4f(variant.ffp.viewport, static_cast<float>(v.x), static_cast<float>(v.y),
                    1.0f / static_cast<float>(std::max(v.width, 1u)),
                    1.0f / static_cast<float>(std::max(v.height, 1u)));
    }
    const auto& params = effect.parameters();
    for (const auto& [slot, location] : variant.parameters) {
        const GlEffectParameter& p = params[slot];
        const auto n = static_cast<GLsizei>(p.arraySize);
        switch (p.type) {
            case GL_FLOAT:
                glUniform1fv(location, n, p.floats.data());
                break;
            case GL_FLOAT_VEC2:
                glUniform2fv(location, n, p.floats.data());
                break;
            case GL_FLOAT_VEC3:
                glUniform3fv(location, n, p.floats.data());
                break;
            case GL_FLOAT_VEC4:
                glUniform4fv(location, n, p.floats.data());
                break;
            case GL_FLOAT_MAT4:
                glUniformMatrix4fv(location, n, GL_FALSE, p.floats.data());
                break;
            default:
                glUniform1i(location, p.integer);
                break;
        }
    }
}

Effect GlDevice::createEffect(std::string_view source, std::string* errors) {
    EffectDesc desc;
    std::string error;
    if (!parseEffect(source, desc, error)) {
        if (errors != nullptr)
            *errors = error;
        return {};
    }
    auto effect = std::make_shared<GlEffect>(*this, std::move(desc));
    if (!effect->load(error)) {
        if (errors != nullptr)
            *errors = error;
        return {};
    }
    return Effect(std::move(effect));
}

}  // namespace

std::unique_ptr<Device> createGlDevice(GlContext& context) {
    auto device = std::make_unique<GlDevice>(context);
    if (!device->init())
        return nullptr;
    return device;
}

size_t glProgramCacheSize(const Device& device) {
    auto* gl = dynamic_cast<const GlDevice*>(&device);
    return gl != nullptr ? gl->programCount() : 0;
}

}  // namespace lumivane::gfx
