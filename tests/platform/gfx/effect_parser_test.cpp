/*
 * Tests the text effect format and the Effect object built from it. parseEffect turns source text
 * into an EffectDesc of named techniques, each holding passes with render states, sampler states
 * and vertex and fragment program text, and on failure returns false with an error string. Syntax
 * errors name their line in that string. The shared kTwoTechniques source uses every keyword, and
 * the null device builds an Effect from the same text to check parameter lookup, technique choice
 * by name and the order in which begin, beginPass, endPass and end are recorded.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/gfx/effect.h"
#include "platform/gfx/null_device.h"

namespace lumivane::gfx {
namespace {

using ::testing::HasSubstr;

// The first pass uses a boolean, an enum, a flag union joined with "|", a float and a hex value.
// Program blocks end at whatever word follows "<<" (END or GLSL). The second technique has a
// "masked" line before its pass.
constexpr std::string_view kTwoTechniques = R"(# comment
technique Glow
    pass First
        renderstate AlphaBlendEnable true
        renderstate SrcBlend SrcAlpha
        renderstate ColorWriteEnable Red|Green|Blue
        renderstate PointSize 2.5
        renderstate TextureFactor 0x80FF0000
        samplerstate picture MinFilter Linear
        samplerstate picture AddressU Mirror
        vertex <<END
#version 330 core
uniform mat4 transform;
void main() { gl_Position = transform * a_position; }
END
        fragment <<GLSL
#version 330 core
uniform vec4 tint;
uniform sampler2D picture;
uniform vec4 u_viewport;
GLSL
    pass Second
        fragment <<END
body
END

technique Plain
    masked picture
    pass Only
        fragment <<END
x
END
)";

TEST(GfxEffectParser, ReadsTechniquesPassesStatesAndPrograms) {
    EffectDesc desc;
    std::string error;
    // The parser's message is streamed out so a failing parse explains itself.
    ASSERT_TRUE(parseEffect(kTwoTechniques, desc, error)) << error;
    ASSERT_EQ(desc.techniques.size(), 2u);
    EXPECT_EQ(desc.techniques[0].name, "Glow");
    EXPECT_EQ(desc.techniques[1].name, "Plain");
    ASSERT_EQ(desc.techniques[0].passes.size(), 2u);
    const EffectPassDesc& first = desc.techniques[0].passes[0];
    EXPECT_EQ(first.name, "First");
    ASSERT_EQ(first.renderStates.size(), 5u);
    EXPECT_EQ(first.renderStates[0].state, RenderState::AlphaBlendEnable);
    // "true" is stored as 1.
    EXPECT_EQ(first.renderStates[0].value, 1u);
    EXPECT_EQ(first.renderStates[1].value, blend::SrcAlpha);
    EXPECT_EQ(first.renderStates[2].value, colorWrite::Red | colorWrite::Green | colorWrite::Blue);
    // Float states are kept as their bit pattern in the integer value, and bitsFloat turns them
    // back into 2.5.
    EXPECT_EQ(bitsFloat(first.renderStates[3].value), 2.5f);
    EXPECT_EQ(first.renderStates[4].value, 0x80FF0000u);
    ASSERT_EQ(first.samplerStates.size(), 2u);
    EXPECT_EQ(first.samplerStates[0].sampler, "picture");
    EXPECT_EQ(first.samplerStates[0].state, SamplerState::MinFilter);
    EXPECT_EQ(first.samplerStates[0].value, filter::Linear);
    EXPECT_EQ(first.samplerStates[1].value, address::Mirror);
    // The program text leaves out the "<<END" line and the terminator, and it keeps a newline
    // after each body line.
    EXPECT_EQ(first.vertexProgram,
              "#version 330 core\nuniform mat4 transform;\nvoid main() { gl_Position = transform * "
              "a_position; }\n");
    EXPECT_THAT(first.fragmentProgram, HasSubstr("uniform vec4 tint;\n"));
    // A pass with no vertex block has an empty vertex program.
    EXPECT_TRUE(desc.techniques[0].passes[1].vertexProgram.empty());
    EXPECT_EQ(desc.techniques[0].passes[1].fragmentProgram, "body\n");
    // A technique with no "masked" line has an empty mask sampler.
    EXPECT_EQ(desc.techniques[0].maskSampler, "");
    EXPECT_EQ(desc.techniques[1].maskSampler, "picture");
}

struct BadEffect {
    const char* text;
    const char* error;
};

TEST(GfxEffectParser, RejectsMalformedFilesNamingTheLine) {
    // Errors found while reading lines carry "line N:". Errors found after the whole file is read
    // (no technique, a technique with no pass, a pass with no fragment program) are checked
    // without a line number.
    const BadEffect cases[] = {
        {"technique A\n  pass P\n  shader x\n", "line 3: unknown keyword"},
        {"technique A\n  renderstate ZEnable true\n", "line 2: renderstate outside a pass"},
        {"technique A\n pass P\n renderstate ZEnable maybe\n", "line 3: bad value"},
        {"technique A\n pass P\n renderstate Fog true\n", "line 3: unknown render state"},
        {"technique A\n pass P\n samplerstate s MinFilter Wrap\n", "line 3: bad value"},
        {"technique A\n pass P\n fragment <<END\nvoid main() {}\n", "line 3: program not closed"},
        {"technique A\n pass P\n fragment END\n", "line 3: expected"},
        {"# nothing\n", "no technique"},
        {"technique A\n", "technique A has no pass"},
        {"technique A\n pass P\n renderstate ZEnable true\n", "pass P has no fragment program"},
        {"pass P\n", "line 1: pass outside a technique"},
        {"masked Mask\n", "line 1: masked outside a technique"},
        {"technique A\n masked\n", "line 2: expected: masked SAMPLER"},
    };
    // Each case starts from a fresh desc and error, so an earlier case cannot leave its output
    // behind.
    for (const BadEffect& c : cases) {
        SCOPED_TRACE(c.text);
        EffectDesc desc;
        std::string error;
        EXPECT_FALSE(parseEffect(c.text, desc, error));
        EXPECT_THAT(error, HasSubstr(c.error));
    }
}

TEST(GfxEffectParser, NullDeviceEffectsKnowTheirParametersAndRecordPasses) {
    NullDevice device(64, 64);
    std::string error;
    Effect effect = device.createEffect(kTwoTechniques, &error);
    ASSERT_TRUE(effect) << error;
    EXPECT_TRUE(effect.hasParameter("transform"));
    EXPECT_TRUE(effect.hasParameter("picture"));
    // u_viewport is declared in the Glow fragment program but is not reported as an effect
    // parameter.
    EXPECT_FALSE(effect.hasParameter("u_viewport")) << "device names are not parameters";
    EXPECT_FALSE(effect.hasParameter("missing"));
    // Setting a name the effect lacks does nothing and does not fail.
    effect.setFloat("missing", 1);  // ignored
    // A failed lookup keeps the current technique, Glow, so the mask sampler is still empty.
    EXPECT_FALSE(effect.setTechnique("Nope"));
    EXPECT_EQ(effect.maskSampler(), "");
    EXPECT_TRUE(effect.setTechnique("Plain"));
    EXPECT_EQ(effect.maskSampler(), "picture");
    // Clearing first leaves only the effect's own calls in the recorded list.
    device.clearCalls();
    const uint32_t passes = effect.begin();
    // begin returns the pass count of the chosen technique, and Plain has one pass.
    EXPECT_EQ(passes, 1u);
    EXPECT_TRUE(effect.beginPass(0));
    effect.endPass();
    effect.end();
    EXPECT_THAT(device.calls(), ::testing::ElementsAre("effect.begin()", "effect.beginPass(0)",
                                                       "effect.endPass()", "effect.end()"));
    // A failed build gives an Effect that tests false, and it fills the error string.
    EXPECT_FALSE(device.createEffect("technique A\n", &error));
    EXPECT_THAT(error, HasSubstr("no pass"));
}

}  // namespace
}  // namespace lumivane::gfx
