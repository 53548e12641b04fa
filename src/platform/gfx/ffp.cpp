/*
 * Turns the device state that shapes fixed-function programs into an FfpKey and generates GLSL 330
 * vertex and fragment sources from that key. makeFfpKey normalises the state, for example by
 * dropping lighting for pre-transformed vertices and turning reads of unbound textures into
 * pass-through, so that states that draw alike share a key. makeEffectVertexKey reuses it and
 * keeps only texture-coordinate pass-through stages. FfpKeyHash hashes the key's raw bytes.
 * generateFfpSource runs vertexSource and fragmentSource, which agree on the varyings v_diffuse,
 * v_specular and v_tcN, and on the stage count given by activeStages.
 */
#include "platform/gfx/ffp.h"

#include <cstring>
#include <initializer_list>
#include <string_view>
#include <type_traits>

namespace lumivane::gfx {

// Padding bytes would have unspecified values, so two equal keys could hash differently; the build
// fails if any appear.
static_assert(std::has_unique_object_representations_v<FfpKey>, "the key is hashed as bytes");

namespace {

uint32_t texSetCount(uint32_t format) {
    return (format & fvf::TexCountMask) >> fvf::TexCountShift;
}
bool isRhw(uint32_t format) {
    return (format & fvf::PositionMask) == fvf::XYZRHW;
}

// `which` is a selector value. Only the selector bits of each argument are compared, so modifier
// bits do not matter. Disable reads nothing, the two Select ops read one argument, and every other
// op is treated as reading both.
bool readsArg(uint32_t op, uint32_t arg1, uint32_t arg2, uint32_t which) {
    auto sel = [](uint32_t a) { return a & textureArg::SelectMask; };
    switch (op) {
        case textureOp::Disable:
            return false;
        case textureOp::SelectArg1:
            return sel(arg1) == which;
        case textureOp::SelectArg2:
            return sel(arg2) == which;
        default:
            return sel(arg1) == which || sel(arg2) == which;
    }
}

bool isBump(uint32_t op) {
    return op == textureOp::BumpEnvMap || op == textureOp::BumpEnvMapLuminance;
}

// A stage op that reads an unbound texture passes the current value through,
// so untextured geometry drawn with the default stage states shows its colours.
void passThroughIfUnbound(uint8_t& op, uint8_t& arg1, bool hasTexture) {
    // Each call checks a single argument, passed in as arg1. Once it triggers, the whole op
    // becomes SelectArg1 of Current, so the stage then outputs cur whatever its other argument is.
    if (!hasTexture && readsArg(op, arg1, 0, textureArg::Texture)) {
        op = textureOp::SelectArg1;
        arg1 = textureArg::Current;
    }
}

// Returns the code that materialColor maps: 1 for the vertex diffuse colour, 2 for the vertex
// specular colour, and 0 for the material uniform. A vertex colour is used only when ColorVertex
// is on and the layout actually carries that colour; otherwise the material is used.
uint8_t resolveSource(uint32_t source, uint32_t format, bool colorVertex) {
    if (colorVertex && source == materialSource::Color1 && (format & fvf::Diffuse))
        return 1;
    if (colorVertex && source == materialSource::Color2 && (format & fvf::Specular))
        return 2;
    return 0;
}

// The low three bits of the index pick the coordinate set (0..7), and bits 16..19 give the
// generation mode, stored shifted down. The low byte of the flags is the transform's component
// count. projected needs a count of at least 2 because the fragment program divides by component
// count - 1. For pre-transformed vertices the count and the generation mode are forced to 0, which
// also keeps projected at 0.
void setCoordinates(FfpStageKey& s, const DeviceState& state, uint32_t stage, bool rhw) {
    const uint32_t index = state.tss(stage, TextureStageState::TexCoordIndex);
    s.texCoordSet = static_cast<uint8_t>(index & 0x7);
    s.texGen = rhw ? 0 : static_cast<uint8_t>((index >> 16) & 0xF);
    const uint32_t flags = state.tss(stage, TextureStageState::TextureTransformFlags);
    s.transformCount = rhw ? 0 : static_cast<uint8_t>(flags & 0xFF);
    s.projected = (flags & textureTransform::Projected) && s.transformCount >= 2 ? 1 : 0;
}

}  // namespace

// Any value outside the listed cases yields "true", so the fragment is kept.
const char* alphaTestCondition(uint32_t func) {
    switch (func) {
        case cmp::Never:
            return "false";
        case cmp::Less:
            return "a < ref";
        case cmp::Equal:
            return "a == ref";
        case cmp::LessEqual:
            return "a <= ref";
        case cmp::Greater:
            return "a > ref";
        case cmp::NotEqual:
            return "a != ref";
        case cmp::GreaterEqual:
            return "a >= ref";
        default:
            return "true";
    }
}

size_t FfpKeyHash::operator()(const FfpKey& key) const {
    unsigned char bytes[sizeof key];
    std::memcpy(bytes, &key, sizeof key);
    // FNV-1a over the key's bytes, using the 64-bit offset basis and prime. Where size_t is
    // narrower, the result is truncated.
    uint64_t h = 1469598103934665603ull;
    for (unsigned char b : bytes)
        h = (h ^ b) * 1099511628211ull;
    return static_cast<size_t>(h);
}

FfpKey makeFfpKey(const DeviceState& state, uint32_t format, bool pointList) {
    FfpKey key;
    // Masking keeps layout bits that do not change the program from splitting one program into
    // several keys.
    key.fvf = format &
              (fvf::PositionMask | fvf::Normal | fvf::Diffuse | fvf::Specular | fvf::TexCountMask);
    // Pre-transformed vertices pass untouched: no lighting, no coordinate
    // generation, no texture transforms.
    const bool rhw = isRhw(format);
    if (!rhw && state.rs(RenderState::Lighting)) {
        key.lighting = 1;
        // Only a single directional light is emulated. With another light type, or with the light
        // off, only global ambient and emissive light remain.
        key.lightEnabled = state.lightEnabled && state.light.type == LightType::Directional ? 1 : 0;
        key.localViewer = state.rs(RenderState::LocalViewer) ? 1 : 0;
        key.normalizeNormals = state.rs(RenderState::NormalizeNormals) ? 1 : 0;
        const bool colorVertex = state.rs(RenderState::ColorVertex) != 0;
        key.diffuseSource =
            resolveSource(state.rs(RenderState::DiffuseMaterialSource), format, colorVertex);
        key.ambientSource =
            resolveSource(state.rs(RenderState::AmbientMaterialSource), format, colorVertex);
        key.specularSource =
            resolveSource(state.rs(RenderState::SpecularMaterialSource), format, colorVertex);
        key.emissiveSource =
            resolveSource(state.rs(RenderState::EmissiveMaterialSource), format, colorVertex);
    }
    // Taken even without lighting, because the fragment program adds v_specular whenever this flag
    // is set.
    key.specular = state.rs(RenderState::SpecularEnable) ? 1 : 0;
    key.pointSprite = pointList && state.rs(RenderState::PointSpriteEnable) ? 1 : 0;
    key.flatShade = state.rs(RenderState::ShadeMode) == shade::Flat ? 1 : 0;
    if (state.rs(RenderState::AlphaTestEnable))
        key.alphaFunc = static_cast<uint8_t>(state.rs(RenderState::AlphaFunc));

    // Stops at the first disabled stage. Every later stage keeps colorOp 0, which is what
    // activeStages counts on.
    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        const uint32_t colorOp = state.tss(i, TextureStageState::ColorOp);
        if (colorOp == textureOp::Disable || colorOp == 0)
            break;
        FfpStageKey& s = key.stages[i];
        s.hasTexture = state.textures[i] ? 1 : 0;
        s.colorOp = static_cast<uint8_t>(colorOp);
        s.colorArg1 = static_cast<uint8_t>(state.tss(i, TextureStageState::ColorArg1));
        s.colorArg2 = static_cast<uint8_t>(state.tss(i, TextureStageState::ColorArg2));
        s.alphaOp = static_cast<uint8_t>(state.tss(i, TextureStageState::AlphaOp));
        s.alphaArg1 = static_cast<uint8_t>(state.tss(i, TextureStageState::AlphaArg1));
        s.alphaArg2 = static_cast<uint8_t>(state.tss(i, TextureStageState::AlphaArg2));
        // Bump ops keep their op unchanged so that the next stage's check on the previous stage's
        // op still sees a bump op; opExpr turns them into cur in any case.
        if (!isBump(s.colorOp)) {
            passThroughIfUnbound(s.colorOp, s.colorArg1, s.hasTexture);
            passThroughIfUnbound(s.colorOp, s.colorArg2, s.hasTexture);
        }
        passThroughIfUnbound(s.alphaOp, s.alphaArg1, s.hasTexture);
        passThroughIfUnbound(s.alphaOp, s.alphaArg2, s.hasTexture);
        // Untextured stages leave their coordinate fields at 0, so coordinate state they never use
        // cannot split the key.
        if (s.hasTexture)
            setCoordinates(s, state, i, rhw);
    }
    return key;
}

// Keeps the lighting and flag fields from makeFfpKey but rebuilds the stages. The first
// kEffectTexCoords stages become textured SelectArg1 stages, so vertexSource emits v_tc0 and v_tc1
// whether or not a texture is bound. Every later stage keeps colorOp 0, so activeStages returns
// kEffectTexCoords.
FfpKey makeEffectVertexKey(const DeviceState& state, uint32_t format, bool pointList) {
    FfpKey key = makeFfpKey(state, format, pointList);
    for (uint32_t i = 0; i < kMaxTextureStages; ++i) {
        FfpStageKey& s = key.stages[i];
        s = {};
        if (i >= kEffectTexCoords)
            continue;
        s.colorOp = textureOp::SelectArg1;
        s.hasTexture = 1;
        setCoordinates(s, state, i, isRhw(format));
    }
    return key;
}

namespace {

std::string num(uint32_t i) {
    return std::to_string(i);
}

// Joins pieces with one allocation (and keeps GCC's -Wrestrict quiet about
// chains of operator+).
std::string cat(std::initializer_list<std::string_view> parts) {
    // Sums the sizes first so that the output reserves its memory once.
    size_t size = 0;
    for (std::string_view p : parts)
        size += p.size();
    std::string out;
    out.reserve(size);
    for (std::string_view p : parts)
        out.append(p);
    return out;
}

// u_texMatrix has one entry per stage index; vertexSource indexes it by stage, not by coordinate
// set.
const char* kVertexUniforms = R"(uniform mat4 u_worldView;
uniform mat4 u_projection;
uniform mat4 u_normalMatrix;
uniform vec4 u_viewport;
uniform float u_pointSize;
uniform mat4 u_texMatrix[8];
uniform vec3 u_lightDir;
uniform vec4 u_lightDiffuse;
uniform vec4 u_lightSpecular;
uniform vec4 u_lightAmbient;
uniform vec4 u_matDiffuse;
uniform vec4 u_matAmbient;
uniform vec4 u_matSpecular;
uniform vec4 u_matEmissive;
uniform float u_matPower;
uniform vec4 u_globalAmbient;
)";

const char* materialColor(uint8_t source, const char* material) {
    switch (source) {
        case 1:
            return "a_diffuse";
        case 2:
            return "a_specular";
        default:
            return material;
    }
}

// AlphaReplicate is applied before Complement, so with both set an alpha of 0.25 gives (0.75,
// 0.75, 0.75, 0.75). An unknown selector reads as zero. Texture names t<stage>, which is the
// sample taken earlier in the same stage.
std::string argExpr(uint32_t arg, uint32_t stage) {
    std::string e;
    switch (arg & textureArg::SelectMask) {
        case textureArg::Diffuse:
            e = "v_diffuse";
            break;
        case textureArg::Current:
            e = "cur";
            break;
        case textureArg::Texture:
            e = cat({"t", num(stage)});
            break;
        case textureArg::TFactor:
            e = "u_tfactor";
            break;
        case textureArg::Specular:
            e = "v_specular";
            break;
        default:
            e = "vec4(0.0)";
            break;
    }
    if (arg & textureArg::AlphaReplicate)
        e = cat({"(", e, ").aaaa"});
    if (arg & textureArg::Complement)
        e = cat({"(vec4(1.0) - ", e, ")"});
    return e;
}

// Builds a GLSL expression from the two argument expressions. The Blend ops mix from a2 toward a1
// by the chosen alpha. BlendTextureAlpha uses this stage's sample t<stage>.
std::string opExpr(uint32_t op, const std::string& a1, const std::string& a2, uint32_t stage) {
    const std::string t = cat({"t", num(stage)});
    switch (op) {
        case textureOp::SelectArg1:
            return a1;
        case textureOp::SelectArg2:
            return a2;
        case textureOp::Modulate:
            return cat({a1, " * ", a2});
        case textureOp::Modulate2x:
            return cat({a1, " * ", a2, " * 2.0"});
        case textureOp::Modulate4x:
            return cat({a1, " * ", a2, " * 4.0"});
        case textureOp::Add:
            return cat({a1, " + ", a2});
        case textureOp::AddSigned:
            return cat({a1, " + ", a2, " - vec4(0.5)"});
        case textureOp::AddSigned2x:
            return cat({"(", a1, " + ", a2, " - vec4(0.5)) * 2.0"});
        case textureOp::Subtract:
            return cat({a1, " - ", a2});
        case textureOp::AddSmooth:
            return cat({a1, " + ", a2, " - ", a1, " * ", a2});
        case textureOp::BlendDiffuseAlpha:
            return cat({"mix(", a2, ", ", a1, ", v_diffuse.a)"});
        case textureOp::BlendTextureAlpha:
            return cat({"mix(", a2, ", ", a1, ", ", t, ".a)"});
        case textureOp::BlendFactorAlpha:
            return cat({"mix(", a2, ", ", a1, ", u_tfactor.a)"});
        case textureOp::BlendCurrentAlpha:
            return cat({"mix(", a2, ", ", a1, ", cur.a)"});
        case textureOp::DotProduct3:
            // Gives 4 times the dot product of the arguments' RGB minus 0.5, replicated to all
            // channels. For example, (1, 0.5, 0.5) with itself gives 4 × 0.25 = 1.
            return cat({"vec4(4.0 * dot((", a1, ").rgb - 0.5, (", a2, ").rgb - 0.5))"});
        default:
            return "cur";  // bump mapping and unsupported ops pass the current value on
    }
}

// Counts the leading stages that have a nonzero colorOp.
uint32_t activeStages(const FfpKey& key) {
    uint32_t n = 0;
    while (n < kMaxTextureStages && key.stages[n].colorOp != 0)
        ++n;
    return n;
}

std::string vertexSource(const FfpKey& key) {
    const bool rhw = (key.fvf & fvf::PositionMask) == fvf::XYZRHW;
    const bool hasNormal = (key.fvf & fvf::Normal) != 0;
    const bool hasDiffuse = (key.fvf & fvf::Diffuse) != 0;
    const bool hasSpecular = (key.fvf & fvf::Specular) != 0;
    const uint32_t sets = texSetCount(key.fvf);
    const std::string_view interp = key.flatShade ? "flat " : "";

    std::string s = "#version 330 core\n";
    // All four base attributes are always declared, at the ffpAttrib locations, even when the
    // layout lacks them. Coordinate sets follow from location 4, one per set in the layout.
    s += "layout(location = 0) in vec4 a_position;\n";
    s += "layout(location = 1) in vec3 a_normal;\n";
    s += "layout(location = 2) in vec4 a_diffuse;\n";
    s += "layout(location = 3) in vec4 a_specular;\n";
    for (uint32_t i = 0; i < sets; ++i)
        s += cat({"layout(location = ", num(4 + i), ") in vec4 a_tex", num(i), ";\n"});
    s += kVertexUniforms;
    s += cat({interp, "out vec4 v_diffuse;\n"});
    s += cat({interp, "out vec4 v_specular;\n"});
    const uint32_t stages = activeStages(key);
    // Emits v_tcN under the same hasTexture condition that fragmentSource uses for its inputs, so
    // the names on both sides match.
    for (uint32_t i = 0; i < stages; ++i) {
        if (key.stages[i].hasTexture)
            s += cat({"out vec4 v_tc", num(i), ";\n"});
    }
    s += "void main() {\n";
    if (rhw) {
        // Screen coordinates: Direct3D's pixel centres are at integers, OpenGL's
        // at half integers; y runs down as in our top-down render targets.
        s += "    float w = a_position.w != 0.0 ? 1.0 / a_position.w : 1.0;\n";
        // If the viewport origin is 0 and u_viewport.z is 1/640, x = 0 gives (0.5 × 2/640) - 1,
        // which is the centre of the first pixel.
        s += "    vec2 ndc = (a_position.xy + 0.5 - u_viewport.xy) * 2.0 * u_viewport.zw - 1.0;\n";
        s += "    gl_Position = vec4(ndc, a_position.z * 2.0 - 1.0, 1.0) * w;\n";
        // Camera-space texture generation has no view position here, so it produces constants.
        s += "    vec4 viewPos = vec4(0.0);\n";
    } else {
        s += "    vec4 viewPos = u_worldView * vec4(a_position.xyz, 1.0);\n";
        s += "    vec4 c = u_projection * viewPos;\n";
        s += "    c.x += c.w * u_viewport.z;\n";  // half a pixel right
        s += "    c.y -= c.w * u_viewport.w;\n";  // and down
        s += "    c.y = -c.y;\n";                 // row 0 at the top of every target
        s += "    c.z = 2.0 * c.z - c.w;\n";      // depth [0, w] to [-w, w]
        s += "    gl_Position = c;\n";
    }
    s += "    gl_PointSize = u_pointSize;\n";
    // The normal is transformed only when the layout has one and the vertices are not
    // pre-transformed. Otherwise it is zero, which leaves just ambient and emissive light.
    if (hasNormal && !rhw) {
        s += "    vec3 n = (u_normalMatrix * vec4(a_normal, 0.0)).xyz;\n";
        if (key.normalizeNormals)
            s += "    n = normalize(n);\n";
    } else {
        s += "    vec3 n = vec3(0.0);\n";
    }

    // Colour is material ambient times ambient light, plus material diffuse times diffuse light,
    // plus emissive. Alpha comes from the diffuse material. The specular light goes separately
    // into v_specular.
    if (key.lighting) {
        s += cat({"    vec4 md = ", materialColor(key.diffuseSource, "u_matDiffuse"), ";\n"});
        s += cat({"    vec4 ma = ", materialColor(key.ambientSource, "u_matAmbient"), ";\n"});
        s += cat({"    vec4 ms = ", materialColor(key.specularSource, "u_matSpecular"), ";\n"});
        s += cat({"    vec4 me = ", materialColor(key.emissiveSource, "u_matEmissive"), ";\n"});
        s += "    vec3 ambient = u_globalAmbient.rgb;\n";
        s += "    vec3 diffuse = vec3(0.0);\n";
        s += "    vec3 specularLight = vec3(0.0);\n";
        if (key.lightEnabled) {
            s += "    ambient += u_lightAmbient.rgb;\n";
            s += "    float nl = dot(n, u_lightDir);\n";
            s += "    diffuse = u_lightDiffuse.rgb * max(nl, 0.0);\n";
            if (key.specular) {
                // A local viewer takes the half vector toward the eye from the vertex position;
                // otherwise the view direction is fixed along -z. u_lightDir points toward the
                // light, because a positive dot(n, u_lightDir) lights the surface.
                s += key.localViewer
                         ? "    vec3 h = normalize(u_lightDir - normalize(viewPos.xyz));\n"
                         : "    vec3 h = normalize(u_lightDir + vec3(0.0, 0.0, -1.0));\n";
                // The nl > 0 check keeps surfaces facing away from the light free of highlights.
                s += "    if (nl > 0.0) specularLight = u_lightSpecular.rgb * pow(max(dot(n, h), "
                     "0.0), "
                     "u_matPower);\n";
            }
        }
        s += "    v_diffuse = clamp(vec4(ma.rgb * ambient + md.rgb * diffuse + me.rgb, md.a), 0.0, "
             "1.0);\n";
        s += "    v_specular = clamp(vec4(ms.rgb * specularLight, ms.a), 0.0, 1.0);\n";
    } else {
        // Without lighting, the vertex colours pass through unchanged, with white diffuse and
        // black specular when the layout lacks them.
        s += hasDiffuse ? "    v_diffuse = a_diffuse;\n" : "    v_diffuse = vec4(1.0);\n";
        s += hasSpecular ? "    v_specular = a_specular;\n" : "    v_specular = vec4(0.0);\n";
    }

    for (uint32_t i = 0; i < stages; ++i) {
        const FfpStageKey& st = key.stages[i];
        if (!st.hasTexture)
            continue;
        std::string in;
        // The cases compare against texCoordGen values shifted down by 16, matching how
        // setCoordinates stores texGen.
        switch (st.texGen) {
            case texCoordGen::CameraSpaceNormal >> 16:
                in = "vec4(n, 1.0)";
                break;
            case texCoordGen::CameraSpacePosition >> 16:
                in = "vec4(viewPos.xyz, 1.0)";
                break;
            case texCoordGen::CameraSpaceReflectionVector >> 16:
                in = "vec4(reflect(normalize(viewPos.xyz), normalize(n)), 1.0)";
                break;
            default:
                // Direct3D expands a two-component set to (u, v, 1, 0) before the
                // texture transform, so a 2-D transform's translation is its third row.
                in = st.texCoordSet < sets
                         ? cat({"vec4(a_tex", num(st.texCoordSet), ".xy, 1.0, 0.0)"})
                         : std::string("vec4(0.0, 0.0, 1.0, 0.0)");
                break;
        }
        // A count of 1 to 4 applies the stage's full matrix to the vec4; any other count passes
        // the input through unchanged.
        if (st.transformCount >= 1 && st.transformCount <= 4) {
            s += cat({"    v_tc", num(i), " = u_texMatrix[", num(i), "] * ", in, ";\n"});
        } else {
            s += cat({"    v_tc", num(i), " = ", in, ";\n"});
        }
    }
    s += "}\n";
    return s;
}

std::string fragmentSource(const FfpKey& key) {
    const uint32_t stages = activeStages(key);
    const std::string_view interp = key.flatShade ? "flat " : "";
    std::string s = "#version 330 core\n";
    // The interpolation qualifiers here must match the vertex program's outputs, so both sides use
    // the same flatShade test.
    s += cat({interp, "in vec4 v_diffuse;\n"});
    s += cat({interp, "in vec4 v_specular;\n"});
    for (uint32_t i = 0; i < stages; ++i) {
        if (!key.stages[i].hasTexture)
            continue;
        s += cat({"in vec4 v_tc", num(i), ";\n"});
        s += cat({"uniform sampler2D u_sampler", num(i), ";\n"});
    }
    s += "uniform vec4 u_tfactor;\n";
    s += "uniform vec4 u_bumpMat[8];\n";  // (M00, M01, M10, M11)
    s += "uniform vec2 u_bumpLum[8];\n";  // (scale, offset)
    s += "uniform float u_alphaRef;\n";
    s += "out vec4 o_color;\n";
    s += "void main() {\n";
    // The first stage's Current argument is the interpolated diffuse colour.
    s += "    vec4 cur = v_diffuse;\n";
    for (uint32_t i = 0; i < stages; ++i) {
        const FfpStageKey& st = key.stages[i];
        const std::string n = num(i);
        if (st.hasTexture) {
            std::string coord;
            // Point sprites give every textured stage the position across the sprite and ignore
            // v_tcN.
            if (key.pointSprite) {
                coord = "gl_PointCoord";
            } else if (st.projected) {
                // With a count of 4 this picks 'w', and with 2 it picks 'y'. projected is set only
                // when the count is at least 2.
                const char component[2] = {"xyzw"[st.transformCount - 1], '\0'};
                coord = cat({"v_tc", n, ".xy / v_tc", n, ".", component});
            } else {
                coord = cat({"v_tc", n, ".xy"});
            }
            s += cat({"    vec2 tc", n, " = ", coord, ";\n"});
            const FfpStageKey* prev = i > 0 ? &key.stages[i - 1] : nullptr;
            // The previous stage's bump sample offsets these coordinates through its 2×2 matrix:
            // du = t.x·M00 + t.y·M10 and dv = t.x·M01 + t.y·M11.
            if (prev && isBump(prev->colorOp) && prev->hasTexture) {
                const std::string p = num(i - 1);
                s += cat({"    tc", n, " += vec2(dot(t", p, ".xy, u_bumpMat[", p, "].xz), dot(t", p,
                          ".xy, u_bumpMat[", p, "].yw));\n"});
            }
            s += cat({"    vec4 t", n, " = texture(u_sampler", n, ", tc", n, ");\n"});
            // Luminance bump mapping also scales this stage's colour by the previous sample's z
            // times scale plus offset, clamped to 0..1.
            if (prev && prev->colorOp == textureOp::BumpEnvMapLuminance && prev->hasTexture) {
                const std::string p = num(i - 1);
                s += cat({"    t", n, ".rgb *= clamp(t", p, ".z * u_bumpLum[", p,
                          "].x + u_bumpLum[", p, "].y, 0.0, 1.0);\n"});
            }
        }
        const std::string rgb =
            opExpr(st.colorOp, argExpr(st.colorArg1, i), argExpr(st.colorArg2, i), i);
        // A disabled alpha op keeps the current alpha. Colour and alpha are computed separately,
        // then clamped on every stage.
        const std::string alpha =
            st.alphaOp == textureOp::Disable || st.alphaOp == 0
                ? std::string("cur")
                : opExpr(st.alphaOp, argExpr(st.alphaArg1, i), argExpr(st.alphaArg2, i), i);
        s += cat({"    cur = clamp(vec4((", rgb, ").rgb, (", alpha, ").a), 0.0, 1.0);\n"});
    }
    if (key.specular)
        s += "    cur.rgb = clamp(cur.rgb + v_specular.rgb, 0.0, 1.0);\n";
    if (key.alphaFunc != 0) {
        // The same rounding and test as the effect fragment wrapper, applied to the final alpha
        // before it is written out.
        s += "    float a = floor(cur.a * 255.0 + 0.5);\n";
        s += "    float ref = u_alphaRef;\n";
        s += cat({"    if (!(", alphaTestCondition(key.alphaFunc), ")) discard;\n"});
    }
    s += "    o_color = cur;\n";
    s += "}\n";
    return s;
}

}  // namespace

FfpSource generateFfpSource(const FfpKey& key) {
    return {vertexSource(key), fragmentSource(key)};
}

}  // namespace lumivane::gfx
