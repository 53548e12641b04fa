#pragma once
// Effects: techniques of passes, each pass with render and sampler states and
// GLSL 330 programs, in our own text format (docs/effects.md). Parameters are
// the programs' uniforms, set by name; an unknown name does nothing. Use:
// setTechnique, n = begin(), for each pass beginPass(i) … draw … endPass(),
// end(). end() restores the states the passes changed. An empty effect (failed
// to load) draws nothing: begin() returns 0.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"

namespace lumivane::gfx {

struct EffectRenderState {
    RenderState state;
    uint32_t value;
};

struct EffectSamplerState {
    std::string sampler;  // the sampler uniform's name
    SamplerState state;
    uint32_t value;
};

struct EffectPassDesc {
    std::string name;
    std::vector<EffectRenderState> renderStates;
    std::vector<EffectSamplerState> samplerStates;
    std::string vertexProgram;  // empty: the fixed pipeline transforms the vertices
    std::string fragmentProgram;
};

struct EffectTechniqueDesc {
    std::string name;
    std::vector<EffectPassDesc> passes;
    // The sampler of a `masked` technique: its passes change no pixel where
    // that texture's alpha is zero, so drawing may be limited to the rest.
    std::string maskSampler;
};

struct EffectDesc {
    std::vector<EffectTechniqueDesc> techniques;
};

// Parses the text format. On failure returns false and sets error to
// "line N: what is wrong".
bool parseEffect(std::string_view text, EffectDesc& out, std::string& error);

namespace detail {

class EffectObject : public DeviceObject {
  public:
    explicit EffectObject(EffectDesc desc) : desc_(std::move(desc)) {}
    const EffectDesc& desc() const { return desc_; }

    virtual bool setTechnique(std::string_view name) = 0;
    virtual const EffectTechniqueDesc& technique() const = 0;
    virtual uint32_t begin() = 0;
    virtual bool beginPass(uint32_t pass) = 0;
    virtual void commitChanges() = 0;
    virtual void endPass() = 0;
    virtual void end() = 0;
    virtual bool hasParameter(std::string_view name) const = 0;
    virtual void setFloats(std::string_view name, const float* values, uint32_t count) = 0;
    virtual void setInt(std::string_view name, int32_t value) = 0;
    virtual void setTexture(std::string_view name, const Texture& texture) = 0;
    virtual void releaseTextures() = 0;

  private:
    EffectDesc desc_;
};

}  // namespace detail

class Effect : public Handle<detail::EffectObject> {
  public:
    using Handle::Handle;

    // False (and the technique unchanged) for an unknown name.
    bool setTechnique(std::string_view name) { return *this && object()->setTechnique(name); }
    // The current technique's mask sampler (empty when it is not masked).
    std::string_view maskSampler() const {
        return *this ? std::string_view(object()->technique().maskSampler) : std::string_view();
    }
    // The current technique's pass count.
    uint32_t begin() { return *this ? object()->begin() : 0; }
    bool beginPass(uint32_t pass) { return *this && object()->beginPass(pass); }
    // Sends parameters set inside a pass to the program.
    void commitChanges() {
        if (*this)
            object()->commitChanges();
    }
    void endPass() {
        if (*this)
            object()->endPass();
    }
    void end() {
        if (*this)
            object()->end();
    }

    bool hasParameter(std::string_view name) const { return *this && object()->hasParameter(name); }
    void setFloat(std::string_view name, float value) { setFloatArray(name, &value, 1); }
    void setVector(std::string_view name, const Vector4& v) {
        const float values[4] = {v.x, v.y, v.z, v.w};
        setFloatArray(name, values, 4);
    }
    // Row-vector convention: in the program, M * v computes v × M.
    void setMatrix(std::string_view name, const Matrix& m) { setFloatArray(name, &m.m[0][0], 16); }
    void setFloatArray(std::string_view name, const float* values, uint32_t count) {
        if (*this)
            object()->setFloats(name, values, count);
    }
    void setInt(std::string_view name, int32_t value) {
        if (*this)
            object()->setInt(name, value);
    }
    void setTexture(std::string_view name, const Texture& texture) {
        if (*this)
            object()->setTexture(name, texture);
    }
    // Lets go of every texture set on the effect, so that render targets it
    // read can be released before a device reset.
    void releaseTextures() {
        if (*this)
            object()->releaseTextures();
    }
};

}  // namespace lumivane::gfx
