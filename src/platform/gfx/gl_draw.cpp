// Drawing on the OpenGL device: the draw calls, applying the device state
// to OpenGL before each draw, and the cache of fixed-function programs.

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>

#include "platform/gfx/gl_device_internal.h"
#include "platform/system/diagnostics.h"

namespace lumivane::gfx {

namespace {

// Turns a byte offset into the pointer-typed argument that GL attribute and element calls take
// while a buffer object is bound. Nothing dereferences the pointer.
const void* byteOffset(uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);
}

// Returns the shader name, or 0 on failure. On failure it appends the info log to log (when
// non-null), reports the log and source only when diagnostics are enabled, and deletes the shader.
// The caller therefore owns only nonzero names. The log is cut at 2048 bytes.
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

}  // namespace

// Compiles both stages even when the first fails, so log gathers the errors of both. It links only
// if both compiled and returns 0 on any failure. Unlike compile errors, a link error is always
// reported.
GLuint linkProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
    GLuint vs = compileShader(GL_VERTEX_SHADER, vertex, log);
    GLuint fs = compileShader(GL_FRAGMENT_SHADER, fragment, log);
    GLuint program = 0;
    if (vs != 0 && fs != 0) {
        program = glCreateProgram();
        glAttachShader(program, vs);
        glAttachShader(program, fs);
        // This binding takes effect only at the next link, so it must come before glLinkProgram.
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
    // Attached shaders are only flagged for deletion and live on inside the program. Failed stages
    // are already deleted and come back as 0, so they are skipped here.
    if (vs != 0)
        glDeleteShader(vs);
    if (fs != 0)
        glDeleteShader(fs);
    return program;
}

namespace {

// Factors outside the switch map to GL_ONE.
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

// Any other value, including plain add, maps to GL_FUNC_ADD.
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

// Any other value, including "always", maps to GL_ALWAYS.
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

// Any other value, including wrap, maps to GL_REPEAT.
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
    // Reached only for a value outside the enumerators.
    return GL_TRIANGLES;
}

// Sends a program's uniform only when its value changed since the program last got it.
struct UniformSender {
    // This must be the shadow of the program that is current, because glUniform* writes to the
    // bound program.
    UniformShadow& sent;

    // A location of -1 means the program lacks the uniform, so nothing is sent or recorded.
    void color(GLint location, const ColorValue& c) {
        const float v[4] = {c.r, c.g, c.b, c.a};
        if (location >= 0 && sent.changed(location, v, 4))
            glUniform4fv(location, 1, v);
    }
    // Our rows read as GLSL columns: the program computes M * v, which is v × M.
    void matrix(GLint location, const Matrix& m, GLsizei count = 1) {
        // Compares count matrices laid out back to back from m, which is 16 × count floats. This
        // must equal the size reserved for the location, or changed() reports a change on every
        // call.
        if (location >= 0 && sent.changed(location, &m.m[0][0], 16 * size_t(count)))
            glUniformMatrix4fv(location, count, GL_FALSE, &m.m[0][0]);
    }
    // Callers pass 1, 3 or 4 floats: one float goes as a scalar, three as a vec3, anything else as
    // one vec4.
    void floats(GLint location, const float* v, GLsizei count) {
        if (location < 0 || !sent.changed(location, v, size_t(count)))
            return;
        switch (count) {
            case 1:
                glUniform1f(location, v[0]);
                break;
            case 3:
                glUniform3fv(location, 1, v);
                break;
            default:
                glUniform4fv(location, 1, v);
                break;
        }
    }
};

}  // namespace

// Gives a location its own run of floats at the end of the flat values_ array, with start_ -1
// meaning unreserved. For example, on an empty shadow reserve(2, 16) sets start_ to [-1, -1, 0]
// and grows values_ to 16 floats. Then reserve(5, 4) sets start_[5] = 16 and grows values_ to 20.
// known_ stays 0 until the first send, so that first send always goes out.
void UniformShadow::reserve(GLint location, size_t floats) {
    if (location < 0)
        return;
    const auto at = static_cast<size_t>(location);
    if (at >= start_.size()) {
        start_.resize(at + 1, -1);
        size_.resize(at + 1, 0);
        known_.resize(at + 1, 0);
    }
    start_[at] = static_cast<int32_t>(values_.size());
    size_[at] = static_cast<uint32_t>(floats);
    values_.resize(values_.size() + floats);
}

// Answers "send?" for a location. An unreserved location, or a count that differs from the
// reserved size, is always sent and nothing is stored. Otherwise the values are compared bytewise
// with the stored copy: identical bits after a first store mean no send, and any difference is
// stored and sent. Being bytewise, 0.0 and -0.0 count as different.
bool UniformShadow::changed(GLint location, const float* values, size_t count) {
    const auto at = static_cast<size_t>(location);
    if (location < 0 || at >= start_.size() || start_[at] < 0 || size_[at] != count)
        return true;
    float* kept = values_.data() + start_[at];
    if (known_[at] != 0 && std::memcmp(kept, values, count * sizeof(float)) == 0)
        return false;
    std::memcpy(kept, values, count * sizeof(float));
    known_[at] = 1;
    return true;
}

void GlDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    // Draws from the bound vertex stream. A missing stream or a primitive count that yields no
    // vertices draws nothing.
    auto* vb = static_cast<GlBuffer*>(state_.stream.object());
    const uint32_t count = vertexCount(type, primitiveCount);
    if (vb == nullptr || count == 0)
        return;
    // Binds the program, render states, uniforms, textures and attribute layout. If any of that is
    // refused, the draw is skipped.
    if (!prepareDraw(type, vb->name(), state_.streamOffset, state_.streamStride))
        return;
    glDrawArrays(glMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
}

// minIndex and numVertices are ignored. GL gets the index count and adds baseVertex to every
// index.
void GlDevice::drawIndexedPrimitive(PrimitiveType type, int32_t baseVertex, uint32_t /*minIndex*/,
                                    uint32_t /*numVertices*/, uint32_t startIndex,
                                    uint32_t primitiveCount) {
    auto* vb = static_cast<GlBuffer*>(state_.stream.object());
    auto* ib = static_cast<GlBuffer*>(state_.indices.object());
    const uint32_t count = vertexCount(type, primitiveCount);
    if (vb == nullptr || ib == nullptr || count == 0)
        return;
    if (!prepareDraw(type, vb->name(), state_.streamOffset, state_.streamStride))
        return;
    gl().bindElementBuffer(ib->name());
    // Indices are 16-bit, so the start index becomes a byte offset of startIndex × 2, computed in
    // uintptr_t so it cannot wrap in 32 bits.
    glDrawElementsBaseVertex(glMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             byteOffset(uintptr_t{startIndex} * 2), baseVertex);
}

void GlDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) {
    const uint32_t count = vertexCount(type, primitiveCount);
    // The status test comes before the upload, so a device that is not Ok copies nothing.
    if (vertices == nullptr || count == 0 || stride == 0 || status_ != DeviceStatus::Ok)
        return;
    // The layout is built at byte 0 of the stream buffer and the draw starts at vertex offset /
    // stride. For example, offset 960 with stride 32 draws from vertex 30.
    const uint32_t offset = streamVertices_.upload(vertices, count * stride, stride);
    if (!prepareDraw(type, streamVertices_.name, 0, stride))
        return;
    glDrawArrays(glMode(type), static_cast<GLint>(offset / stride), static_cast<GLsizei>(count));
}

void GlDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const uint16_t* indices,
                                      const void* vertices, uint32_t stride) {
    const uint32_t count = vertexCount(type, primitiveCount);
    if (vertices == nullptr || indices == nullptr || count == 0 || stride == 0 ||
        status_ != DeviceStatus::Ok)
        return;
    // Indices count from vertex 0 of the caller's array, so vertices 0 through minIndex +
    // numVertices - 1 are copied. For example, minIndex 10, numVertices 5 and stride 24 upload 360
    // bytes.
    const uint32_t offset =
        streamVertices_.upload(vertices, (minIndex + numVertices) * stride, stride);
    // count is the number of indices here; each takes 2 bytes.
    const uint32_t indexOffset = streamIndices_.upload(indices, count * 2, 2);
    if (!prepareDraw(type, streamVertices_.name, 0, stride))
        return;
    gl().bindElementBuffer(streamIndices_.name);
    // The base vertex offset / stride moves every index to where the vertex copy landed in the
    // stream buffer.
    glDrawElementsBaseVertex(glMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             byteOffset(indexOffset), static_cast<GLint>(offset / stride));
}

// Caches one linked program per key. A failed link is cached too, with id 0, so a bad key is not
// recompiled on every draw; for such keys it returns nullptr.
GlProgram* GlDevice::program(const FfpKey& key) {
    auto found = programs_.find(key);
    if (found != programs_.end())
        return found->second.id != 0 ? &found->second : nullptr;
    FfpSource source = generateFfpSource(key);
    GlProgram p;
    p.id = linkProgram(source.vertex, source.fragment);
    resolveFfpUniforms(p, gl());
    auto [it, inserted] = programs_.emplace(key, p);
    return it->second.id != 0 ? &it->second : nullptr;
}

// Only acts on a linked program. Uniforms the program lacks resolve to -1, and both reserve and
// UniformSender then ignore them.
void GlDevice::resolveFfpUniforms(GlProgram& p, GlStateCache& gl) {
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
        // Each size must equal the float count later given to changed() for that uniform.
        // texMatrix holds kTextureTransformCount matrices, bumpMat one vec4 per stage, and bumpLum
        // one vec2 per stage.
        const std::pair<GLint, size_t> sizes[] = {
            {p.worldView, 16},        {p.projection, 16},   {p.normalMatrix, 16},
            {p.viewport, 4},          {p.pointSize, 1},     {p.texMatrix, 16 * kTextureTransformCount},
            {p.lightDir, 3},          {p.lightDiffuse, 4},  {p.lightSpecular, 4},
            {p.lightAmbient, 4},      {p.matDiffuse, 4},    {p.matAmbient, 4},
            {p.matSpecular, 4},       {p.matEmissive, 4},   {p.matPower, 1},
            {p.globalAmbient, 4},     {p.tfactor, 4},       {p.bumpMat, 4 * kMaxTextureStages},
            {p.bumpLum, 2 * kMaxTextureStages}, {p.alphaRef, 1}};
        for (const auto& [location, floats] : sizes)
            p.sent.reserve(location, floats);
        // glUniform1i writes to the current program, so the program is made current through the
        // state cache first. It stays current after this call.
        gl.useProgram(p.id);
        // Sampler u_samplerN reads texture unit N. A program keeps sampler values, so this is set
        // once at link time.
        for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
            GLint sampler = loc(("u_sampler" + std::to_string(i)).c_str());
            if (sampler >= 0)
                glUniform1i(sampler, static_cast<GLint>(i));
        }
    }
}

void GlDevice::applyRenderStates() {
    const DeviceState& s = state_;
    GlStateCache& g = gl();
    const bool blend = s.rs(RenderState::AlphaBlendEnable) != 0;
    // Blend factors and equation are set only while blending is on; GL ignores them otherwise.
    g.enable(GL_BLEND, blend);
    if (blend) {
        g.blendFunc(glBlend(s.rs(RenderState::SrcBlend)), glBlend(s.rs(RenderState::DestBlend)));
        g.blendEquation(glBlendEq(s.rs(RenderState::BlendOp)));
    }
    // Depth testing requires both a depth surface and a nonzero ZEnable. With the test off GL
    // writes no depth, so the mask is left alone.
    const bool depth = depthSurface_ && s.rs(RenderState::ZEnable);
    g.enable(GL_DEPTH_TEST, depth);
    if (depth) {
        g.depthFunc(glCompare(s.rs(RenderState::ZFunc)));
        g.depthMask(s.rs(RenderState::ZWriteEnable) != 0);
    }
    // Clip-space y is flipped for our top-down targets, which mirrors the
    // winding: a triangle clockwise on screen is counter-clockwise to OpenGL
    // (whose front face stays counter-clockwise).
    const uint32_t cullMode = s.rs(RenderState::CullMode);
    // Any cull mode other than CW or CCW turns culling off.
    const bool cull = cullMode == cull::CW || cullMode == cull::CCW;
    g.enable(GL_CULL_FACE, cull);
    if (cull)
        g.cullFace(cullMode == cull::CW ? GL_FRONT : GL_BACK);
    // Each colour channel is written only if its bit is set in ColorWriteEnable.
    const uint32_t mask = s.rs(RenderState::ColorWriteEnable);
    g.colorMask((mask & colorWrite::Red) != 0, (mask & colorWrite::Green) != 0,
                (mask & colorWrite::Blue) != 0, (mask & colorWrite::Alpha) != 0);
    g.enable(GL_DITHER, s.rs(RenderState::DitherEnable) != 0);
    // FillMode 2 draws polygons as lines; every other value fills them.
    g.polygonMode(s.rs(RenderState::FillMode) == 2 ? GL_LINE : GL_FILL);
    const bool scissor = s.rs(RenderState::ScissorTestEnable) != 0;
    g.enable(GL_SCISSOR_TEST, scissor);
    if (scissor) {
        Rect r = s.scissor;
        // Right and bottom are raised to at least left and top, so width and height are never
        // negative. For example, left 50 and right 40 give width 0.
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        if (windowBound_)
            r = windowRect(r);
        g.scissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    }
    const Viewport& v = s.viewport;
    const auto vy = static_cast<int32_t>(v.y);
    // Only y goes through windowRect, using a zero-width rectangle that spans the viewport's rows
    // and taking its top. x, width and height pass through unchanged.
    const int32_t y = windowBound_ ? windowRect({0, vy, 0, vy + static_cast<int32_t>(v.height)}).top
                                   : vy;
    g.viewport(static_cast<GLint>(v.x), y, static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    g.depthRange(v.minZ, v.maxZ);
}

void GlDevice::applyUniforms(GlProgram& p) {
    const DeviceState& s = state_;
    UniformSender send{p.sent};
    // world × view in the row-vector order that the matrix comment describes.
    const Matrix worldView = s.world * s.view;
    send.matrix(p.worldView, worldView);
    send.matrix(p.projection, s.projection);
    // The normal matrix is the transpose of the inverse of worldView, computed only when the
    // program uses it. If worldView has no inverse, worldView itself is sent.
    if (p.normalMatrix >= 0) {
        std::optional<Matrix> inv = inverse(worldView);
        send.matrix(p.normalMatrix, inv ? transpose(*inv) : worldView);
    }
    const Viewport& v = s.viewport;
    if (p.viewport >= 0) {
        // Sends x, y and the reciprocals of width and height. Sizes are clamped to at least 1, so
        // a zero-width viewport sends 1.0 instead of dividing by zero.
        const float viewport[4] = {static_cast<float>(v.x), static_cast<float>(v.y),
                                   1.0f / static_cast<float>(std::max(v.width, 1u)),
                                   1.0f / static_cast<float>(std::max(v.height, 1u))};
        send.floats(p.viewport, viewport, 4);
    }
    // The PointSize render state holds float bits, which bitsFloat reads back as a float.
    const float pointSize = bitsFloat(s.rs(RenderState::PointSize));
    send.floats(p.pointSize, &pointSize, 1);
    // Sends kTextureTransformCount matrices stored back to back from textureTransforms[0].
    send.matrix(p.texMatrix, s.textureTransforms[0], kTextureTransformCount);
    if (p.lightDir >= 0) {
        // The light direction is negated, taken into view space by the view matrix and normalized.
        Vector3 l = normalize(-transformNormal(s.light.direction, s.view));
        const float direction[3] = {l.x, l.y, l.z};
        send.floats(p.lightDir, direction, 3);
    }
    send.color(p.lightDiffuse, s.light.diffuse);
    send.color(p.lightSpecular, s.light.specular);
    send.color(p.lightAmbient, s.light.ambient);
    send.color(p.matDiffuse, s.material.diffuse);
    send.color(p.matAmbient, s.material.ambient);
    send.color(p.matSpecular, s.material.specular);
    send.color(p.matEmissive, s.material.emissive);
    send.floats(p.matPower, &s.material.power, 1);
    // The Ambient and TextureFactor render states are packed ARGB words, unpacked by
    // colorFromArgb.
    send.color(p.globalAmbient, colorFromArgb(s.rs(RenderState::Ambient)));
    send.color(p.tfactor, colorFromArgb(s.rs(RenderState::TextureFactor)));
    // Gathers both arrays when either uniform exists. Stage i's 2×2 matrix lands in mats[4i..4i+3]
    // and its scale and offset in lums[2i..2i+1]; stage 1, for example, uses mats[4..7] and
    // lums[2..3]. The stage states hold float bits.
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
        if (p.bumpMat >= 0 && p.sent.changed(p.bumpMat, mats.data(), mats.size()))
            glUniform4fv(p.bumpMat, kMaxTextureStages, mats.data());
        if (p.bumpLum >= 0 && p.sent.changed(p.bumpLum, lums.data(), lums.size()))
            glUniform2fv(p.bumpLum, kMaxTextureStages, lums.data());
    }
    // Sends the low 8 bits of AlphaRef unscaled, as 0 to 255. For example, 0x180 sends 128.0.
    const auto alphaRef = static_cast<float>(s.rs(RenderState::AlphaRef) & 0xFF);
    send.floats(p.alphaRef, &alphaRef, 1);
}

// key is null on the effect path. There every stage is handled, and an empty stage is bound to
// texture 0. With a key, a stage whose colorOp is 0 is skipped entirely. A stage with no texture
// is also left as it was.
void GlDevice::applyTextures(const FfpKey* key) {
    GlStateCache& g = gl();
    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        const auto* tex = static_cast<const GlTexture*>(state_.textures[i].object());
        if (key != nullptr && key->stages[i].colorOp == 0)
            continue;
        if (tex == nullptr) {
            // An effect's empty texture reads (0, 0, 0, 1) as in Direct3D 9 (the
            // incomplete default texture), never a texture an earlier draw left.
            if (key == nullptr)
                g.bindTexture(i, 0);
            continue;
        }
        g.bindTexture(i, tex->name());
        // Magnification is linear at Linear or above. Minification combines the min filter with
        // the mip filter: Point picks the nearest mip level, Linear or above blends levels, and
        // other values use no mipmaps. For example, a Linear min filter with Point mips gives
        // GL_LINEAR_MIPMAP_NEAREST.
        const bool magLinear = state_.ss(i, SamplerState::MagFilter) >= filter::Linear;
        const bool minLinear = state_.ss(i, SamplerState::MinFilter) >= filter::Linear;
        const uint32_t mip = state_.ss(i, SamplerState::MipFilter);
        GLenum minFilter = minLinear ? GL_LINEAR : GL_NEAREST;
        if (mip == filter::Point)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
        if (mip >= filter::Linear)
            minFilter = minLinear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
        // Each stage has its own sampler object carrying wrap modes and filters. Once bound to the
        // unit, it overrides the texture's own parameters.
        g.samplerParameters(
            i, samplers_[i], static_cast<GLint>(glAddress(state_.ss(i, SamplerState::AddressU))),
            static_cast<GLint>(glAddress(state_.ss(i, SamplerState::AddressV))),
            magLinear ? GL_LINEAR : GL_NEAREST, static_cast<GLint>(minFilter));
        g.bindSampler(i, samplers_[i]);
    }
}

// Does nothing when gl().newLayout reports no change for this buffer, base, stride and format.
void GlDevice::applyLayout(GLuint vbo, uint32_t base, uint32_t stride) {
    const uint32_t format = state_.fvf;
    if (!gl().newLayout(vbo, base, stride, format))
        return;
    // glVertexAttribPointer captures the currently bound array buffer, so the buffer must be bound
    // before the loop.
    gl().bindArrayBuffer(vbo);
    // Offsets follow the vertex format's order: position, normal, point size, diffuse, specular,
    // then texture coordinates. For example, position, diffuse and one texture set with stride 24
    // put diffuse at byte 12 and Tex0 at byte 16.
    uint32_t offset = base;
    uint32_t enabled = 0;
    auto attrib = [&](GLuint loc, GLint size, GLenum type, GLboolean normalized, uint32_t bytes) {
        enabled |= 1u << loc;
        glVertexAttribPointer(loc, size, type, normalized, static_cast<GLsizei>(stride),
                              byteOffset(offset));
        offset += bytes;
    };
    // Pretransformed positions carry four floats (16 bytes); all others carry three.
    if ((format & fvf::PositionMask) == fvf::XYZRHW) {
        attrib(ffpAttrib::Position, 4, GL_FLOAT, GL_FALSE, 16);
    } else {
        attrib(ffpAttrib::Position, 3, GL_FLOAT, GL_FALSE, 12);
    }
    if (format & fvf::Normal)
        attrib(ffpAttrib::Normal, 3, GL_FLOAT, GL_FALSE, 12);
    // The point size field gets no attribute; its 4 bytes are only skipped.
    if (format & fvf::PointSize)
        offset += 4;
    // Vertex colours are 0xAARRGGBB words: B, G, R, A bytes in memory.
    if (format & fvf::Diffuse)
        attrib(ffpAttrib::Diffuse, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    if (format & fvf::Specular)
        attrib(ffpAttrib::Specular, GL_BGRA, GL_UNSIGNED_BYTE, GL_TRUE, 4);
    // At most two texture coordinate sets are read, each two floats.
    const uint32_t sets = std::min((format & fvf::TexCountMask) >> fvf::TexCountShift, 2u);
    for (uint32_t i = 0; i < sets; ++i)
        attrib(ffpAttrib::Tex0 + i, 2, GL_FLOAT, GL_FALSE, 8);
    // The bitmask holds one bit per attribute location used.
    gl().enableAttributes(enabled);
}

bool GlDevice::prepareDraw(PrimitiveType type, GLuint vbo, uint32_t base, uint32_t stride) {
    // Refuses a device that is not Ok, a zero stride, or a vertex format with no position bits.
    if (status_ != DeviceStatus::Ok || stride == 0 || (state_.fvf & fvf::PositionMask) == 0)
        return false;
    if (!bindTargets())
        return false;
    const bool points = type == PrimitiveType::PointList;
    // With an active effect, the current pass's variant is chosen for this state and primitive
    // type. It is made current before any uniform is written, because glUniform* targets the
    // current program. Device uniforms go first, then the effect's parameters. Without an effect,
    // a fixed-function program is looked up by a key built from the state.
    if (activeEffect_ != nullptr) {
        GlEffectVariant* v = effectVariant(*activeEffect_, points);
        if (v == nullptr)
            return false;
        gl().useProgram(v->ffp.id);
        applyRenderStates();
        applyUniforms(v->ffp);
        uploadEffectParameters(*activeEffect_, *v);
        applyTextures(nullptr);
    } else {
        const FfpKey key = makeFfpKey(state_, state_.fvf, points);
        GlProgram* p = program(key);
        if (p == nullptr)
            return false;
        gl().useProgram(p->id);
        applyRenderStates();
        applyUniforms(*p);
        applyTextures(&key);
    }
    // The layout is applied last on both paths.
    applyLayout(vbo, base, stride);
    return true;
}

}  // namespace lumivane::gfx
