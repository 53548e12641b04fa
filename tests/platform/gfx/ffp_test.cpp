/*
 * Draws through the GL fixture's fixed-function emulation and compares pixels with formulas
 * evaluated in floats. Colours are turned into Rgba by rgba, combined, then clamped and packed
 * back by word for pixelNear. The tests cover texture stage operations and their cascade, a
 * program cache keyed by state rather than by values, bump environment mapping, coordinate
 * generation and texture transforms, a separate coordinate set per stage, directional lighting,
 * local-viewer specular, unlit pre-transformed vertices, and point sprites.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "gl_fixture.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane::gfx::test {
namespace {

// Colours as floats (r, g, b, a) for the formulas.
struct Rgba {
    float r, g, b, a;
};

// Converts an ARGB word through colorFromArgb into channels in 0 to 1.
Rgba rgba(uint32_t c) {
    ColorValue v = colorFromArgb(c);
    return {v.r, v.g, v.b, v.a};
}
// Clamps to [0, 1], as the pipeline saturates each result.
float sat(float v) {
    return std::clamp(v, 0.0f, 1.0f);
}
// Each channel is saturated before packing, and argbF takes alpha first.
uint32_t word(Rgba c) {
    return argbF(sat(c.a), sat(c.r), sat(c.g), sat(c.b));
}
// Per-channel product, the same as the Modulate operation.
Rgba operator*(Rgba x, Rgba y) {
    return {x.r * y.r, x.g * y.g, x.b * y.b, x.a * y.a};
}
Rgba operator*(Rgba x, float s) {
    return {x.r * s, x.g * s, x.b * s, x.a * s};
}

// All three colours have distinct channels, and the texel's alpha is 0x80, so blending by texture
// alpha is close to an even mix.
constexpr uint32_t kTexel = argb(0x80, 0x40, 0x80, 0xC0);
constexpr uint32_t kDiffuse = argb(0xFF, 0x80, 0x40, 0x20);
constexpr uint32_t kFactor = argb(0x40, 0xFF, 0x80, 0x00);

struct StageSetup {
    uint32_t colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
};

// expected receives the texel, diffuse and factor colours and returns the stage output.
struct StageCase {
    const char* name;
    StageSetup stage0;
    StageSetup stage1;  // colorOp 0: leave stage 1 disabled
    std::function<Rgba(Rgba t, Rgba d, Rgba f)> expected;
};

using GfxFixedFunction = GfxGlFixture;

TEST_F(GfxFixedFunction, StageOpsCombineTextureDiffuseAndFactor) {
    using namespace textureOp;
    using textureArg::Current, textureArg::Diffuse, textureArg::Texture, textureArg::TFactor;
    const StageCase cases[] = {
        {"select texture",
         {SelectArg1, Texture, Current, SelectArg1, Texture, Current},
         {},
         [](Rgba t, Rgba, Rgba) { return t; }},
        {"select diffuse as arg2",
         {SelectArg2, Texture, Diffuse, SelectArg2, Texture, Diffuse},
         {},
         [](Rgba, Rgba d, Rgba) { return d; }},
        {"modulate",
         {Modulate, Texture, Diffuse, Modulate, Texture, Diffuse},
         {},
         [](Rgba t, Rgba d, Rgba) { return t * d; }},
        {"modulate 2x saturates",
         {Modulate2x, Texture, Diffuse, SelectArg1, Diffuse, Current},
         {},
         [](Rgba t, Rgba d, Rgba) {
             // 2·t·d is clamped per colour channel, and alpha takes the diffuse value from
             // SelectArg1.
             return Rgba{sat(2 * t.r * d.r), sat(2 * t.g * d.g), sat(2 * t.b * d.b), d.a};
         }},
        {"add saturates",
         {Add, Texture, Diffuse, Add, Texture, TFactor},
         {},
         [](Rgba t, Rgba d, Rgba f) {
             // Colour adds texel and diffuse, while alpha adds texel and factor alpha (0.502 +
             // 0.251).
             return Rgba{sat(t.r + d.r), sat(t.g + d.g), sat(t.b + d.b), sat(t.a + f.a)};
         }},
        {"texture factor",
         {SelectArg1, TFactor, Current, SelectArg1, TFactor, Current},
         {},
         [](Rgba, Rgba, Rgba f) { return f; }},
        {"complement",
         {SelectArg1, Texture | textureArg::Complement, Current, SelectArg1, Texture, Current},
         {},
         [](Rgba t, Rgba, Rgba) {
             // Complement inverts only the colour argument, and alpha still selects the texel.
             return Rgba{1 - t.r, 1 - t.g, 1 - t.b, t.a};
         }},
        {"alpha replicate",
         {SelectArg1, Texture | textureArg::AlphaReplicate, Current, SelectArg1, Diffuse, Current},
         {},
         [](Rgba t, Rgba d, Rgba) {
             // The texel alpha, 0x80, is copied into all three colour channels.
             return Rgba{t.a, t.a, t.a, d.a};
         }},
        {"blend by texture alpha",
         {BlendTextureAlpha, Texture, Diffuse, SelectArg1, Texture, Current},
         {},
         [](Rgba t, Rgba d, Rgba) {
             // A linear mix of texel and diffuse weighted by the texel alpha.
             return Rgba{t.r * t.a + d.r * (1 - t.a), t.g * t.a + d.g * (1 - t.a),
                         t.b * t.a + d.b * (1 - t.a), t.a};
         }},
        {"disabled first stage passes diffuse",
         {Disable, Texture, Current, Disable, Texture, Current},
         {},
         [](Rgba, Rgba d, Rgba) { return d; }},
        {"second stage modulates current by factor",
         {SelectArg1, Texture, Current, SelectArg1, Texture, Current},
         {Modulate, Current, TFactor, SelectArg1, Current, Current},
         [](Rgba t, Rgba, Rgba f) {
             // Stage 0 passes the texel on as Current, and stage 1 multiplies its colour by the
             // factor and keeps its alpha.
             return Rgba{t.r * f.r, t.g * f.g, t.b * f.b, t.a};
         }},
        {"alpha disabled keeps current alpha",
         {SelectArg1, Texture, Current, SelectArg1, TFactor, Current},
         {SelectArg1, Diffuse, Current, Disable, Texture, Current},
         [](Rgba, Rgba d, Rgba f) {
             // Stage 0 alpha selects the factor alpha, and stage 1 with alpha disabled leaves that
             // as Current.
             return Rgba{d.r, d.g, d.b, f.a};
         }},
    };
    // A 1x1 texture returns kTexel at any coordinate.
    gfx::Texture texture = makeTexture(Format::A8R8G8B8, 1, 1, &kTexel);
    ASSERT_TRUE(texture);
    device_->setTexture(0, texture);
    device_->setRenderState(RenderState::TextureFactor, kFactor);
    for (const StageCase& c : cases) {
        SCOPED_TRACE(c.name);
        const StageSetup& s0 = c.stage0;
        const StageSetup& s1 = c.stage1;
        setStage(0, s0.colorOp, s0.colorArg1, s0.colorArg2, s0.alphaOp, s0.alphaArg1, s0.alphaArg2);
        // colorOp 0 marks an unused stage 1, which is disabled explicitly so the previous case's
        // stage 1 does not carry over.
        if (s1.colorOp != 0) {
            setStage(1, s1.colorOp, s1.colorArg1, s1.colorArg2, s1.alphaOp, s1.alphaArg1,
                     s1.alphaArg2);
        } else {
            setStage(1, Disable, Texture, Current, Disable, Texture, Current);
        }
        // Clear to 0 so an undrawn pixel cannot match.
        device_->clear(clearFlags::Target, 0, 1, 0);
        drawQuad(0, 0, 4, 4, kDiffuse);
        Image image = readBackBuffer();
        EXPECT_TRUE(
            pixelNear(image, 2, 2, word(c.expected(rgba(kTexel), rgba(kDiffuse), rgba(kFactor)))));
    }
    // Unbind so later tests start without a texture.
    device_->setTexture(0, {});
}

TEST_F(GfxFixedFunction, ProgramsAreCachedByStateNotByValues) {
    // The cache size is counted from before the first draw, so earlier programs don't matter.
    const size_t before = glProgramCacheSize(*device_);
    drawQuad(0, 0, 4, 4, kDiffuse);
    const size_t first = glProgramCacheSize(*device_);
    // The first draw with this state adds exactly one program.
    EXPECT_EQ(first, before + 1);
    device_->setRenderState(RenderState::TextureFactor, kFactor);
    device_->setTransform(TransformType::World, translation(1, 2, 3));
    drawQuad(0, 0, 4, 4, kFactor);
    // Only values changed, so the cached program is reused.
    EXPECT_EQ(glProgramCacheSize(*device_), first);
    device_->setTextureStageState(0, TextureStageState::ColorArg1, textureArg::TFactor);
    drawQuad(0, 0, 4, 4, kDiffuse);
    // Changing a stage argument builds a new program.
    EXPECT_EQ(glProgramCacheSize(*device_), first + 1);
    // Default stage 0 now modulates the factor by the diffuse colour; alpha passes the diffuse
    // alpha.
    Rgba expected = rgba(kFactor) * rgba(kDiffuse);
    expected.a = rgba(kDiffuse).a;
    EXPECT_TRUE(pixelNear(readBackBuffer(), 1, 1, word(expected)));
}

// A 4x4 texture of distinct colours: texel (i, j) = (i * 60, j * 60, 200).
uint32_t gridTexel(uint32_t i, uint32_t j) {
    // Channels step by 60 up to 180, so each texel is distinct.
    return argb(255, static_cast<int>(i * 60), static_cast<int>(j * 60), 200);
}

class GfxFixedFunctionGrid : public GfxGlFixture {
  protected:
    // Texels are stored row by row, with j as the row.
    Texture grid() {
        uint32_t texels[16];
        for (uint32_t j = 0; j < 4; ++j) {
            for (uint32_t i = 0; i < 4; ++i)
                texels[j * 4 + i] = gridTexel(i, j);
        }
        return makeTexture(Format::A8R8G8B8, 4, 4, texels);
    }
};

TEST_F(GfxFixedFunctionGrid, BumpEnvironmentMapPerturbsTheNextStage) {
    // du = 1, dv = -1: (M00·du + M10·dv, M01·du + M11·dv) = (1/2 - 1/4, 0 - 1/4), one texel right
    // and one up.
    const uint32_t bump = 0x817F;
    Texture bumpMap = makeTexture(Format::V8U8, 1, 1, &bump);
    Texture colors = grid();
    ASSERT_TRUE(bumpMap);
    device_->setTexture(0, bumpMap);
    device_->setTexture(1, colors);
    // Stage 1 reads set 0, the same as stage 0, so the bump offset is the only difference.
    device_->setTextureStageState(1, TextureStageState::TexCoordIndex, 0);
    device_->setTextureStageState(0, TextureStageState::BumpEnvMat00, floatBits(0.5f));
    device_->setTextureStageState(0, TextureStageState::BumpEnvMat01, floatBits(0));
    device_->setTextureStageState(0, TextureStageState::BumpEnvMat10, floatBits(0.25f));
    device_->setTextureStageState(0, TextureStageState::BumpEnvMat11, floatBits(0.25f));
    device_->setTextureStageState(0, TextureStageState::BumpEnvLScale, floatBits(0.5f));
    device_->setTextureStageState(0, TextureStageState::BumpEnvLOffset, floatBits(0));
    setStage(1, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);

    setStage(0, textureOp::BumpEnvMap, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    // Pixel (6,6) lies in texel (1,1), and the shift moves it to (2,0). Pixel (14,2) lies in
    // (3,0), and shifting right and up wraps to (0,3).
    drawQuad(0, 0, 16, 16, 0xFFFFFFFF);  // each texel covers 4x4 pixels
    Image plain = readBackBuffer();
    EXPECT_TRUE(pixelNear(plain, 6, 6, gridTexel(2, 0)));
    EXPECT_TRUE(pixelNear(plain, 14, 2, gridTexel(0, 3))) << "wraps";

    // The luminance variant also scales the colour by clamp(1 · 0.5 + 0).
    setStage(0, textureOp::BumpEnvMapLuminance, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    drawQuad(0, 0, 16, 16, 0xFFFFFFFF);
    // The luminance scale applies to colour only, and alpha stays at 1.
    Rgba half = rgba(gridTexel(2, 0)) * 0.5f;
    half.a = 1;
    EXPECT_TRUE(pixelNear(readBackBuffer(), 6, 6, word(half)));
    device_->setTexture(0, {});
    device_->setTexture(1, {});
}

TEST_F(GfxFixedFunctionGrid, TextureTransformsApplyToGeneratedAndVertexCoordinates) {
    Texture colors = grid();
    device_->setTexture(0, colors);
    device_->setRenderState(RenderState::Lighting, 0);
    device_->setRenderState(RenderState::CullMode, cull::None);
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    // World units are Direct3D screen pixels.
    device_->setTransform(TransformType::Projection, orthoOffCenterLH(0, 16, 16, 0, 0, 1));
    struct V {
        float x, y, z;
        float u, v;
    };
    // The vertex coordinates are unused while coordinates are generated.
    const V quad[4] = {{-0.5f, -0.5f, 0.5f, 0, 0},
                       {15.5f, -0.5f, 0.5f, 0, 0},
                       {-0.5f, 15.5f, 0.5f, 0, 0},
                       {15.5f, 15.5f, 0.5f, 0, 0}};
    device_->setFVF(fvf::XYZ | fvf::Tex1);

    // Camera-space position (x, y, z, 1) scaled to 0..1, then shifted one texel right by the fourth
    // row.
    device_->setTextureStageState(0, TextureStageState::TexCoordIndex,
                                  texCoordGen::CameraSpacePosition);
    device_->setTextureStageState(0, TextureStageState::TextureTransformFlags,
                                  textureTransform::Count2);
    device_->setTransform(TransformType::Texture0,
                          scaling(1 / 16.0f, 1 / 16.0f, 1) * translation(0.25f, 0, 0));
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V));
    Image generated = readBackBuffer();
    // At pixel (2,2): u = 2/16 + 0.25 = 0.375, which is column 1, and v = 0.125, which is row 0.
    // At pixel (6,10): u = 0.625 and v = 0.625, which is texel (2,2).
    EXPECT_TRUE(pixelNear(generated, 2, 2, gridTexel(1, 0)));
    EXPECT_TRUE(pixelNear(generated, 6, 10, gridTexel(2, 2)));

    // A two-component set enters as (u, v, 1, 0): the third row translates, the fourth does not.
    device_->setTextureStageState(0, TextureStageState::TexCoordIndex, 0);
    // The fourth-row offset of 0.5 must be ignored, while the third row adds 0.25 to u and 0.5 to
    // v.
    Matrix shift = translation(0.5f, 0.5f, 0);
    shift.m[2][0] = 0.25f;
    shift.m[2][1] = 0.5f;
    device_->setTransform(TransformType::Texture0, shift);
    const V fixed[4] = {{-0.5f, -0.5f, 0.5f, 0.125f, 0.125f},
                        {15.5f, -0.5f, 0.5f, 0.125f, 0.125f},
                        {-0.5f, 15.5f, 0.5f, 0.125f, 0.125f},
                        {15.5f, 15.5f, 0.5f, 0.125f, 0.125f}};
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, fixed, sizeof(V));
    // u = 0.125 + 0.25 = 0.375 and v = 0.125 + 0.5 = 0.625, which is texel (1,2).
    EXPECT_TRUE(pixelNear(readBackBuffer(), 8, 8, gridTexel(1, 2)));

    // Without the transform flags the matrix is ignored.
    device_->setTextureStageState(0, TextureStageState::TextureTransformFlags,
                                  textureTransform::Disable);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, fixed, sizeof(V));
    // Untransformed (0.125, 0.125) lands in texel (0,0).
    EXPECT_TRUE(pixelNear(readBackBuffer(), 8, 8, gridTexel(0, 0)));

    // Projected: (x/16, y/16, z) divided by z = 0.5 gives (x/8, y/8).
    device_->setTextureStageState(0, TextureStageState::TexCoordIndex,
                                  texCoordGen::CameraSpacePosition);
    device_->setTextureStageState(0, TextureStageState::TextureTransformFlags,
                                  textureTransform::Count3 | textureTransform::Projected);
    device_->setTransform(TransformType::Texture0, scaling(1 / 16.0f, 1 / 16.0f, 1));
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V));
    Image projected = readBackBuffer();
    // u = 3/8 = 0.375 gives column 1, u = 5/8 gives column 2, and v = 1/8 gives row 0.
    EXPECT_TRUE(pixelNear(projected, 3, 1, gridTexel(1, 0)));
    EXPECT_TRUE(pixelNear(projected, 5, 1, gridTexel(2, 0)));
    device_->setTexture(0, {});
}

TEST_F(GfxFixedFunctionGrid, EachStageReadsItsOwnCoordinateSet) {
    Texture colors = grid();
    const uint32_t white = 0xFFFFFFFF;
    Texture plain = makeTexture(Format::A8R8G8B8, 1, 1, &white);
    device_->setTexture(0, plain);
    device_->setTexture(1, colors);
    setStage(0, textureOp::SelectArg1, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Texture, textureArg::Current);
    setStage(1, textureOp::Modulate, textureArg::Texture, textureArg::Current,
             textureOp::SelectArg1, textureArg::Current, textureArg::Current);
    // Stage 1 now reads the second coordinate set of each vertex.
    device_->setTextureStageState(1, TextureStageState::TexCoordIndex, 1);
    struct V {
        // Pre-transformed position with rhw, a diffuse colour, and two coordinate pairs for
        // fvf::Tex2.
        float x, y, z, rhw;
        uint32_t color;
        float u0, v0, u1, v1;
    };
    // Set 0 spans the quad; set 1 stays on texel (2, 1).
    const V quad[4] = {{-0.5f, -0.5f, 0, 1, white, 0, 0, 0.6f, 0.3f},
                       {3.5f, -0.5f, 0, 1, white, 1, 0, 0.6f, 0.3f},
                       {-0.5f, 3.5f, 0, 1, white, 0, 1, 0.6f, 0.3f},
                       {3.5f, 3.5f, 0, 1, white, 1, 1, 0.6f, 0.3f}};
    device_->setFVF(fvf::XYZRHW | fvf::Diffuse | fvf::Tex2);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V));
    device_->setTexture(0, {});
    device_->setTexture(1, {});
    Image image = readBackBuffer();
    // (0.6, 0.3) on a 4x4 texture is texel (2,1). It is multiplied by white from stage 0, and the
    // same value appears at opposite corners.
    EXPECT_TRUE(pixelNear(image, 0, 0, gridTexel(2, 1)));
    EXPECT_TRUE(pixelNear(image, 3, 3, gridTexel(2, 1)));
}

struct LightCase {
    const char* name;
    bool specular;
    bool withLight;
};

TEST_F(GfxFixedFunction, DirectionalLightWithAmbientAndSpecular) {
    const Vector3 normal = normalize({0, 0.3f, -1});
    const Vector3 lightDirection = normalize({0.2f, -1, 1});
    const uint32_t vertexColor = argb(0xC0, 0xFF, 0x80, 0x40);
    Light light;
    light.type = LightType::Directional;
    light.diffuse = {0.6f, 0.5f, 0.4f, 1};
    light.specular = {0.8f, 0.7f, 0.6f, 1};
    light.ambient = {0.1f, 0.05f, 0, 1};
    light.direction = lightDirection;
    Material material;
    material.ambient = {1, 0.5f, 0.25f, 1};
    material.specular = {1, 1, 0.5f, 1};
    material.emissive = {0.05f, 0, 0.1f, 0};
    material.power = 4;
    device_->setLight(0, light);
    device_->setMaterial(material);
    device_->setRenderState(RenderState::Ambient, 0x00202020);
    device_->setRenderState(RenderState::LocalViewer, 0);
    device_->setRenderState(RenderState::CullMode, cull::None);
    device_->setTransform(TransformType::Projection, orthoOffCenterLH(0, 16, 16, 0, 0, 1));
    setStage(0, textureOp::SelectArg1, textureArg::Diffuse, textureArg::Current,
             textureOp::SelectArg1, textureArg::Diffuse, textureArg::Current);
    // The vertex colour's alpha, 0xC0, is what the output alpha must keep.
    const LitVertex quad[4] = {{-0.5f, -0.5f, 0.5f, normal.x, normal.y, normal.z, vertexColor},
                               {15.5f, -0.5f, 0.5f, normal.x, normal.y, normal.z, vertexColor},
                               {-0.5f, 15.5f, 0.5f, normal.x, normal.y, normal.z, vertexColor},
                               {15.5f, 15.5f, 0.5f, normal.x, normal.y, normal.z, vertexColor}};
    device_->setFVF(kLitFvf);

    // Light off, so only ambient and emissive remain; then light on without specular; then light
    // on with specular.
    const LightCase cases[] = {{"ambient and emissive only", false, false},
                               {"diffuse", false, true},
                               {"diffuse and specular", true, true}};
    for (const LightCase& c : cases) {
        SCOPED_TRACE(c.name);
        device_->lightEnable(0, c.withLight);
        device_->setRenderState(RenderState::SpecularEnable, c.specular);
        device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(LitVertex));

        const Rgba vc = rgba(vertexColor);
        const Vector3 toLight = -lightDirection;
        const float nl = std::max(dot(normal, toLight), 0.0f);
        // The Ambient render state 0x00202020 gives 0x20 in each colour channel.
        const float globalAmbient = 0x20 / 255.0f;
        const float la[3] = {light.ambient.r, light.ambient.g, light.ambient.b};
        const float ld[3] = {light.diffuse.r, light.diffuse.g, light.diffuse.b};
        const float ls[3] = {light.specular.r, light.specular.g, light.specular.b};
        const float ma[3] = {material.ambient.r, material.ambient.g, material.ambient.b};
        const float ms[3] = {material.specular.r, material.specular.g, material.specular.b};
        const float me[3] = {material.emissive.r, material.emissive.g, material.emissive.b};
        const float md[3] = {vc.r, vc.g, vc.b};  // the vertex colour is the diffuse material
        // With LocalViewer off, the half vector uses a fixed view direction of (0,0,-1) in place
        // of the direction to each vertex.
        const Vector3 h = normalize(toLight + Vector3{0, 0, -1});
        // No specular where the surface faces away from the light.
        const float sp = nl > 0 ? std::pow(std::max(dot(normal, h), 0.0f), material.power) : 0;
        float out[3];
        for (int k = 0; k < 3; ++k) {
            const float lit = c.withLight ? 1.0f : 0.0f;
            // Material ambient times global plus light ambient, then vertex colour times light
            // diffuse times N·L, then emissive. The light terms vanish when the light is off.
            float v = ma[k] * (globalAmbient + lit * la[k]) + md[k] * lit * ld[k] * nl + me[k];
            // The diffuse sum is clamped before the specular term is added, and the total is
            // clamped again.
            v = sat(v);
            if (c.specular)
                v = sat(v + sat(ms[k] * lit * ls[k] * sp));
            out[k] = v;
        }
        EXPECT_TRUE(pixelNear(readBackBuffer(), 8, 8, word(Rgba{out[0], out[1], out[2], vc.a})));
    }
}

TEST_F(GfxFixedFunction, LocalViewerSpecularLooksFromTheCameraOrigin) {
    // Flat shading keeps the first vertex's colours over the whole triangle,
    // so the pixel shows the lighting of that vertex's position exactly.
    const Vector3 first{2, 3, 0.5f};
    const Vector3 normal{0, 0, -1};
    Light light;
    light.diffuse = {0, 0, 0, 1};
    light.specular = {1, 1, 1, 1};
    light.direction = normalize({-0.3f, -0.5f, 1});
    Material material;
    material.specular = {1, 1, 1, 1};
    material.power = 8;
    device_->setLight(0, light);
    device_->lightEnable(0, true);
    device_->setMaterial(material);
    device_->setRenderState(RenderState::SpecularEnable, 1);
    device_->setRenderState(RenderState::ShadeMode, shade::Flat);
    device_->setRenderState(RenderState::CullMode, cull::None);
    device_->setTransform(TransformType::Projection, orthoOffCenterLH(0, 16, 16, 0, 0, 1));
    struct V {
        float x, y, z, nx, ny, nz;
    };
    // Pixel (6,6) lies inside the triangle, so it shows the lighting of the first vertex.
    const V tri[3] = {{first.x, first.y, first.z, normal.x, normal.y, normal.z},
                      {14, 3, 0.5f, normal.x, normal.y, normal.z},
                      {2, 14, 0.5f, normal.x, normal.y, normal.z}};
    device_->setFVF(fvf::XYZ | fvf::Normal);
    device_->drawPrimitiveUP(PrimitiveType::TriangleList, 1, tri, sizeof(V));

    const Vector3 toLight = -light.direction;
    // The local viewer looks from the origin, so the view vector is the vertex position, negated
    // and normalised.
    const Vector3 h = normalize(toLight - normalize(first));
    const float s = sat(std::pow(std::max(dot(normal, h), 0.0f), material.power));
    // The default material's diffuse alpha is 0.
    EXPECT_TRUE(pixelNear(readBackBuffer(), 6, 6, word(Rgba{s, s, s, 0})));
    // The distant-viewer value must differ by more than 0.1, or the check above could not tell the
    // two modes apart.
    ASSERT_GT(std::abs(s - std::pow(dot(normal, normalize(toLight + Vector3{0, 0, -1})), 8.0f)),
              0.1f)
        << "the case must tell the local viewer from the distant one";
}

TEST_F(GfxFixedFunction, LightingIgnoresPreTransformedVertices) {
    device_->lightEnable(0, true);  // lit transformed geometry with no light colours would be black
    drawQuad(0, 0, 4, 4, kDiffuse);
    // The pixel keeps the vertex colour exactly, showing that lighting was skipped.
    EXPECT_TRUE(pixelNear(readBackBuffer(), 1, 1, kDiffuse));
}

TEST_F(GfxFixedFunction, PointSpritesCoverTheirSizeAndSpanTheTexture) {
    const uint32_t texels[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
    Texture texture = makeTexture(Format::A8R8G8B8, 2, 2, texels);
    device_->setTexture(0, texture);
    device_->setRenderState(RenderState::PointSpriteEnable, 1);
    device_->setRenderState(RenderState::PointSize, floatBits(8));
    device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    // Centred between pixels 7 and 8 in Direct3D's convention, so it covers 4..11.
    const TlVertex point = {7.5f, 7.5f, 0.5f, 1, 0xFFFFFFFF, 0, 0};
    device_->setFVF(kTlFvf);
    device_->drawPrimitiveUP(PrimitiveType::PointList, 1, &point, sizeof point);
    Image image = readBackBuffer();
    // The sprite covers 4 to 11, so each 4x4 quadrant shows one texel.
    EXPECT_TRUE(pixelNear(image, 5, 5, texels[0]))
        << "upper left of the sprite is the texture's first texel";
    EXPECT_TRUE(pixelNear(image, 10, 5, texels[1]));
    EXPECT_TRUE(pixelNear(image, 5, 10, texels[2]));
    EXPECT_TRUE(pixelNear(image, 10, 10, texels[3]));
    // Pixels (3,3) and (12,12) lie just outside the sprite and keep the clear colour.
    EXPECT_TRUE(pixelNear(image, 3, 3, 0xFF000000));
    EXPECT_TRUE(pixelNear(image, 12, 12, 0xFF000000));
    device_->setTexture(0, {});
}

}  // namespace
}  // namespace lumivane::gfx::test
