// Effects on the OpenGL device: linking each pass, holding parameter values,
// and feeding them to the programs when a pass draws.

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/gfx/effect.h"
#include "platform/gfx/effect_variants.h"
#include "platform/gfx/gl_device_internal.h"

namespace lumivane::gfx {

namespace {

// floats holds floatCount(type) × arraySize values. It is empty for ints, bools and samplers,
// which use integer instead.
struct GlEffectParameter {
    std::string name;
    GLenum type = 0;
    uint32_t arraySize = 1;
    std::vector<float> floats;
    int32_t integer = 0;
    Texture texture;
    // Samplers get units in order of discovery, from 0 up to kMaxTextureStages - 1; non-samplers
    // keep -1.
    int32_t unit = -1;  // samplers: the texture stage they read
};

// A pass's linked programs: one per variant of its own vertex program, or
// one per key of the fixed vertex pipeline (which holds the variant too).
struct GlEffectPass {
    std::unordered_map<EffectPassVariant, GlEffectVariant, EffectPassVariantHash> programmable;
    std::unordered_map<FfpKey, GlEffectVariant, FfpKeyHash> fixed;
};

// Transparent hashing, together with std::equal_to<>, lets slots_ be searched with a string_view
// without building a std::string.
struct StringHash {
    using is_transparent = void;
    size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

}  // namespace

class GlEffect final : public detail::EffectObject {
  public:
    GlEffect(GlDevice& device, EffectDesc desc);
    ~GlEffect() override;

    bool load(std::string& error);

    bool setTechnique(std::string_view name) override;
    const EffectTechniqueDesc& technique() const override { return desc().techniques[technique_]; }
    uint32_t begin() override;
    bool beginPass(uint32_t pass) override;
    // Nothing needs flushing here: parameter values are uploaded at each draw by
    // uploadEffectParameters.
    void commitChanges() override {}
    void endPass() override;
    void end() override;
    // True only for names found among a linked program's active uniforms.
    bool hasParameter(std::string_view name) const override {
        return slots_.find(name) != slots_.end();
    }
    void setFloats(std::string_view name, const float* values, uint32_t count) override;
    void setInt(std::string_view name, int32_t value) override;
    void setTexture(std::string_view name, const Texture& texture) override;
    // Drops only the parameters' references; the device's stage textures and the saved textures
    // are left alone.
    void releaseTextures() override {
        for (GlEffectParameter& parameter : parameters_)
            parameter.texture.reset();
    }

    const EffectPassDesc& currentPassDesc() const {
        return desc().techniques[technique_].passes[pass_];
    }
    // Indexes passes_ by technique_ and pass_, so load() must have filled passes_ first.
    GlEffectPass& currentPass() { return passes_[technique_][pass_]; }
    const std::vector<GlEffectParameter>& parameters() const { return parameters_; }
    // Links a program and records the parameters it uses: the pass's own
    // vertex program (ffpKey null) or the fixed pipeline's for ffpKey.
    std::optional<GlEffectVariant> link(const EffectPassDesc& pass, const FfpKey* ffpKey,
                                        const EffectPassVariant& variant, std::string& error);

  private:
    GlEffectParameter* find(std::string_view name);

    GlDevice& device_;
    // When alive is false, the destructor, begin, beginPass and end make no GL or device calls.
    std::shared_ptr<GlLink> link_;
    // Indexed [technique][pass], matching desc().techniques.
    std::vector<std::vector<GlEffectPass>> passes_;
    std::vector<GlEffectParameter> parameters_;
    // Maps names to indices in parameters_. parameters_ only grows, so the slot numbers held by
    // variants stay valid.
    std::unordered_map<std::string, uint32_t, StringHash, std::equal_to<>> slots_;
    uint32_t technique_ = 0;
    uint32_t pass_ = 0;
    bool begun_ = false;
    bool inPass_ = false;
    // States the passes may change, restored by end().
    std::array<uint32_t, kRenderStateCount> savedRenderStates_{};
    std::array<std::array<uint32_t, kSamplerStateCount>, kMaxTextureStages> savedSamplerStates_{};
    // Holding these references keeps the textures that were bound before begin() alive until
    // end().
    std::array<Texture, kMaxTextureStages> savedTextures_;
};

namespace {

// What the fixed pipeline's key holds of the pass variant.
EffectPassVariant variantOf(const FfpKey& key) {
    return {key.alphaFunc, key.pointSprite, key.flatShade};
}

// Only 2D samplers become texture parameters.
bool isSamplerType(GLenum type) {
    return type == GL_SAMPLER_2D;
}

// A result of 0 marks a non-float type; ints and bools are handled separately by the caller.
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

}  // namespace

GlEffect::GlEffect(GlDevice& device, EffectDesc desc)
    : EffectObject(std::move(desc)), device_(device), link_(device.link()) {}

// When the device link is gone, no GL call is made. Otherwise the device stops pointing at this
// effect before every cached program is deleted.
GlEffect::~GlEffect() {
    if (!link_->alive)
        return;
    if (device_.activeEffect() == this)
        device_.setActiveEffect(nullptr);
    for (auto& technique : passes_) {
        for (GlEffectPass& pass : technique) {
            for (auto& [key, variant] : pass.programmable)
                glDeleteProgram(variant.ffp.id);
            for (auto& [key, variant] : pass.fixed)
                glDeleteProgram(variant.ffp.id);
        }
    }
}

std::optional<GlEffectVariant> GlEffect::link(const EffectPassDesc& pass, const FfpKey* ffpKey,
                                              const EffectPassVariant& variant,
                                              std::string& error) {
    GlEffectVariant v;
    // With ffpKey, the vertex stage comes from the fixed-pipeline generator; otherwise the pass's
    // vertex program is adapted to the variant. The fragment stage is always the pass's own,
    // adapted.
    const std::string vertex = ffpKey != nullptr
                                   ? generateFfpSource(*ffpKey).vertex
                                   : adaptEffectVertexProgram(pass.vertexProgram, variant);
    std::string log;
    v.ffp.id = linkProgram(vertex, adaptEffectFragmentProgram(pass.fragmentProgram, variant), &log);
    if (v.ffp.id == 0) {
        error = "pass " + pass.name + " failed to compile or link: " + log;
        return std::nullopt;
    }
    // Besides resolving device uniforms, this makes the program current, which the glUniform1i for
    // samplers below needs.
    GlDevice::resolveFfpUniforms(v.ffp, link_->state);
    GLint count = 0;
    glGetProgramiv(v.ffp.id, GL_ACTIVE_UNIFORMS, &count);
    for (GLint i = 0; i < count; ++i) {
        char name[256] = {};
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(v.ffp.id, static_cast<GLuint>(i), sizeof name, nullptr, &size, &type,
                           name);
        std::string_view n = name;
        // GL reports arrays as "name[0]". Trimming that lets "weights[0]" match the parameter
        // "weights".
        if (n.size() > 3 && n.substr(n.size() - 3) == "[0]")
            n.remove_suffix(3);
        // Names starting with u_ belong to the device (the fixed pipeline, the viewport).
        if (n.substr(0, 2) == "u_")
            continue;
        if (!isSamplerType(type) && floatCount(type) == 0 && type != GL_INT && type != GL_BOOL)
            continue;
        auto found = slots_.find(n);
        uint32_t slot = 0;
        // The first program to show a name fixes its type, size and unit. Later programs reuse
        // that slot.
        if (found == slots_.end()) {
            GlEffectParameter p;
            p.name = std::string(n);
            p.type = type;
            p.arraySize = static_cast<uint32_t>(std::max(size, 1));
            p.floats.assign(size_t{floatCount(type)} * p.arraySize, 0.0f);
            if (isSamplerType(type)) {
                // A new sampler takes the next free unit; the third sampler found, for example,
                // gets unit 2. Once all kMaxTextureStages units are taken, further samplers are
                // skipped.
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
            // Integer-valued parameters reserve one float, matching the single value that
            // uploadEffectParameters compares.
            v.ffp.sent.reserve(location, std::max<size_t>(parameters_[slot].floats.size(), 1));
        }
    }
    return v;
}

// Links every pass once, so errors surface at creation. Passes with their own vertex program use
// the default variant; fixed-pipeline passes use the probe key. The first failure stops the load
// with its error. effectVariant links other variants lazily.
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
                auto variant = link(pass, nullptr, EffectPassVariant{}, error);
                if (!variant)
                    return false;
                compiled.programmable.emplace(EffectPassVariant{}, std::move(*variant));
            } else {
                auto variant = link(pass, &probe, variantOf(probe), error);
                if (!variant)
                    return false;
                compiled.fixed.emplace(probe, std::move(*variant));
            }
            passes_[t].push_back(std::move(compiled));
        }
    }
    return true;
}

// Picks the first technique with that name. An unknown name leaves the current technique unchanged
// and returns false.
bool GlEffect::setTechnique(std::string_view name) {
    for (size_t t = 0; t < desc().techniques.size(); ++t) {
        if (desc().techniques[t].name == name) {
            technique_ = static_cast<uint32_t>(t);
            return true;
        }
    }
    return false;
}

// Snapshots render states, sampler states and textures so that end() can restore them. Returns the
// pass count, or 0 when the device link is gone.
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
    // Sampler states are routed to the stage of the named sampler. Names that are unknown or have
    // no unit are ignored.
    for (const EffectRenderState& r : p.renderStates)
        s.setRenderState(r.state, r.value);
    for (const EffectSamplerState& st : p.samplerStates) {
        const GlEffectParameter* sampler = find(st.sampler);
        if (sampler != nullptr && sampler->unit >= 0) {
            s.setSamplerState(static_cast<uint32_t>(sampler->unit), st.state, st.value);
        }
    }
    // Every sampler's stage gets its parameter's texture, even an empty one.
    for (const GlEffectParameter& param : parameters_) {
        if (param.unit >= 0)
            s.textures[static_cast<uint32_t>(param.unit)] = param.texture;
    }
    // Makes prepareDraw take the effect path for draws until endPass.
    device_.setActiveEffect(this);
    return true;
}

void GlEffect::endPass() {
    inPass_ = false;
    // The device is cleared only if it still points at this effect.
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
    // Releases the snapshot's texture references once they are restored.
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
    // Copies at most as many values as the parameter holds. Extra values are dropped, and a short
    // array leaves the tail unchanged.
    std::copy_n(values, std::min<size_t>(count, p->floats.size()), p->floats.begin());
    if (!p->floats.empty())
        return;
    // For int, bool and sampler parameters, the first value is truncated toward zero, so 2.7
    // becomes 2.
    if (count > 0)
        p->integer = static_cast<int32_t>(values[0]);
}

void GlEffect::setInt(std::string_view name, int32_t value) {
    GlEffectParameter* p = find(name);
    if (p == nullptr)
        return;
    p->integer = value;
    // A float parameter also receives the value in its first float.
    if (!p->floats.empty())
        p->floats[0] = static_cast<float>(value);
}

void GlEffect::setTexture(std::string_view name, const Texture& texture) {
    GlEffectParameter* p = find(name);
    // Only sampler parameters take textures.
    if (p == nullptr || p->unit < 0)
        return;
    p->texture = texture;
    // Inside a pass the texture takes effect at once, as after a commit.
    if (inPass_ && link_->alive)
        device_.mutableState().textures[static_cast<uint32_t>(p->unit)] = texture;
}

// Looks up the pass's program for the current state. It is keyed by the pass variant when the pass
// has its own vertex program, or by the fixed-pipeline key built from the current vertex format
// otherwise. On a miss it links and caches the result. A failed link is not cached, so it is
// retried on the next draw, and its error text is discarded. Pointers into the unordered_map stay
// valid when later entries are added.
GlEffectVariant* GlDevice::effectVariant(GlEffect& effect, bool points) {
    GlEffectPass& pass = effect.currentPass();
    std::string error;
    if (!effect.currentPassDesc().vertexProgram.empty()) {
        const EffectPassVariant key = effectPassVariant(state_, points);
        auto found = pass.programmable.find(key);
        if (found != pass.programmable.end())
            return &found->second;
        auto variant = effect.link(effect.currentPassDesc(), nullptr, key, error);
        if (!variant)
            return nullptr;
        return &pass.programmable.emplace(key, std::move(*variant)).first->second;
    }
    const FfpKey key = makeEffectVertexKey(state_, state_.fvf, points);
    auto found = pass.fixed.find(key);
    if (found != pass.fixed.end())
        return &found->second;
    auto variant = effect.link(effect.currentPassDesc(), &key, variantOf(key), error);
    if (!variant)
        return nullptr;
    return &pass.fixed.emplace(key, std::move(*variant)).first->second;
}

void GlDevice::uploadEffectParameters(const GlEffect& effect, GlEffectVariant& variant) {
    UniformShadow& sent = variant.ffp.sent;
    // The viewport uniform goes through the same shadow as applyUniforms, so unchanged values are
    // not sent again.
    if (variant.ffp.viewport >= 0) {
        const Viewport& v = state_.viewport;
        const float viewport[4] = {static_cast<float>(v.x), static_cast<float>(v.y),
                                   1.0f / static_cast<float>(std::max(v.width, 1u)),
                                   1.0f / static_cast<float>(std::max(v.height, 1u))};
        if (sent.changed(variant.ffp.viewport, viewport, 4))
            glUniform4fv(variant.ffp.viewport, 1, viewport);
    }
    const auto& params = effect.parameters();
    for (const auto& [slot, location] : variant.parameters) {
        const GlEffectParameter& p = params[slot];
        const auto n = static_cast<GLsizei>(p.arraySize);
        if (p.floats.empty()) {
            // The integer's bits are compared as one float, so any change in the value is
            // detected.
            const auto integer = std::bit_cast<float>(p.integer);
            if (sent.changed(location, &integer, 1))
                glUniform1i(location, p.integer);
            continue;
        }
        if (!sent.changed(location, p.floats.data(), p.floats.size()))
            continue;
        // Arrays are sent whole, with arraySize elements.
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
    // errors is written only when non-null. A parse or load failure returns an empty Effect.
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

}  // namespace lumivane::gfx
