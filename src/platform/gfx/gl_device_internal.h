#pragma once
// What the OpenGL device's files share: the device class, the resource
// objects it hands out, and the program types used by drawing and effects.

#include <epoxy/gl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfx/ffp.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_state_cache.h"
#include "platform/gfx/state.h"

namespace lumivane::gfx {

// Shared by the device and its objects: objects outliving the device must not
// touch OpenGL any more, and every binding they make goes through the device's state cache.
struct GlLink {
    bool alive = true;
    GlStateCache state;
};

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
    ~GlSurface() override;

    bool isDepth() const { return desc().format == Format::D24S8; }
    // The texture whose level this surface is; null for a renderbuffer.
    const std::shared_ptr<detail::TextureObject>& owner() const { return owner_; }

    void attach(GLenum target, GLenum attachment) const;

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
          shadows_(desc.levels),
          uploaded_(desc.levels) {}
    ~GlTexture() override;

    GLuint name() const { return texture_; }

    LockedRect lock(uint32_t level) override;

    void unlock(uint32_t level) override;

    void upload(uint32_t level, const void* data);

    std::shared_ptr<detail::SurfaceObject> surface(uint32_t level) override;

    void generateMipSubLevels() override;

  private:
    void download(uint32_t level, void* data);

    std::shared_ptr<GlLink> link_;
    GLuint texture_;
    std::vector<std::weak_ptr<GlSurface>> surfaces_;
    // The CPU copy of each level while it is locked; dynamic textures keep it.
    std::vector<std::vector<uint8_t>> shadows_;
    std::vector<bool> uploaded_;
};

// A buffer object with a copy of its bytes that locks hand out; unlock sends
// the locked range. A discarding lock orphans the storage first, so draws
// still in flight keep the old bytes and the new ones never wait for them.
class GlBuffer final : public detail::BufferObject {
  public:
    GlBuffer(std::shared_ptr<GlLink> link, uint32_t size, uint32_t format, GLuint buffer,
             GLenum usageHint)
        : BufferObject(size, format),
          link_(std::move(link)),
          buffer_(buffer),
          usageHint_(usageHint),
          shadow_(size) {}
    ~GlBuffer() override;

    GLuint name() const { return buffer_; }

    void* lock(uint32_t offset, uint32_t size, uint32_t flags) override;

    void unlock() override;

  private:
    std::shared_ptr<GlLink> link_;
    GLuint buffer_;
    GLenum usageHint_;
    std::vector<uint8_t> shadow_;
    uint32_t lockOffset_ = 0;
    uint32_t lockSize_ = 0;
    uint32_t lockFlags_ = 0;
};

// The values a program's uniforms were last given, so that unchanged ones are not sent
// again. Room is made when the program is linked; later calls never allocate.
class UniformShadow {
  public:
    void reserve(GLint location, size_t floats);
    // True, and remembered, when the `count` floats for `location` differ from those last
    // sent (always for a location without room).
    bool changed(GLint location, const float* values, size_t count);

  private:
    std::vector<int32_t> start_;  // by location: where its values begin, -1 without room
    std::vector<uint32_t> size_;
    std::vector<float> values_;
    std::vector<uint8_t> known_;
};

struct GlProgram {
    GLuint id = 0;
    UniformShadow sent;
    GLint worldView = -1, projection = -1, normalMatrix = -1, viewport = -1, pointSize = -1,
          texMatrix = -1;
    GLint lightDir = -1, lightDiffuse = -1, lightSpecular = -1, lightAmbient = -1;
    GLint matDiffuse = -1, matAmbient = -1, matSpecular = -1, matEmissive = -1, matPower = -1,
          globalAmbient = -1;
    GLint tfactor = -1, bumpMat = -1, bumpLum = -1, alphaRef = -1;
};

// Zero on failure, with the compiler's or linker's messages appended to log.
GLuint linkProgram(const std::string& vertex, const std::string& fragment,
                   std::string* log = nullptr);

class GlEffect;

// Data drawn from user memory goes into one buffer front to back; when it is
// full the buffer is orphaned and filled again, so draws in flight keep their
// data and steady frames allocate nothing. Data starts at a multiple of its
// element size, so that vertices are drawn from a first vertex with the same
// attribute pointers each time.
struct StreamBuffer {
    GLuint name = 0;
    uint32_t size = 0;
    uint32_t head = 0;

    // The byte offset the data now starts at, a multiple of `element` bytes.
    uint32_t upload(const void* data, uint32_t bytes, uint32_t element) {
        glBindBuffer(GL_COPY_WRITE_BUFFER, name);
        uint32_t start = (head + element - 1) / element * element;
        if (bytes > size || start + bytes > size || start < head) {
            size = std::max({size, bytes, 1u << 20});
            glBufferData(GL_COPY_WRITE_BUFFER, size, nullptr, GL_STREAM_DRAW);
            start = 0;
        }
        glBufferSubData(GL_COPY_WRITE_BUFFER, start, bytes, data);
        head = start + bytes;
        return start;
    }
};

// One linked program of an effect pass: the pass's own vertex program, or the
// fixed vertex pipeline for one vertex key. ffp holds the fixed pipeline's
// uniform locations (all -1 for a programmable pass except the viewport).
struct GlEffectVariant {
    GlProgram ffp;
    std::vector<std::pair<uint32_t, GLint>> parameters;  // (parameter slot, location)
};

class GlDevice final : public Device {
  public:
    explicit GlDevice(GlContext& context) : context_(context), link_(std::make_shared<GlLink>()) {}

    ~GlDevice() override;

    bool init();

    // Resources ------------------------------------------------------------

    Texture createTexture(uint32_t width, uint32_t height, uint32_t levels, uint32_t usageFlags,
                          Format format, Pool pool) override;

    Surface createRenderTarget(uint32_t width, uint32_t height, Format format) override;

    Surface createDepthStencilSurface(uint32_t width, uint32_t height) override;

    VertexBuffer createVertexBuffer(uint32_t bytes, uint32_t usageFlags, uint32_t format,
                                    Pool pool) override;

    IndexBuffer createIndexBuffer(uint32_t bytes, uint32_t usageFlags, Pool pool) override;

    // Targets --------------------------------------------------------------

    BackBufferDesc backBufferDesc() const override;
    uint32_t maxTextureSize() const override { return maxTextureSize_; }
    Surface backBuffer() const override { return backBuffer_; }
    Surface renderTarget() const override { return renderTarget_; }

    void setRenderTarget(const Surface& target) override;

    Surface depthStencilSurface() const override { return depthSurface_; }
    void setDepthStencilSurface(const Surface& depth) override;

    void stretchRect(const Surface& source, const Rect* sourceRect, const Surface& dest,
                     const Rect* destRect, uint32_t filterType) override;

    // State ----------------------------------------------------------------

    void setRenderState(RenderState s, uint32_t value) override { state_.setRenderState(s, value); }
    uint32_t renderState(RenderState s) const override { return state_.renderState(s); }
    void setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value) override;
    uint32_t textureStageState(uint32_t stage, TextureStageState s) const override;
    void setSamplerState(uint32_t sampler, SamplerState s, uint32_t value) override;
    uint32_t samplerState(uint32_t sampler, SamplerState s) const override;
    void setTexture(uint32_t stage, const Texture& texture) override;
    void setTransform(TransformType type, const Matrix& m) override;
    Matrix transform(TransformType type) const override { return state_.transform(type); }
    void setLight(uint32_t index, const Light& light) override;
    void lightEnable(uint32_t index, bool enable) override;
    void setMaterial(const Material& material) override { state_.material = material; }
    void setViewport(const Viewport& viewport) override { state_.viewport = viewport; }
    Viewport viewport() const override { return state_.viewport; }
    void setScissorRect(const Rect& rect) override { state_.scissor = rect; }
    Rect scissorRect() const override { return state_.scissor; }
    void setFVF(uint32_t format) override { state_.fvf = format; }
    void setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes,
                         uint32_t stride) override;
    void setIndices(const IndexBuffer& buffer) override { state_.indices = buffer; }

    // Drawing --------------------------------------------------------------

    bool beginScene() override { return status_ == DeviceStatus::Ok; }
    void endScene() override {}

    void clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) override;

    void drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) override;

    void drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t /*minIndex*/,
                              uint32_t /*numVertices*/, uint32_t startIndex,
                              uint32_t primitiveCount) override;

    void drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                         uint32_t stride) override;

    void drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                uint32_t primitiveCount, const uint16_t* indices,
                                const void* vertices, uint32_t stride) override;

    void present() override;
    void setPresentAreas(std::span<const PresentArea> areas) override {
        presentAreas_.assign(areas.begin(), areas.end());
        chooseWindowDrawing();
    }

    // Lost/reset -----------------------------------------------------------

    DeviceStatus status() const override { return status_; }

    bool reset(uint32_t width, uint32_t height) override;

    void simulateDeviceLost() override { status_ = DeviceStatus::NotReset; }

    Image readBack(const Surface& surface) override;

    size_t programCount() const { return programs_.size(); }

  private:
    static Rect fullRect(const SurfaceDesc& d);

    Surface createRenderbuffer(uint32_t width, uint32_t height, Format format, GLenum internal,
                               uint32_t usageFlags);

    // usage::Dynamic buffers are hinted as streamed (rewritten every frame).
    GLuint createBuffer(uint32_t bytes, GLenum usageHint);

    bool createBackBuffer(uint32_t width, uint32_t height);

    // stretchRect from a texture that cannot be read as a framebuffer
    // (compressed, or a format other than the target's): a quad sampling
    // rectangle `s` of `level` (a level of `source`) is drawn over `d` of
    // `dest` with the device's own pipeline; every state and target is put
    // back afterwards. Levels below the first are sampled through level 0.
    void drawStretch(const Texture& source, const SurfaceDesc& level, const Rect& s,
                     const Surface& dest, const Rect& d, uint32_t filterType);

    bool bindTargets();

    // A depth and stencil clear of a viewport rectangle (top row first).
    struct DepthClear {
        GLbitfield mask = 0;
        float z = 1;
        GLint stencil = 0;
        Rect area;
    };
    // Clears the bound target's `mask` buffers inside depth.area.
    void clearArea(GLbitfield mask, const DepthClear& depth);

    // Whether frames go straight into the context's framebuffer: when it has
    // depth and stencil, shows the whole back buffer unscaled on surface 0,
    // and clip control can turn its bottom-up rows the right way.
    void chooseWindowDrawing();
    bool isBackBuffer(const Surface& surface) const {
        return surface && surface.object() == backBuffer_.object();
    }
    // A rectangle of the back buffer (top row first) in the context's
    // framebuffer, whose rows run bottom-up.
    Rect windowRect(const Rect& r) const {
        const auto h = static_cast<int32_t>(backBuffer_.desc().height);
        return {r.left, h - r.bottom, r.right, h - r.top};
    }

    GlProgram* program(const FfpKey& key);

  public:
    // Looks up the fixed pipeline's uniforms and points its samplers at their stages.
    static void resolveFfpUniforms(GlProgram& p, GlStateCache& gl);

  private:
    void applyRenderStates();

    void applyUniforms(GlProgram& p);

    void applyTextures(const FfpKey* key);

    void applyLayout(GLuint vbo, uint32_t base, uint32_t stride);

    GlStateCache& gl() { return link_->state; }

    bool prepareDraw(PrimitiveType type, GLuint vbo, uint32_t base, uint32_t stride);

  public:
    // Effects ----------------------------------------------------------------

    Effect createEffect(std::string_view source, std::string* errors) override;
    DeviceState& mutableState() { return state_; }
    void setActiveEffect(GlEffect* effect) { activeEffect_ = effect; }
    const GlEffect* activeEffect() const { return activeEffect_; }
    const std::shared_ptr<GlLink>& link() const { return link_; }

  private:
    GlEffectVariant* effectVariant(GlEffect& effect, bool points);
    void uploadEffectParameters(const GlEffect& effect, GlEffectVariant& variant);

    GlContext& context_;
    std::vector<PresentArea> presentAreas_;  // empty: once at the top left of surface 0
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
    uint32_t maxTextureSize_ = 0;
    bool targetsComplete_ = false;
    bool clipControl_ = false;      // glClipControl is there
    bool drawToWindow_ = false;     // this frame's back buffer is the context's framebuffer
    bool windowBound_ = false;      // the framebuffer bound for drawing is the context's
    // Clears owed to the store of the back buffer's depth surface not bound
    // when they were asked for (see clear()).
    DepthClear autoDepthClear_, windowDepthClear_;
    GLuint vao_ = 0, drawFbo_ = 0, readFbo_ = 0, blitFbo_ = 0;
    StreamBuffer streamVertices_;
    StreamBuffer streamIndices_;
    std::array<GLuint, kMaxTextureStages> samplers_{};
    static_assert(kMaxTextureStages <= GlStateCache::kUnits);
    std::unordered_map<FfpKey, GlProgram, FfpKeyHash> programs_;
    GlEffect* activeEffect_ = nullptr;
};

}  // namespace lumivane::gfx
