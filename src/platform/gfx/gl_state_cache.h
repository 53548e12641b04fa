#pragma once
// The OpenGL state the device last sent, so that a draw sends only what differs from the
// draw before it (a scene of many small draws would otherwise spend its time re-sending
// the same blend, depth, texture and sampler state). Every call that changes one of these
// states goes through here; a value not known yet is sent whatever it is.

#include <epoxy/gl.h>

#include <array>
#include <bit>
#include <cstdint>

namespace lumivane::gfx {

class GlStateCache {
  public:
    static constexpr uint32_t kUnits = 8;

    // GL_BLEND, GL_DEPTH_TEST, GL_CULL_FACE, GL_DITHER or GL_SCISSOR_TEST.
    void enable(GLenum cap, bool on) {
        int8_t& known = capability(cap);
        if (known != static_cast<int8_t>(on)) {
            known = static_cast<int8_t>(on);
            on ? glEnable(cap) : glDisable(cap);
            ++sent_;
        }
    }
    void blendFunc(GLenum src, GLenum dst) {
        if (send(blendFunc_, {src, dst}))
            glBlendFunc(src, dst);
    }
    void blendEquation(GLenum equation) {
        if (send(blendEquation_, {equation}))
            glBlendEquation(equation);
    }
    void depthFunc(GLenum func) {
        if (send(depthFunc_, {func}))
            glDepthFunc(func);
    }
    void depthMask(bool write) {
        if (send(depthMask_, {write ? 1u : 0u}))
            glDepthMask(write ? GL_TRUE : GL_FALSE);
    }
    void cullFace(GLenum face) {
        if (send(cullFace_, {face}))
            glCullFace(face);
    }
    void colorMask(bool r, bool g, bool b, bool a) {
        if (send(colorMask_, {(r ? 1u : 0u) | (g ? 2u : 0u) | (b ? 4u : 0u) | (a ? 8u : 0u)}))
            glColorMask(r, g, b, a);
    }
    void polygonMode(GLenum mode) {
        if (send(polygonMode_, {mode}))
            glPolygonMode(GL_FRONT_AND_BACK, mode);
    }
    void scissor(GLint x, GLint y, GLsizei w, GLsizei h) {
        if (send(scissor_, {u(x), u(y), u(w), u(h)}))
            glScissor(x, y, w, h);
    }
    void viewport(GLint x, GLint y, GLsizei w, GLsizei h) {
        if (send(viewport_, {u(x), u(y), u(w), u(h)}))
            glViewport(x, y, w, h);
    }
    void depthRange(float nearZ, float farZ) {
        if (send(depthRange_, {bits(nearZ), bits(farZ)}))
            glDepthRange(nearZ, farZ);
    }
    void useProgram(GLuint program) {
        if (send(program_, {program}))
            glUseProgram(program);
    }
    // Binds a 2D texture to a unit, making that unit the active one only when it must.
    void bindTexture(uint32_t unit, GLuint texture) {
        if (textures_[unit] == Value<1>{{texture}})
            return;
        if (activeUnit_ != Value<1>{{unit}}) {
            activeUnit_ = Value<1>{{unit}};
            glActiveTexture(GL_TEXTURE0 + unit);
            ++sent_;
        }
        textures_[unit] = Value<1>{{texture}};
        glBindTexture(GL_TEXTURE_2D, texture);
        ++sent_;
    }
    // Binds a texture to unit 0 and makes that unit active, for calls that work on the
    // active unit's texture (uploads, read-backs, mip generation).
    void bindTextureToEdit(GLuint texture) {
        if (activeUnit_ != Value<1>{{0}}) {
            activeUnit_ = Value<1>{{0}};
            glActiveTexture(GL_TEXTURE0);
            ++sent_;
        }
        if (textures_[0] != Value<1>{{texture}}) {
            textures_[0] = Value<1>{{texture}};
            glBindTexture(GL_TEXTURE_2D, texture);
            ++sent_;
        }
    }
    void bindSampler(uint32_t unit, GLuint sampler) {
        if (send(samplers_[unit], {sampler}))
            glBindSampler(unit, sampler);
    }
    // The wrap and filter parameters of the sampler object kept for a unit.
    void samplerParameters(uint32_t unit, GLuint sampler, GLint wrapS, GLint wrapT, GLint mag,
                           GLint min) {
        Value<4>& known = samplerParameters_[unit];
        const Value<4> wanted{{u(wrapS), u(wrapT), u(mag), u(min)}};
        if (known == wanted)
            return;
        const auto set = [&](int i, GLenum name, GLint value) {
            if (known.v[i] != wanted.v[i]) {
                glSamplerParameteri(sampler, name, value);
                ++sent_;
            }
        };
        set(0, GL_TEXTURE_WRAP_S, wrapS);
        set(1, GL_TEXTURE_WRAP_T, wrapT);
        set(2, GL_TEXTURE_MAG_FILTER, mag);
        set(3, GL_TEXTURE_MIN_FILTER, min);
        known = wanted;
    }
    void bindArrayBuffer(GLuint buffer) {
        if (send(arrayBuffer_, {buffer}))
            glBindBuffer(GL_ARRAY_BUFFER, buffer);
    }
    // The element buffer binding belongs to the vertex array; the device keeps one.
    void bindElementBuffer(GLuint buffer) {
        if (send(elementBuffer_, {buffer}))
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
    }
    // Vertex attribute arrays 0..31 on (bit set) or off.
    void enableAttributes(uint32_t mask) {
        const uint32_t changed = attributesKnown_ ? attributes_ ^ mask : 0x3Fu | mask;
        for (GLuint i = 0; i < 32; ++i) {
            if ((changed >> i & 1u) == 0)
                continue;
            (mask >> i & 1u) ? glEnableVertexAttribArray(i) : glDisableVertexAttribArray(i);
            ++sent_;
        }
        attributes_ = mask;
        attributesKnown_ = true;
    }
    // Whether the vertex attributes must be pointed anew: false when the last layout set up
    // had the same buffer, start, stride and vertex format.
    bool newLayout(GLuint buffer, uint32_t base, uint32_t stride, uint32_t format) {
        return send(layout_, {buffer, base, stride, format});
    }
    // The framebuffer draws and clears go to. Reads bind theirs directly: the contexts bind
    // their own for reading frames back.
    void bindDrawFramebuffer(GLuint framebuffer) {
        if (send(drawFramebuffer_, {framebuffer}))
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, framebuffer);
    }

    // OpenGL drops a deleted object's bindings; its name may come back for a new object.
    void forgetTexture(GLuint texture) {
        for (Value<1>& bound : textures_) {
            if (bound == Value<1>{{texture}})
                bound = {};
        }
    }
    void forgetBuffer(GLuint buffer) {
        if (arrayBuffer_ == Value<1>{{buffer}})
            arrayBuffer_ = {};
        if (layout_.known && layout_.v[0] == buffer)
            layout_ = {};
        if (elementBuffer_ == Value<1>{{buffer}})
            elementBuffer_ = {};
    }
    // The draw framebuffer after the context bound its own (resizing, swapping).
    void forgetDrawFramebuffer() { drawFramebuffer_ = {}; }

    // How many state calls have been sent so far.
    uint64_t sent() const { return sent_; }

  private:
    // A state's last sent value; unknown until first sent.
    template <int N>
    struct Value {
        std::array<uint32_t, N> v{};
        bool known = false;
        Value() = default;
        Value(std::array<uint32_t, N> values) : v(values), known(true) {}
        bool operator==(const Value& o) const { return known && o.known && v == o.v; }
    };

    template <int N>
    bool send(Value<N>& known, const std::array<uint32_t, N>& wanted) {
        const Value<N> value{wanted};
        if (known == value)
            return false;
        known = value;
        ++sent_;
        return true;
    }

    int8_t& capability(GLenum cap) {
        switch (cap) {
            case GL_BLEND:
                return capabilities_[0];
            case GL_DEPTH_TEST:
                return capabilities_[1];
            case GL_CULL_FACE:
                return capabilities_[2];
            case GL_DITHER:
                return capabilities_[3];
            default:
                return capabilities_[4];  // GL_SCISSOR_TEST
        }
    }

    static uint32_t u(GLint value) { return static_cast<uint32_t>(value); }
    static uint32_t bits(float value) { return std::bit_cast<uint32_t>(value); }

    std::array<int8_t, 5> capabilities_{-1, -1, -1, -1, -1};  // -1 unknown, else 0 or 1
    Value<2> blendFunc_;
    Value<1> blendEquation_, depthFunc_, depthMask_, cullFace_, colorMask_, polygonMode_;
    Value<4> scissor_, viewport_;
    Value<2> depthRange_;
    Value<1> program_;
    Value<1> activeUnit_;
    std::array<Value<1>, kUnits> textures_{}, samplers_{};
    std::array<Value<4>, kUnits> samplerParameters_{};
    Value<1> arrayBuffer_, elementBuffer_;
    Value<4> layout_;
    uint32_t attributes_ = 0;
    bool attributesKnown_ = false;
    Value<1> drawFramebuffer_;
    uint64_t sent_ = 0;
};

}  // namespace lumivane::gfx
