/*
 * Runs effects on the GL fixture's device and compares the back buffer with colours worked out by
 * hand. A pass's fragment program runs either under the fixed vertex pipeline, which supplies
 * v_diffuse and v_tc0, or under its own vertex program. Parameters are set by name, and draws go
 * between begin/beginPass and endPass/end. The tests check blending and sampler states from the
 * pass, choice of technique, Direct3D clip space from a vertex program, every pass of a technique
 * drawing, and end restoring the device's render state. They also check that the device's alpha
 * test, point sprites and shade mode reach effect passes, and that a build failure gives an empty
 * effect that draws nothing.
 */
#include <string>

#include "gl_fixture.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane::gfx::test {
namespace {

using GfxEffect = GfxGlFixture;

// Opaque white in ARGB, used as a vertex colour and as a 1x1 texel.
constexpr uint32_t kWhite = 0xFFFFFFFF;

// Tinted multiplies texel, tint and vertex colour and blends with the source alpha. Flat ignores
// vertex input and writes tint.bgr scaled by weights[2].
constexpr const char* kTinted = R"(
technique Tinted
    pass P0
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate DestBlend InvSrcAlpha
        samplerstate picture MagFilter Point
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D picture;
uniform vec4 tint;
layout(location = 0) out vec4 color;
void main() { color = texture(picture, v_tc0.xy) * tint * v_diffuse; }
END
technique Flat
    pass P0
        fragment <<END
#version 330 core
uniform vec4 tint;
uniform float weights[3];
layout(location = 0) out vec4 color;
void main() { color = vec4(tint.bgr * weights[2], 1.0); }
END
)";

TEST_F(GfxEffect, FragmentProgramUnderTheFixedVertexPipeline) {
    std::string error;
    Effect effect = device_->createEffect(kTinted, &error);
    ASSERT_TRUE(effect) << error;
    EXPECT_TRUE(effect.hasParameter("tint"));
    EXPECT_TRUE(effect.hasParameter("picture"));
    EXPECT_FALSE(effect.hasParameter("u_viewport"));
    // Two opaque ARGB texels: red 1, green 128/255, blue 0, then red 0, green 1, blue 128/255.
    const uint32_t texels[2] = {0xFFFF8000, 0xFF00FF80};
    Texture picture = makeTexture(Format::A8R8G8B8, 2, 1, texels);
    effect.setTexture("picture", picture);
    // The components map to r, g, b, a, so tint halves green and sets the source alpha to 0.5.
    effect.setVector("tint", {1, 0.5f, 1, 0.5f});
    // An unknown name is ignored.
    effect.setFloat("no such parameter", 3);

    // Clear to opaque blue so the blend is visible in each channel.
    device_->clear(clearFlags::Target, 0xFF0000FF, 1, 0);
    ASSERT_EQ(effect.begin(), 1u);
    ASSERT_TRUE(effect.beginPass(0));
    // The quad is 8 pixels wide over 2 texels, so with point magnification each texel fills 4
    // columns.
    drawQuad(0, 0, 8, 4, 0xFFFFFFFF);
    effect.endPass();
    effect.end();
    // The pass turned blending on, and end must put it back.
    EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u)
        << "end() restores the states";

    // Texel times tint, alpha 0.5, blended over opaque blue: rgb = src·0.5 + dst·0.5, a = 0.5² +
    // 1·0.5.
    Image image = readBackBuffer();
    // g0 is the texel channel stored as 0x80.
    const float g0 = 128 / 255.0f;
    // At pixel (1,1), from the first texel: red 1·0.5 = 0.5; green g0·0.5 tint·0.5 alpha; blue 0 +
    // 1·0.5 = 0.5.
    EXPECT_TRUE(pixelNear(image, 1, 1, argbF(0.75f, 0.5f, 0.5f * g0 * 0.5f, 0.5f)));
    // At pixel (5,1), from the second texel: green 1·0.5·0.5 = 0.25, and blue g0·0.5 plus half the
    // cleared blue.
    EXPECT_TRUE(pixelNear(image, 5, 1, argbF(0.75f, 0, 0.5f * 0.5f, 0.5f * g0 + 0.5f)));
    // Pixel 9 lies past the 8-pixel quad and keeps the clear colour.
    EXPECT_TRUE(pixelNear(image, 9, 1, 0xFF0000FF));
}

TEST_F(GfxEffect, TechniquesAreChosenByName) {
    Effect effect = device_->createEffect(kTinted, nullptr);
    ASSERT_TRUE(effect);
    // Flat is chosen, and the failed lookup on the next line leaves Flat in place.
    EXPECT_TRUE(effect.setTechnique("Flat"));
    EXPECT_FALSE(effect.setTechnique("Missing"));
    effect.setVector("tint", {0.2f, 0.4f, 0.6f, 1});  // one value for every pass that declares it
    const float weights[3] = {0, 0, 0.5f};
    effect.setFloatArray("weights", weights, 3);
    effect.begin();
    effect.beginPass(0);
    drawQuad(0, 0, 4, 4, 0xFFFFFFFF);
    effect.endPass();
    effect.end();
    // (0.6, 0.4, 0.2)·0.5 from tint.bgr times weights[2] gives red 0.3, green 0.2, blue 0.1, with
    // alpha 1.
    EXPECT_TRUE(pixelNear(readBackBuffer(), 2, 2, argbF(1, 0.3f, 0.2f, 0.1f)));
}

TEST_F(GfxEffect, VertexProgramWritesDirect3DClipSpace) {
    const char* source = R"(
technique T
    pass P
        vertex <<END
#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 2) in vec4 a_diffuse;
uniform mat4 toClip;
out vec4 colour;
void main() { gl_Position = toClip * vec4(a_position.xyz, 1.0); colour = a_diffuse; }
END
        fragment <<END
#version 330 core
in vec4 colour;
layout(location = 0) out vec4 color;
void main() { color = colour; }
END
)";
    std::string error;
    Effect effect = device_->createEffect(source, &error);
    ASSERT_TRUE(effect) << error;
    // Pixels as world units, shifted by the fourth row: the quad [1, 5) lands on [3, 7) x [2, 6).
    effect.setMatrix("toClip", translation(2, 1, 0) * orthoOffCenterLH(0, 16, 16, 0, 0, 1));
    // Position plus diffuse colour, in the layout declared by the FVF below.
    struct V {
        float x, y, z;
        uint32_t color;
    };
    const V quad[4] = {{0.5f, 0.5f, 0.5f, 0xFF00FF00},
                       {4.5f, 0.5f, 0.5f, 0xFF00FF00},
                       {0.5f, 4.5f, 0.5f, 0xFF00FF00},
                       {4.5f, 4.5f, 0.5f, 0xFF00FF00}};
    // Clear to opaque black so only the quad shows green.
    device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    // The FVF gives the vertex layout, and the program reads position and diffuse at attribute
    // locations 0 and 2.
    device_->setFVF(fvf::XYZ | fvf::Diffuse);
    effect.begin();
    effect.beginPass(0);
    device_->drawPrimitiveUP(PrimitiveType::TriangleStrip, 2, quad, sizeof(V));
    effect.endPass();
    effect.end();
    Image image = readBackBuffer();
    // The 9x9 scan covers the expected square and a border around it, so a shifted or flipped
    // result fails.
    for (uint32_t y = 0; y < 9; ++y) {
        for (uint32_t x = 0; x < 9; ++x) {
            const bool inside = x >= 3 && x < 7 && y >= 2 && y < 6;
            EXPECT_TRUE(pixelNear(image, x, y, inside ? 0xFF00FF00 : 0xFF000000));
        }
    }
}

// Single would draw blue. Layered writes level into red and then adds tint.g into green with
// One/One blending.
constexpr const char* kTwoPasses = R"(
technique Single
    pass Only
        fragment <<END
#version 330 core
layout(location = 0) out vec4 color;
void main() { color = vec4(0.0, 0.0, 1.0, 1.0); }
END
technique Layered
    pass Base
        fragment <<END
#version 330 core
uniform float level;
layout(location = 0) out vec4 color;
void main() { color = vec4(level, 0.0, 0.0, 1.0); }
END
    pass Added
        renderstate AlphaBlendEnable true
        renderstate SrcBlend One
        renderstate DestBlend One
        fragment <<END
#version 330 core
uniform vec4 tint;
layout(location = 0) out vec4 color;
void main() { color = vec4(0.0, tint.g, 0.0, 0.0); }
END
)";

TEST_F(GfxEffect, EveryPassOfTheChosenTechniqueDraws) {
    std::string error;
    Effect effect = device_->createEffect(kTwoPasses, &error);
    ASSERT_TRUE(effect) << error;
    ASSERT_TRUE(effect.setTechnique("Layered"));
    EXPECT_FALSE(effect.setTechnique("Missing")) << "keeps Layered";
    effect.setFloat("level", 0.5f);
    effect.setVector("tint", {0, 0.75f, 0, 0});
    // Names the effect does not have change nothing.
    effect.setFloat("levels", 1);
    effect.setInt("tint2", 3);
    effect.setMatrix("world", Matrix::identity());
    effect.setTexture("picture", makeTexture(Format::A8R8G8B8, 1, 1, &kWhite));
    // No pass of either technique declares picture, so the setTexture above had nothing to bind.
    EXPECT_FALSE(effect.hasParameter("picture"));

    device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
    // begin returns the pass count of Layered, the technique still chosen.
    const uint32_t passes = effect.begin();
    ASSERT_EQ(passes, 2u);
    for (uint32_t pass = 0; pass < passes; ++pass) {
        ASSERT_TRUE(effect.beginPass(pass));
        drawQuad(0, 0, 8, 8, kWhite);
        effect.endPass();
    }
    effect.end();
    Image image = readBackBuffer();
    // The base pass's red, then the added pass's green on top; no blue from the other technique.
    EXPECT_TRUE(pixelNear(image, 3, 3, argbF(1, 0.5f, 0.75f, 0)));
    // Column 12 is outside the 8-pixel quad.
    EXPECT_TRUE(pixelNear(image, 12, 3, 0xFF000000));
    // The Added pass enabled blending, and end has reset it.
    EXPECT_EQ(device_->renderState(RenderState::AlphaBlendEnable), 0u);
}

// One pass with the fixed vertex pipeline and one with its own vertex
// program (pixels as world units), both passing colour and texture on.
constexpr const char* kStateFollowers = R"(
technique Fixed
    pass P
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D picture;
layout(location = 0) out vec4 color;
void main() { color = texture(picture, v_tc0.xy) * v_diffuse; }
END
technique Own
    pass P
        vertex <<END
#version 330 core
layout(location = 0) in vec4 a_position;
layout(location = 2) in vec4 a_diffuse;
layout(location = 4) in vec4 a_tex0;
uniform mat4 toClip;
out vec4 v_diffuse;
out vec4 v_tc0;
void main() {
    gl_Position = toClip * vec4(a_position.xyz, 1.0);
    v_diffuse = a_diffuse;
    v_tc0 = a_tex0;
}
END
        fragment <<END
#version 330 core
in vec4 v_diffuse;
in vec4 v_tc0;
uniform sampler2D picture;
layout(location = 0) out vec4 color;
void main() { color = texture(picture, v_tc0.xy) * v_diffuse; }
END
)";

// A label for SCOPED_TRACE and the technique that the case selects.
struct FollowerCase {
    const char* name;
    const char* technique;
};

// The alpha test, point sprites and flat shading apply to effect passes as
// to the fixed pipeline, whichever vertex program the pass has.
TEST_F(GfxEffect, PassesFollowAlphaTestPointSpritesAndFlatShading) {
    // Position, diffuse and one coordinate pair, matching fvf.
    struct V {
        float x, y, z;
        uint32_t color;
        float u, v;
    };
    const uint32_t fvf = fvf::XYZ | fvf::Diffuse | fvf::Tex1;
    // The same matrix is the device projection for Fixed and toClip for Own, so both techniques
    // place vertices identically.
    const Matrix pixels = orthoOffCenterLH(0, 16, 16, 0, 0, 1);
    device_->setTransform(TransformType::Projection, pixels);
    // With lighting off, the fixed pipeline passes the vertex colour on unchanged.
    device_->setRenderState(RenderState::Lighting, 0);
    device_->setFVF(fvf);
    for (const FollowerCase& c : {FollowerCase{"fixed vertex pipeline", "Fixed"},
                                  FollowerCase{"own vertex program", "Own"}}) {
        SCOPED_TRACE(c.name);
        std::string error;
        // Each case builds its own effect from the shared source.
        Effect effect = device_->createEffect(kStateFollowers, &error);
        ASSERT_TRUE(effect) << error;
        ASSERT_TRUE(effect.setTechnique(c.technique));
        // Fixed declares no toClip, so this has effect only for Own.
        effect.setMatrix("toClip", pixels);
        // Every draw runs the chosen technique's single pass.
        auto draw = [&](PrimitiveType type, uint32_t count, const V* vertices) {
            effect.begin();
            effect.beginPass(0);
            device_->drawPrimitiveUP(type, count, vertices, sizeof(V));
            effect.endPass();
            effect.end();
        };

        // Alpha test: texels of alpha 0x40 and 0xC0 against reference 0x80.
        const uint32_t halves[2] = {0x40FF0000, 0xC0FF0000};
        effect.setTexture("picture", makeTexture(Format::A8R8G8B8, 2, 1, halves));
        device_->setRenderState(RenderState::AlphaTestEnable, 1);
        device_->setRenderState(RenderState::AlphaFunc, cmp::Greater);
        device_->setRenderState(RenderState::AlphaRef, 0x80);
        device_->setSamplerState(0, SamplerState::MagFilter, filter::Point);
        // Corners at -0.5 and 15.5 put pixel centres on whole world units. The left texel covers
        // columns 0 to 7 and the right texel columns 8 to 15.
        const V quad[4] = {{-0.5f, -0.5f, 0.5f, kWhite, 0, 0},
                           {15.5f, -0.5f, 0.5f, kWhite, 1, 0},
                           {-0.5f, 15.5f, 0.5f, kWhite, 0, 1},
                           {15.5f, 15.5f, 0.5f, kWhite, 1, 1}};
        device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
        draw(PrimitiveType::TriangleStrip, 2, quad);
        Image tested = readBackBuffer();
        // 0x40 is not greater than 0x80, so the pixel is discarded and keeps the black clear
        // colour.
        EXPECT_TRUE(pixelNear(tested, 3, 8, 0xFF000000)) << "alpha 0x40 fails the test";
        // The passing texel is written as is, alpha included, since no blending is on.
        EXPECT_TRUE(pixelNear(tested, 12, 8, 0xC0FF0000)) << "alpha 0xC0 passes";
        device_->setRenderState(RenderState::AlphaTestEnable, 0);
        device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
        draw(PrimitiveType::TriangleStrip, 2, quad);
        // With the test off, the low-alpha texel is written too.
        EXPECT_TRUE(pixelNear(readBackBuffer(), 3, 8, 0x40FF0000)) << "without the test";

        // Point sprites: an 8-pixel point spans the texture corner to corner.
        const uint32_t corners[4] = {0xFFFF0000, 0xFF00FF00, 0xFF0000FF, 0xFFFFFFFF};
        effect.setTexture("picture", makeTexture(Format::A8R8G8B8, 2, 2, corners));
        device_->setRenderState(RenderState::PointSpriteEnable, 1);
        // PointSize is passed as the bit pattern of the float 8.
        device_->setRenderState(RenderState::PointSize, floatBits(8));
        // A point at 7.5 spans pixels 4 to 11, so each 4x4 quadrant takes one texel.
        const V point = {7.5f, 7.5f, 0.5f, kWhite, 0, 0};
        device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
        draw(PrimitiveType::PointList, 1, &point);
        Image sprite = readBackBuffer();
        EXPECT_TRUE(pixelNear(sprite, 5, 5, corners[0]));
        EXPECT_TRUE(pixelNear(sprite, 10, 5, corners[1]));
        EXPECT_TRUE(pixelNear(sprite, 5, 10, corners[2]));
        EXPECT_TRUE(pixelNear(sprite, 10, 10, corners[3]));
        // Pixel (2,2) is outside the sprite.
        EXPECT_TRUE(pixelNear(sprite, 2, 2, 0xFF000000));
        // Sprites are turned off so the triangle draw below is not drawn as points.
        device_->setRenderState(RenderState::PointSpriteEnable, 0);

        // Flat shading: the first vertex's colour over the whole triangle.
        effect.setTexture("picture", makeTexture(Format::A8R8G8B8, 1, 1, &kWhite));
        device_->setRenderState(RenderState::ShadeMode, shade::Flat);
        // Only the first vertex is red. The white texel makes the output equal the vertex colour.
        const V tri[3] = {{0, 0, 0.5f, 0xFFFF0000, 0, 0},
                          {15, 0, 0.5f, 0xFF00FF00, 0, 0},
                          {0, 15, 0.5f, 0xFF0000FF, 0, 0}};
        device_->clear(clearFlags::Target, 0xFF000000, 1, 0);
        draw(PrimitiveType::TriangleList, 1, tri);
        Image flat = readBackBuffer();
        // Both pixels lie inside the triangle (x + y < 15), away from the first vertex, yet show
        // its red.
        EXPECT_TRUE(pixelNear(flat, 8, 3, 0xFFFF0000));
        EXPECT_TRUE(pixelNear(flat, 3, 8, 0xFFFF0000));
        device_->setRenderState(RenderState::ShadeMode, shade::Gouraud);
        draw(PrimitiveType::TriangleList, 1, tri);
        // Under Gouraud shading the second vertex's colour reaches (8,3), so the channel measured
        // there rises.
        EXPECT_GT(channel(readBackBuffer().at(8, 3), 8), 100) << "smooth again";
        effect.releaseTextures();
    }
}

// A broken source, and the pass name that the build error must contain.
struct BrokenEffect {
    const char* name;
    const char* source;
    const char* pass;  // the pass the error names
};

TEST_F(GfxEffect, ProgramsThatFailToBuildGiveAnEmptyEffect) {
    // Compile failures in the fragment and vertex programs, a link failure, and a failure in the
    // second pass of a later technique. The last shows that one bad pass fails the whole effect
    // even when an earlier technique built.
    const BrokenEffect cases[] = {
        {"fragment program does not compile",
         "technique T\n pass Broken\n  fragment <<END\n#version 330 core\nvoid main() { oops "
         "}\nEND\n",
         "Broken"},
        {"vertex program does not compile",
         "technique T\n pass BadVertex\n  vertex <<END\n#version 330 core\nvoid main() { "
         "gl_Position = nowhere; }\nEND\n  fragment <<END\n#version 330 core\nout vec4 c;\nvoid "
         "main() { c = vec4(1.0); }\nEND\n",
         "BadVertex"},
        {"does not link: a function declared but never defined",
         "technique T\n pass Unlinked\n  fragment <<END\n#version 330 core\nvec4 "
         "helper();\nout vec4 c;\nvoid main() { c = helper(); }\nEND\n",
         "Unlinked"},
        {"a later technique's second pass",
         "technique Good\n pass P\n  fragment <<END\n#version 330 core\nout vec4 c;\nvoid "
         "main() { c = vec4(1.0); }\nEND\ntechnique Bad\n pass Fine\n  fragment "
         "<<END\n#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0); }\nEND\n pass "
         "Second\n  fragment <<END\n#version 330 core\nvoid main() { c = 1; }\nEND\n",
         "Second"},
    };
    for (const BrokenEffect& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        Effect effect = device_->createEffect(c.source, &error);
        EXPECT_FALSE(effect);
        // The error must name the failing pass and carry the compiler's text.
        EXPECT_NE(error.find(std::string("pass ") + c.pass), std::string::npos) << error;
        EXPECT_NE(error.find("error"), std::string::npos)
            << "carries the compiler's message: " << error;
        // The empty effect reports zero passes, refuses beginPass, and accepts end.
        EXPECT_EQ(effect.begin(), 0u);
        EXPECT_FALSE(effect.beginPass(0));
        effect.end();
    }
}

}  // namespace
}  // namespace lumivane::gfx::test
