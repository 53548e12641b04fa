// Drawing on the OpenGL device: the draw calls, applying the device state
// to OpenGL before each draw, and the cache of fixed-function programs.

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/gfx/gl_device_internal.h"
#include "platform/system/diagnostics.h"

namespace lumivane::gfx {

namespace {

const void* byteOffset(uintptr_t offset) {
    return reinterpret_cast<const void*>(offset);
}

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

GLuint linkProgram(const std::string& vertex, const std::string& fragment, std::string* log) {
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

namespace {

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

}  // namespace

void GlDevice::drawPrimitive(PrimitiveType type, uint32_t startVertex, uint32_t primitiveCount) {
    auto* vb = static_cast<GlBuffer*>(state_.stream.object());
    const uint32_t count = vertexCount(type, primitiveCount);
    if (vb == nullptr || count == 0)
        return;
    if (!prepareDraw(type, vb->name(), state_.streamOffset, state_.streamStride))
        return;
    glDrawArrays(glMode(type), static_cast<GLint>(startVertex), static_cast<GLsizei>(count));
}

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
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, ib->name());
    glDrawElementsBaseVertex(glMode(type), static_cast<GLsizei>(count), GL_UNSIGNED_SHORT,
                             byteOffset(uintptr_t{startIndex} * 2), baseVertex);
}

void GlDevice::drawPrimitiveUP(PrimitiveType type, uint32_t primitiveCount, const void* vertices,
                               uint32_t stride) {
    const uint32_t count = vertexCount(type, primitiveCount);
    if (vertices == nullptr || count == 0 || stride == 0 || status_ != DeviceStatus::Ok)
        return;
    const uint32_t offset = streamVertices_.upload(vertices, count * stride);
    if (!prepareDraw(type, streamVertices_.name, offset, stride))
        return;
    glDrawArrays(glMode(type), 0, static_cast<GLsizei>(count));
}

void GlDevice::drawIndexedPrimitiveUP(PrimitiveType type, uint32_t minIndex, uint32_t numVertices,
                                      uint32_t primitiveCount, const uint16_t* indices,
                                      const void* vertices, uint32_t stride) {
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

const GlProgram* GlDevice::program(const FfpKey& key) {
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

void GlDevice::resolveFfpUniforms(GlProgram& p) {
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

void GlDevice::applyRenderStates() {
    const DeviceState& s = state_;
    if (s.rs(RenderState::AlphaBlendEnable)) {
        glEnable(GL_BLEND);
        glBlendFunc(glBlend(s.rs(RenderState::SrcBlend)), glBlend(s.rs(RenderState::DestBlend)));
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
    if (s.rs(RenderState::ScissorTestEnable)) {
        Rect r = s.scissor;
        r.right = std::max(r.right, r.left);
        r.bottom = std::max(r.bottom, r.top);
        if (windowBound_)
            r = windowRect(r);
        glEnable(GL_SCISSOR_TEST);
        glScissor(r.left, r.top, r.right - r.left, r.bottom - r.top);
    } else {
        glDisable(GL_SCISSOR_TEST);
    }
    const Viewport& v = s.viewport;
    const auto vy = static_cast<int32_t>(v.y);
    const int32_t y = windowBound_ ? windowRect({0, vy, 0, vy + static_cast<int32_t>(v.height)}).top
                                   : vy;
    glViewport(static_cast<GLint>(v.x), y, static_cast<GLsizei>(v.width),
               static_cast<GLsizei>(v.height));
    glDepthRange(v.minZ, v.maxZ);
}

void GlDevice::applyUniforms(const GlProgram& p) {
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

void GlDevice::applyTextures(const FfpKey* key) {
    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        const auto* tex = static_cast<const GlTexture*>(state_.textures[i].object());
        if (key != nullptr && key->stages[i].colorOp == 0)
            continue;
        if (tex == nullptr) {
            // An effect's empty texture reads (0, 0, 0, 1) as in Direct3D 9 (the
            // incomplete default texture), never a texture an earlier draw left.
            if (key == nullptr) {
                glActiveTexture(GL_TEXTURE0 + i);
                glBindTexture(GL_TEXTURE_2D, 0);
            }
            continue;
        }
        glActiveTexture(GL_TEXTURE0 + i);
        glBindTexture(GL_TEXTURE_2D, tex->name());
        const GLuint sampler = samplers_[i];
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_S,
                            static_cast<GLint>(glAddress(state_.ss(i, SamplerState::AddressU))));
        glSamplerParameteri(sampler, GL_TEXTURE_WRAP_T,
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

void GlDevice::applyLayout(GLuint vbo, uint32_t base, uint32_t stride) {
    const uint32_t format = state_.fvf;
    glBindBuffer(GL_ARRAY_BUFFER, vbo);
    uint32_t offset = base;
    auto attrib = [&](GLuint loc, GLint size, GLenum type, GLboolean normalized, uint32_t bytes) {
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

bool GlDevice::prepareDraw(PrimitiveType type, GLuint vbo, uint32_t base, uint32_t stride) {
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

}  // namespace lumivane::gfx
