/*
 * Implements the recording device. Resources are plain memory-backed objects, the state setters
 * write into a DeviceState table, and every public device call appends one formatted line to a
 * call list. NullEffect holds the same shared list, so effect calls appear in order among the
 * device calls. Resources in the default pool raise a shared counter. reset refuses while any of
 * them live, or while the back buffer or auto depth surface is held elsewhere, and leaves the
 * status NotReset. A draw counts only when the status is Ok, the FVF has position bits, the
 * primitive count is nonzero and the sources it needs are set.
 */
#include "platform/gfx/null_device.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

namespace lumivane::gfx {

namespace {

// owner_ keeps the parent texture alive for as long as its level surface lives. It is null for
// standalone render targets and depth surfaces.
class NullSurface final : public detail::SurfaceObject {
  public:
    NullSurface(const SurfaceDesc& desc, std::shared_ptr<detail::TextureObject> owner)
        : SurfaceObject(desc), owner_(std::move(owner)) {}

  private:
    std::shared_ptr<detail::TextureObject> owner_;
};

// surface() needs shared_from_this, so a NullTexture must be owned by a shared_ptr before
// surface() is called, as createTexture's make_shared ensures.
class NullTexture final : public detail::TextureObject,
                          public std::enable_shared_from_this<NullTexture> {
  public:
    // Both per-level tables have one slot per mip level. The byte storage for a level is allocated
    // only on its first lock.
    explicit NullTexture(const TextureDesc& desc)
        : TextureObject(desc), levels_(desc.levels), surfaces_(desc.levels) {}

    // An out-of-range level or a texture that isLockable rejects gets an empty LockedRect.
    LockedRect lock(uint32_t level) override {
        if (level >= desc().levels || !isLockable(desc()))
            return {};
        uint32_t pitch = 0, rows = 0;
        // Mip sizes halve per level with a minimum of 1, so 100 by 40 at level 3 is 12 by 5.
        levelLayout(desc().format, std::max(desc().width >> level, 1u),
                    std::max(desc().height >> level, 1u), pitch, rows);
        // Resizing to the same size keeps the bytes, so a later lock of the level sees what was
        // written before.
        levels_[level].resize(size_t{pitch} * rows);
        return {levels_[level].data(), static_cast<int32_t>(pitch)};
    }
    void unlock(uint32_t) override {}

    // Surfaces are cached as weak_ptrs. While any holder keeps a level's surface, the same one is
    // returned; once all holders drop it, a new one is made. The texture never holds its surfaces
    // strongly, so no ownership cycle forms.
    std::shared_ptr<detail::SurfaceObject> surface(uint32_t level) override {
        if (level >= desc().levels)
            return nullptr;
        if (auto existing = surfaces_[level].lock())
            return existing;
        // The level surface takes the texture's format and usage at the level's halved size.
        SurfaceDesc sd{desc().format, std::max(desc().width >> level, 1u),
                       std::max(desc().height >> level, 1u), desc().usage};
        auto s = std::make_shared<NullSurface>(sd, shared_from_this());
        surfaces_[level] = s;
        return s;
    }

  private:
    std::vector<std::vector<uint8_t>> levels_;
    std::vector<std::weak_ptr<NullSurface>> surfaces_;
};

class NullBuffer final : public detail::BufferObject {
  public:
    // The backing store is zero-filled to size bytes. The format slot carries the FVF for vertex
    // buffers and 0 for index buffers.
    NullBuffer(uint32_t size, uint32_t format) : BufferObject(size, format), data_(size) {}
    void* lock(uint32_t offset, uint32_t size, uint32_t /*flags*/) override {
        // A size of 0 means "to the end": offset 16 in a 64-byte buffer locks 48 bytes.
        if (size == 0 && offset <= this->size())
            size = this->size() - offset;
        // The range is checked by subtracting after confirming offset, so offset plus size cannot
        // overflow. A request that ends up empty, such as offset equal to the size, returns
        // nullptr.
        if (offset > this->size() || size > this->size() - offset || size == 0)
            return nullptr;
        return data_.data() + offset;
    }
    void unlock() override {}

  private:
    std::vector<uint8_t> data_;
};

// Formats into a 160-byte buffer. vsnprintf truncates longer text and still terminates it.
[[gnu::format(printf, 1, 2)]] std::string text(const char* pattern, ...) {
    char buffer[160];
    va_list args;
    va_start(args, pattern);
    std::vsnprintf(buffer, sizeof buffer, pattern, args);
    va_end(args);
    return buffer;
}

// Uniform names declared in GLSL text: "uniform TYPE NAME;" or "NAME[N];".
std::vector<std::string> declaredUniforms(const std::string& source) {
    std::vector<std::string> names;
    size_t at = 0;
    while ((at = source.find("uniform ", at)) != std::string::npos) {
        // Skips the 8 characters of "uniform ".
        at += 8;
        const size_t type = source.find_first_not_of(" \t", at);
        const size_t typeEnd = source.find_first_of(" \t", type);
        const size_t name = source.find_first_not_of(" \t", typeEnd);
        // A name ends at a space, tab, ';' or '[', so "uniform vec4 colors[4];" gives "colors".
        const size_t nameEnd = source.find_first_of(" \t;[", name);
        // Stops when no name or terminator follows, for example at the end of the text. A missing
        // type makes every later search npos, so that case also ends here.
        if (name == std::string::npos || nameEnd == std::string::npos)
            break;
        std::string n = source.substr(name, nameEnd - name);
        // Names starting with "u_" are left out of the list.
        if (n.rfind("u_", 0) != 0)
            names.push_back(std::move(n));
        // Resumes the search after the name just read.
        at = nameEnd;
    }
    return names;
}

// Its parameters are the uniform names gathered from every pass's vertex and fragment program, so
// a name shared by several passes appears more than once. hasParameter finds it either way.
class NullEffect final : public detail::EffectObject {
  public:
    NullEffect(EffectDesc desc, std::shared_ptr<std::vector<std::string>> calls)
        : EffectObject(std::move(desc)), calls_(std::move(calls)) {
        for (const EffectTechniqueDesc& t : this->desc().techniques) {
            for (const EffectPassDesc& p : t.passes) {
                for (const std::string* program : {&p.vertexProgram, &p.fragmentProgram}) {
                    for (std::string& n : declaredUniforms(*program))
                        names_.push_back(std::move(n));
                }
            }
        }
    }

    // Only a matching name is recorded. An unknown name changes nothing, records nothing and
    // returns false.
    bool setTechnique(std::string_view name) override {
        for (size_t t = 0; t < desc().techniques.size(); ++t) {
            if (desc().techniques[t].name == name) {
                technique_ = t;
                calls_->push_back(
                    text("effect.setTechnique(%.*s)", static_cast<int>(name.size()), name.data()));
                return true;
            }
        }
        return false;
    }
    const EffectTechniqueDesc& technique() const override {
        // Uses the first technique until setTechnique selects another.
        return desc().techniques[technique_];
    }
    uint32_t begin() override {
        calls_->push_back("effect.begin()");
        // Returns the current technique's pass count, which callers loop over with beginPass.
        return static_cast<uint32_t>(desc().techniques[technique_].passes.size());
    }
    bool beginPass(uint32_t pass) override {
        calls_->push_back(text("effect.beginPass(%u)", pass));
        // The pass is recorded even when it is out of range; the return value says whether it
        // exists.
        return pass < desc().techniques[technique_].passes.size();
    }
    void commitChanges() override {}
    void endPass() override { calls_->push_back("effect.endPass()"); }
    void end() override { calls_->push_back("effect.end()"); }
    bool hasParameter(std::string_view name) const override {
        return std::find(names_.begin(), names_.end(), name) != names_.end();
    }
    void setFloats(std::string_view, const float*, uint32_t) override {}
    void setInt(std::string_view, int32_t) override {}
    // Held like the OpenGL device's effects hold them.
    void setTexture(std::string_view name, const Texture& texture) override {
        // A name already held gets its texture replaced. A new name is kept only when a program
        // declares it; others are dropped without a record.
        for (auto& [held, value] : textures_) {
            if (held == name) {
                value = texture;
                return;
            }
        }
        if (hasParameter(name))
            textures_.emplace_back(std::string(name), texture);
    }
    // Drops every held texture reference, which can let default-pool textures die before a reset.
    void releaseTextures() override { textures_.clear(); }

  private:
    std::shared_ptr<std::vector<std::string>> calls_;
    std::vector<std::string> names_;
    std::vector<std::pair<std::string, Texture>> textures_;
    size_t technique_ = 0;
};

}  // namespace

const char* primitiveName(PrimitiveType type) {
    switch (type) {
        case PrimitiveType::PointList:
            return "PointList";
        case PrimitiveType::LineList:
            return "LineList";
        case PrimitiveType::LineStrip:
            return "LineStrip";
        case PrimitiveType::TriangleList:
            return "TriangleList";
        case PrimitiveType::TriangleStrip:
            return "TriangleStrip";
        case PrimitiveType::TriangleFan:
            return "TriangleFan";
    }
    // Values outside the listed enumerators are named "?".
    return "?";
}

NullDevice::NullDevice(uint32_t width, uint32_t height) {
    // reset builds the back buffer and depth surface. Its recorded line is then cleared, so
    // calls() starts empty.
    reset(width, height);
    calls_->clear();
}

NullDevice::~NullDevice() = default;

Texture NullDevice::createTexture(uint32_t width, uint32_t height, uint32_t levels,
                                  uint32_t usageFlags, Format format, Pool pool) {
    record(text("createTexture(%u, %u, %u, 0x%X, %d, %d)", width, height, levels, usageFlags,
                static_cast<int>(format), static_cast<int>(pool)));
    // The call is recorded even when it fails. Zero sizes, Unknown and the depth format D24S8 give
    // an empty Texture.
    if (width == 0 || height == 0 || format == Format::Unknown || format == Format::D24S8)
        return {};
    const uint32_t full = fullMipCount(width, height);
    // A level count of 0, or more than the full chain, becomes the full chain: 256 by 64 gets 9
    // levels.
    if (levels == 0 || levels > full)
        levels = full;
    auto texture =
        std::make_shared<NullTexture>(TextureDesc{format, width, height, levels, usageFlags, pool});
    // Only default-pool textures count against reset.
    if (pool == Pool::Default)
        texture->countInDefaultPool(defaultPool_);
    return Texture(std::move(texture));
}

Surface NullDevice::createRenderTarget(uint32_t width, uint32_t height, Format format) {
    record(text("createRenderTarget(%u, %u, %d)", width, height, static_cast<int>(format)));
    if (width == 0 || height == 0)
        return {};
    auto surface = std::make_shared<NullSurface>(
        SurfaceDesc{format, width, height, usage::RenderTarget}, nullptr);
    // Render targets are always counted in the default pool; this call takes no pool argument.
    surface->countInDefaultPool(defaultPool_);
    return Surface(std::move(surface));
}

Surface NullDevice::createDepthStencilSurface(uint32_t width, uint32_t height) {
    record(text("createDepthStencilSurface(%u, %u)", width, height));
    if (width == 0 || height == 0)
        return {};
    auto surface = std::make_shared<NullSurface>(
        SurfaceDesc{Format::D24S8, width, height, usage::DepthStencil}, nullptr);
    surface->countInDefaultPool(defaultPool_);
    return Surface(std::move(surface));
}

VertexBuffer NullDevice::createVertexBuffer(uint32_t bytes, uint32_t usageFlags, uint32_t fvf,
                                            Pool pool) {
    record(text("createVertexBuffer(%u, 0x%X, 0x%X, %d)", bytes, usageFlags, fvf,
                static_cast<int>(pool)));
    if (bytes == 0)
        return {};
    auto buffer = std::make_shared<NullBuffer>(bytes, fvf);
    // As with textures, only default-pool buffers are counted.
    if (pool == Pool::Default)
        buffer->countInDefaultPool(defaultPool_);
    return VertexBuffer(std::move(buffer));
}

IndexBuffer NullDevice::createIndexBuffer(uint32_t bytes, uint32_t usageFlags, Pool pool) {
    record(text("createIndexBuffer(%u, 0x%X, %d)", bytes, usageFlags, static_cast<int>(pool)));
    if (bytes == 0)
        return {};
    auto buffer = std::make_shared<NullBuffer>(bytes, 0);
    if (pool == Pool::Default)
        buffer->countInDefaultPool(defaultPool_);
    return IndexBuffer(std::move(buffer));
}

Effect NullDevice::createEffect(std::string_view source, std::string* errors) {
    record("createEffect()");
    EffectDesc desc;
    std::string error;
    // Parse errors are copied out only when the caller passed a string.
    if (!parseEffect(source, desc, error)) {
        if (errors != nullptr)
            *errors = error;
        return {};
    }
    // The effect shares calls_, so its records land in the device's list and the list outlives the
    // device while the effect lives.
    return Effect(std::make_shared<NullEffect>(std::move(desc), calls_));
}

BackBufferDesc NullDevice::backBufferDesc() const {
    SurfaceDesc d = backBuffer_.desc();
    // The format is always reported as X8R8G8B8.
    return {d.width, d.height, Format::X8R8G8B8};
}

void NullDevice::setRenderTarget(const Surface& target) {
    record(text("setRenderTarget(%s)", target == backBuffer_ ? "back buffer"
                                       : target              ? "surface"
                                                             : "none"));
    // A target whose usage lacks RenderTarget is recorded but ignored.
    if (!(target.desc().usage & usage::RenderTarget))
        return;
    renderTarget_ = target;
    // Setting a target resets the viewport and scissor to cover all of it.
    state_.viewport = {0, 0, target.desc().width, target.desc().height, 0, 1};
    state_.scissor = {0, 0, static_cast<int32_t>(target.desc().width),
                      static_cast<int32_t>(target.desc().height)};
}

void NullDevice::setDepthStencilSurface(const Surface& depth) {
    record(text("setDepthStencilSurface(%s)", depth ? "surface" : "none"));
    // A null surface is accepted and clears the depth binding. A non-null surface in a format
    // other than D24S8 is ignored.
    if (depth && depth.desc().format != Format::D24S8)
        return;
    depthSurface_ = depth;
}

void NullDevice::stretchRect(const Surface&, const Rect*, const Surface&, const Rect*,
                             uint32_t filterType) {
    // Only the filter is recorded; no pixels exist to copy.
    record(text("stretchRect(%u)", filterType));
}

void NullDevice::setRenderState(RenderState s, uint32_t value) {
    record(text("setRenderState(%u, 0x%X)", static_cast<unsigned>(s), value));
    // State setters store their values, so the matching getters in the header return them.
    state_.setRenderState(s, value);
}

void NullDevice::setTextureStageState(uint32_t stage, TextureStageState s, uint32_t value) {
    record(text("setTextureStageState(%u, %u, 0x%X)", stage, static_cast<unsigned>(s), value));
    state_.setTextureStageState(stage, s, value);
}

void NullDevice::setSamplerState(uint32_t sampler, SamplerState s, uint32_t value) {
    record(text("setSamplerState(%u, %u, %u)", sampler, static_cast<unsigned>(s), value));
    state_.setSamplerState(sampler, s, value);
}

void NullDevice::setTexture(uint32_t stage, const Texture& texture) {
    record(text("setTexture(%u, %s)", stage, texture ? "texture" : "none"));
    // A stage at or beyond kMaxTextureStages is recorded but not stored.
    if (stage < kMaxTextureStages)
        state_.textures[stage] = texture;
}

void NullDevice::setTransform(TransformType type, const Matrix& m) {
    record(text("setTransform(%u)", static_cast<unsigned>(type)));
    state_.setTransform(type, m);
}

void NullDevice::setLight(uint32_t index, const Light& light) {
    record(text("setLight(%u)", index));
    // Only light 0 is stored; other indices are just recorded.
    if (index == 0)
        state_.light = light;
}

void NullDevice::lightEnable(uint32_t index, bool enable) {
    record(text("lightEnable(%u, %d)", index, enable ? 1 : 0));
    if (index == 0)
        state_.lightEnabled = enable;
}

void NullDevice::setMaterial(const Material& material) {
    record("setMaterial()");
    state_.material = material;
}

void NullDevice::setScissorRect(const Rect& r) {
    record(text("setScissorRect(%d, %d, %d, %d)", r.left, r.top, r.right, r.bottom));
    state_.scissor = r;
}

void NullDevice::setViewport(const Viewport& v) {
    record(text("setViewport(%u, %u, %u, %u)", v.x, v.y, v.width, v.height));
    state_.viewport = v;
}

void NullDevice::setFVF(uint32_t fvf) {
    record(text("setFVF(0x%X)", fvf));
    state_.fvf = fvf;
}

void NullDevice::setStreamSource(const VertexBuffer& buffer, uint32_t offsetBytes,
                                 uint32_t stride) {
    record(text("setStreamSource(%s, %u, %u)", buffer ? "buffer" : "none", offsetBytes, stride));
    state_.stream = buffer;
    state_.streamOffset = offsetBytes;
    state_.streamStride = stride;
}

void NullDevice::setIndices(const IndexBuffer& buffer) {
    record(text("setIndices(%s)", buffer ? "buffer" : "none"));
    state_.indices = buffer;
}

bool NullDevice::beginScene() {
    record("beginScene()");
    // Fails while the device is NotReset, after a simulated loss or a refused reset.
    return status_ == DeviceStatus::Ok;
}

void NullDevice::endScene() {
    record("endScene()");
}

void NullDevice::clear(uint32_t flags, uint32_t argb, float z, uint32_t stencil) {
    record(text("clear(%u, 0x%08X, %g, %u)", flags, argb, static_cast<double>(z), stencil));
}

bool NullDevice::drawable(uint32_t primitiveCount) {
    // Status, primitive count and position bits are checked here. Each caller first checks that
    // the sources it needs are present.
    if (status_ != DeviceStatus::Ok || primitiveCount == 0 || (state_.fvf & fvf::PositionMask) == 0)
        return false;
    // drawCount_ rises only for draws that pass every check.
    ++drawCount_;
    return true;
}

void NullDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    record(text("drawPrimitive(%s, %u, %u)", primitiveName(type), startVertex, primitiveCount));
    if (state_.stream)
        drawable(primitiveCount);
}

void NullDevice::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t minIndex,
                                      uint32_t numVertices, uint32_t startIndex,
                                      uint32_t primitiveCount) {
    record(text("drawIndexedPrimitive(%s, %d, %u, %u, %u, %u)", primitiveName(type), baseVertex,
                minIndex, numVertices, startIndex, primitiveCount));
    if (state_.stream && state_.indices)
        drawable(primitiveCount);
}

void NullDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                                 uint32_t stride) {
    record(text("drawPrimitiveUP(%s, %u, %u)", primitiveName(type), primitiveCount, stride));
    if (vertices != nullptr && stride != 0)
        drawable(primitiveCount);
}

void NullDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                        uint32_t primitiveCount, const uint16_t* indices,
                                        const void* vertices, uint32_t stride) {
    record(text("drawIndexedPrimitiveUP(%s, %u, %u, %u, %u)", primitiveName(type), minIndex,
                numVertices, primitiveCount, stride));
    if (indices != nullptr && vertices != nullptr && stride != 0)
        drawable(primitiveCount);
}

void NullDevice::present() {
    record("present()");
}

void NullDevice::setPresentAreas(std::span<const PresentArea> areas) {
    std::string list;
    for (const PresentArea& a : areas) {
        const Rect& r = a.target;
        // Areas are comma-separated, e.g. "setPresentAreas((0, 0, 10, 10), (10, 0, 20, 10) on 1
        // from (0, 0, 5, 5))". The " on ... from ..." part appears only when a source surface or a
        // non-empty source rectangle is given.
        list += text("%s(%d, %d, %d, %d)", list.empty() ? "" : ", ", r.left, r.top, r.right,
                     r.bottom);
        if (a.surface != 0 || !a.source.empty())
            list += text(" on %u from (%d, %d, %d, %d)", a.surface, a.source.left, a.source.top,
                         a.source.right, a.source.bottom);
    }
    record("setPresentAreas(" + list + ")");
}

bool NullDevice::reset(uint32_t width, uint32_t height) {
    record(text("reset(%u, %u)", width, height));
    // A zero width or height keeps the current back buffer's size in that dimension.
    if (width == 0)
        width = backBuffer_.desc().width;
    if (height == 0)
        height = backBuffer_.desc().height;
    // Clearing the state and pointing the target and depth bindings back at the device's own
    // surfaces drops the textures, buffers and custom targets it held. Only outside holders then
    // remain for the check below. A refused reset still leaves this default state in place.
    state_ = DeviceState{};
    renderTarget_ = backBuffer_;
    depthSurface_ = autoDepth_;
    state_.viewport = {0, 0, backBuffer_.desc().width, backBuffer_.desc().height, 0, 1};
    state_.scissor = {0, 0, static_cast<int32_t>(backBuffer_.desc().width),
                      static_cast<int32_t>(backBuffer_.desc().height)};
    // As in Direct3D, nothing that a reset cannot keep may still be held: the
    // device and its current target hold the back buffer and depth surface
    // twice each.
    if (defaultPool_->live > 0 || backBuffer_.shared().use_count() > 2 ||
        autoDepth_.shared().use_count() > 2) {
        // Stays NotReset, so beginScene and draws fail until a later reset succeeds.
        status_ = DeviceStatus::NotReset;
        return false;
    }
    // The old surfaces are released as they are replaced by new ones at the new size.
    backBuffer_ = Surface(std::make_shared<NullSurface>(
        SurfaceDesc{Format::X8R8G8B8, width, height, usage::RenderTarget}, nullptr));
    autoDepth_ = Surface(std::make_shared<NullSurface>(
        SurfaceDesc{Format::D24S8, width, height, usage::DepthStencil}, nullptr));
    renderTarget_ = backBuffer_;
    depthSurface_ = autoDepth_;
    state_.viewport = {0, 0, width, height, 0, 1};
    state_.scissor = {0, 0, static_cast<int32_t>(width), static_cast<int32_t>(height)};
    status_ = DeviceStatus::Ok;
    return true;
}

void NullDevice::simulateDeviceLost() {
    record("simulateDeviceLost()");
    // Only the status changes; a successful reset is needed to draw again.
    status_ = DeviceStatus::NotReset;
}

Image NullDevice::readBack(const Surface&) {
    record("readBack()");
    // There are no pixels, so every read-back is an empty Image.
    return {};
}

}  // namespace lumivane::gfx
