/*
 * Rewrites an effect pass's GLSL text so that it follows device states the programs never mention.
 * effectPassVariant reads those states into a small value, and the two adapt functions use it to
 * edit the sources with regular expressions. They can make the colour varyings flat, and they can
 * rename the program's main to lumivane_user_main and append a new main that calls it and then
 * does the extra work. The vertex program is always wrapped. The fragment program is wrapped only
 * when there are sprite coordinates to fill or an output to alpha-test, with the test's condition
 * coming from alphaTestCondition.
 */
#include "platform/gfx/effect_variants.h"

#include <regex>
#include <vector>

#include "platform/gfx/ffp.h"

namespace lumivane::gfx {

namespace {

// `qualifier vec4 v_diffuse` and `qualifier vec4 v_specular` declarations
// (qualifier `in` or `out`, any interpolation) become flat.
std::string makeColorsFlat(const std::string& source, const char* qualifier) {
    // Group 1 anchors the match at the text's start, or after a semicolon, brace or newline, so
    // the pattern cannot match in the middle of an expression. In ECMAScript mode ^ matches only
    // the start of the whole text, so later lines are reached through the newline alternative.
    // Group 2 keeps the indentation, and any existing interpolation qualifier is consumed so that
    // the result never carries two.
    const std::regex declaration(
        std::string(R"((^|[;}\n])([ \t]*)(?:(?:smooth|noperspective|flat)\s+)?)") + qualifier +
        R"(\s+vec4\s+(v_diffuse|v_specular)\b)");
    return std::regex_replace(source, declaration, std::string("$1$2flat ") + qualifier +
                                                       " vec4 $3");
}

// Renames the program's main so that a wrapper can call it.
std::string renameMain(const std::string& source) {
    // Only the first match is renamed, so the main appended afterwards is never touched.
    static const std::regex main(R"(\bvoid\s+main\s*\()");
    return std::regex_replace(source, main, "void lumivane_user_main(",
                              std::regex_constants::format_first_only);
}

}  // namespace

// Reads the same states, the same way, as the matching fields of makeFfpKey. alphaFunc stays 0
// while the alpha test is off.
EffectPassVariant effectPassVariant(const DeviceState& state, bool pointList) {
    EffectPassVariant v;
    if (state.rs(RenderState::AlphaTestEnable))
        v.alphaFunc = static_cast<uint8_t>(state.rs(RenderState::AlphaFunc));
    v.pointSprite = pointList && state.rs(RenderState::PointSpriteEnable) ? 1 : 0;
    v.flatShade = state.rs(RenderState::ShadeMode) == shade::Flat ? 1 : 0;
    return v;
}

std::string adaptEffectVertexProgram(const std::string& source, const EffectPassVariant& variant) {
    std::string out = renameMain(variant.flatShade ? makeColorsFlat(source, "out") : source);
    // Applies the fixed pipeline's clip-space conversion to whatever the user program wrote: a
    // half-pixel shift, a y flip, and depth from [0, w] to [-w, w]. For example, z = 0.5w becomes
    // 0. The point size is set before the user main runs, so the program can still override it.
    out += R"(
uniform vec4 u_viewport;
uniform float u_pointSize;
void main() {
    gl_PointSize = u_pointSize;
    lumivane_user_main();
    gl_Position.x += gl_Position.w * u_viewport.z;
    gl_Position.y -= gl_Position.w * u_viewport.w;
    gl_Position.y = -gl_Position.y;
    gl_Position.z = 2.0 * gl_Position.z - gl_Position.w;
}
)";
    return out;
}

std::string adaptEffectFragmentProgram(const std::string& source,
                                       const EffectPassVariant& variant) {
    std::string out = variant.flatShade ? makeColorsFlat(source, "in") : source;
    // Only the inputs that were actually found get assigned by the wrapper; assigning an
    // undeclared name would not compile.
    std::vector<std::string> spriteCoordinates;
    if (variant.pointSprite) {
        // The inputs become plain globals that the wrapper fills in.
        for (const char* name : {"v_tc0", "v_tc1"}) {
            const std::regex input(std::string(R"((^|[;}\n])([ \t]*)(?:(?:smooth|noperspective|flat)\s+)?in\s+vec4\s+)") +
                                   name + R"(\b)");
            std::string replaced = std::regex_replace(out, input, std::string("$1$2vec4 ") + name);
            // The text changes only if the declaration existed.
            if (replaced != out)
                spriteCoordinates.emplace_back(name);
            out = std::move(replaced);
        }
    }
    std::string output;
    if (variant.alphaFunc != 0) {
        // The first `out vec4 name;` is taken as the colour whose alpha is tested. Without a
        // match, output stays empty and no test is added.
        static const std::regex declaration(R"(\bout\s+vec4\s+(\w+)\s*;)");
        std::smatch match;
        if (std::regex_search(out, match, declaration))
            output = match[1].str();
    }
    if (spriteCoordinates.empty() && output.empty())
        return out;

    out = renameMain(out);
    out += "\nuniform float u_alphaRef;\nvoid main() {\n";
    for (const std::string& name : spriteCoordinates)
        out += "    " + name + " = vec4(gl_PointCoord, 0.0, 1.0);\n";
    out += "    lumivane_user_main();\n";
    if (!output.empty()) {
        // Rounds alpha onto 0..255. For example, 0.5 gives floor(127.5 + 0.5) = 128.
        out += "    float a = floor(" + output + ".a * 255.0 + 0.5);\n";
        out += "    float ref = u_alphaRef;\n";
        // A failing condition discards the fragment; cmp::Never yields "false", which discards
        // every fragment.
        out += std::string("    if (!(") + alphaTestCondition(variant.alphaFunc) + ")) discard;\n";
    }
    out += "}\n";
    return out;
}

}  // namespace lumivane::gfx
