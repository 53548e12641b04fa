/*
 * Parses the effect text format into an EffectDesc, one line at a time. Each line that is not
 * blank or a comment begins with a keyword: technique, masked, pass, renderstate, samplerstate, or
 * vertex/fragment, which opens a here-document running to its end marker. Each keyword attaches to
 * the most recent technique and that technique's most recent pass, so order matters: a pass needs
 * a technique above it, and states and programs need a pass. Names and symbolic values are
 * resolved through the constexpr tables below. After the last line the whole result is checked.
 */
#include <charconv>
#include <cstdlib>
#include <optional>

#include "platform/gfx/effect.h"

namespace lumivane::gfx {

namespace {

// Tells parseValue how to read a render state's value word: as a number, a float, a comma-free
// mask, or a name from one of the value tables below.
enum class Domain : uint8_t {
    Number,
    Bool,
    Float,
    Blend,
    BlendOp,
    Cull,
    Compare,
    Shade,
    ColorMask
};

struct RenderStateName {
    std::string_view name;
    RenderState state;
    Domain domain;
};

// Searched linearly by exact, case-sensitive name; the domain chosen here decides which words are
// accepted as the state's value.
constexpr RenderStateName kRenderStates[] = {
    {"ZEnable", RenderState::ZEnable, Domain::Bool},
    {"FillMode", RenderState::FillMode, Domain::Number},
    {"ShadeMode", RenderState::ShadeMode, Domain::Shade},
    {"ZWriteEnable", RenderState::ZWriteEnable, Domain::Bool},
    {"AlphaTestEnable", RenderState::AlphaTestEnable, Domain::Bool},
    {"SrcBlend", RenderState::SrcBlend, Domain::Blend},
    {"DestBlend", RenderState::DestBlend, Domain::Blend},
    {"CullMode", RenderState::CullMode, Domain::Cull},
    {"ZFunc", RenderState::ZFunc, Domain::Compare},
    {"AlphaRef", RenderState::AlphaRef, Domain::Number},
    {"AlphaFunc", RenderState::AlphaFunc, Domain::Compare},
    {"DitherEnable", RenderState::DitherEnable, Domain::Bool},
    {"AlphaBlendEnable", RenderState::AlphaBlendEnable, Domain::Bool},
    {"SpecularEnable", RenderState::SpecularEnable, Domain::Bool},
    {"TextureFactor", RenderState::TextureFactor, Domain::Number},
    {"Lighting", RenderState::Lighting, Domain::Bool},
    {"Ambient", RenderState::Ambient, Domain::Number},
    {"PointSize", RenderState::PointSize, Domain::Float},
    {"PointSpriteEnable", RenderState::PointSpriteEnable, Domain::Bool},
    {"ColorWriteEnable", RenderState::ColorWriteEnable, Domain::ColorMask},
    {"BlendOp", RenderState::BlendOp, Domain::BlendOp},
};

struct ValueName {
    std::string_view name;
    uint32_t value;
};

// Both lower- and capitalised spellings are accepted; anything else, including 0 or 1, is rejected
// for a Bool state.
constexpr ValueName kBools[] = {{"false", 0}, {"true", 1}, {"False", 0}, {"True", 1}};
constexpr ValueName kBlends[] = {
    {"Zero", blend::Zero},           {"One", blend::One},
    {"SrcColor", blend::SrcColor},   {"InvSrcColor", blend::InvSrcColor},
    {"SrcAlpha", blend::SrcAlpha},   {"InvSrcAlpha", blend::InvSrcAlpha},
    {"DestAlpha", blend::DestAlpha}, {"InvDestAlpha", blend::InvDestAlpha},
    {"DestColor", blend::DestColor}, {"InvDestColor", blend::InvDestColor}};
constexpr ValueName kBlendOps[] = {{"Add", blendOp::Add},
                                   {"Subtract", blendOp::Subtract},
                                   {"RevSubtract", blendOp::RevSubtract},
                                   {"Min", blendOp::Min},
                                   {"Max", blendOp::Max}};
constexpr ValueName kCulls[] = {{"None", cull::None}, {"CW", cull::CW}, {"CCW", cull::CCW}};
constexpr ValueName kCompares[] = {{"Never", cmp::Never},
                                   {"Less", cmp::Less},
                                   {"Equal", cmp::Equal},
                                   {"LessEqual", cmp::LessEqual},
                                   {"Greater", cmp::Greater},
                                   {"NotEqual", cmp::NotEqual},
                                   {"GreaterEqual", cmp::GreaterEqual},
                                   {"Always", cmp::Always}};
constexpr ValueName kShades[] = {{"Flat", shade::Flat}, {"Gouraud", shade::Gouraud}};
constexpr ValueName kChannels[] = {{"Red", colorWrite::Red},
                                   {"Green", colorWrite::Green},
                                   {"Blue", colorWrite::Blue},
                                   {"Alpha", colorWrite::Alpha}};

struct SamplerStateName {
    std::string_view name;
    SamplerState state;
    // Selects the value table: true means kAddresses, false means kFilters.
    bool address;  // else a filter
};

constexpr SamplerStateName kSamplerStates[] = {
    {"AddressU", SamplerState::AddressU, true},    {"AddressV", SamplerState::AddressV, true},
    {"AddressW", SamplerState::AddressW, true},    {"MagFilter", SamplerState::MagFilter, false},
    {"MinFilter", SamplerState::MinFilter, false}, {"MipFilter", SamplerState::MipFilter, false},
};
constexpr ValueName kAddresses[] = {{"Wrap", address::Wrap},
                                    {"Mirror", address::Mirror},
                                    {"Clamp", address::Clamp},
                                    {"Border", address::Border}};
constexpr ValueName kFilters[] = {{"None", filter::None},
                                  {"Point", filter::Point},
                                  {"Linear", filter::Linear},
                                  {"Anisotropic", filter::Anisotropic}};

// Exact, case-sensitive match against a value table; the first entry with the name wins.
template <size_t N>
std::optional<uint32_t> lookup(const ValueName (&table)[N], std::string_view word) {
    for (const ValueName& v : table) {
        if (v.name == word)
            return v.value;
    }
    return std::nullopt;
}

// Decimal, or hexadecimal after a 0x/0X prefix. The whole word must be consumed, so "12px" fails;
// a sign or a value above the uint32_t range also fails. "0x" alone is read as decimal and fails
// on the x.
std::optional<uint32_t> parseNumber(std::string_view word) {
    uint32_t value = 0;
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        word.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(word.data(), word.data() + word.size(), value, base);
    if (ec != std::errc{} || end != word.data() + word.size())
        return std::nullopt;
    return value;
}

// strtof needs a NUL-terminated string, hence the copy. The float is returned as the uint32_t from
// floatBits, so it fits the same value slot as every other state.
std::optional<uint32_t> parseFloatBits(std::string_view word) {
    std::string text(word);
    char* end = nullptr;
    const float f = std::strtof(text.c_str(), &end);
    // Rejects an empty word and any trailing characters, e.g. "1.5f".
    if (text.empty() || end != text.c_str() + text.size())
        return std::nullopt;
    return floatBits(f);
}

std::optional<uint32_t> parseValue(Domain domain, std::string_view word) {
    switch (domain) {
        case Domain::Number:
            return parseNumber(word);
        case Domain::Float:
            return parseFloatBits(word);
        case Domain::Bool:
            return lookup(kBools, word);
        case Domain::Blend:
            return lookup(kBlends, word);
        case Domain::BlendOp:
            return lookup(kBlendOps, word);
        case Domain::Cull:
            return lookup(kCulls, word);
        case Domain::Compare:
            return lookup(kCompares, word);
        case Domain::Shade:
            return lookup(kShades, word);
        // A colour mask is either a plain number or channel names joined by '|': "Red|Alpha" ORs
        // the Red and Alpha bits. An unknown name rejects the whole word.
        case Domain::ColorMask: {
            if (auto n = parseNumber(word))
                return n;
            uint32_t mask = 0;
            while (!word.empty()) {
                const size_t bar = word.find('|');
                auto channel = lookup(kChannels, word.substr(0, bar));
                if (!channel)
                    return std::nullopt;
                mask |= *channel;
                // When no '|' remains, the last name has been consumed and the loop ends.
                word = bar == std::string_view::npos ? std::string_view{} : word.substr(bar + 1);
            }
            return mask;
        }
    }
    return std::nullopt;
}

// Strips spaces, tabs and carriage returns, so files with CRLF endings parse the same; an
// all-blank line becomes empty.
std::string_view trim(std::string_view s) {
    const size_t first = s.find_first_not_of(" \t\r");
    if (first == std::string_view::npos)
        return {};
    const size_t last = s.find_last_not_of(" \t\r");
    return s.substr(first, last - first + 1);
}

// Splits on the same three whitespace characters as trim; runs of them produce no empty words.
std::vector<std::string_view> words(std::string_view line) {
    std::vector<std::string_view> out;
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t' || line[i] == '\r'))
            ++i;
        size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t' && line[j] != '\r')
            ++j;
        if (j > i)
            out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

}  // namespace

// Clears out first, so on failure it holds only what was parsed before the bad line; error is
// written only on failure.
bool parseEffect(std::string_view text, EffectDesc& out, std::string& error) {
    out = {};
    std::vector<std::string_view> lines;
    // The <= keeps a final line after the last newline: "a\n" yields the lines "a" and "".
    for (size_t start = 0; start <= text.size();) {
        size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    // Stores the 1-based line number with the message and returns false, so each check can return
    // it directly.
    auto fail = [&error](size_t line, std::string_view what) {
        error = "line " + std::to_string(line + 1) + ": ";
        error += what;
        return false;
    };

    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view line = trim(lines[n]);
        if (line.empty() || line[0] == '#')
            continue;
        // The line is trimmed and not empty, so it starts with a non-space character and w always
        // has at least one word.
        const std::vector<std::string_view> w = words(line);
        const std::string_view keyword = w[0];
        // Recomputed for every line, so these point at the current last technique and pass even
        // after an earlier push_back reallocated the vectors. Right after a technique line, pass
        // is null until a pass line follows.
        EffectTechniqueDesc* technique = out.techniques.empty() ? nullptr : &out.techniques.back();
        EffectPassDesc* pass =
            technique && !technique->passes.empty() ? &technique->passes.back() : nullptr;

        if (keyword == "technique") {
            if (w.size() != 2)
                return fail(n, "expected: technique NAME");
            out.techniques.push_back({std::string(w[1]), {}, {}});
        } else if (keyword == "masked") {
            if (w.size() != 2)
                return fail(n, "expected: masked SAMPLER");
            if (!technique)
                return fail(n, "masked outside a technique");
            // A later masked line in the same technique replaces the earlier sampler.
            technique->maskSampler = std::string(w[1]);
        } else if (keyword == "pass") {
            if (w.size() != 2)
                return fail(n, "expected: pass NAME");
            if (!technique)
                return fail(n, "pass outside a technique");
            technique->passes.push_back({});
            technique->passes.back().name = std::string(w[1]);
        } else if (keyword == "renderstate") {
            if (w.size() != 3)
                return fail(n, "expected: renderstate NAME VALUE");
            if (!pass)
                return fail(n, "renderstate outside a pass");
            const RenderStateName* found = nullptr;
            // Without a break the last matching entry wins; the table has no duplicate names, so
            // this is the one match.
            for (const RenderStateName& r : kRenderStates) {
                if (r.name == w[1])
                    found = &r;
            }
            if (!found)
                return fail(n, "unknown render state");
            auto value = parseValue(found->domain, w[2]);
            if (!value)
                return fail(n, "bad value for this render state");
            pass->renderStates.push_back({found->state, *value});
        } else if (keyword == "samplerstate") {
            if (w.size() != 4)
                return fail(n, "expected: samplerstate SAMPLER NAME VALUE");
            if (!pass)
                return fail(n, "samplerstate outside a pass");
            const SamplerStateName* found = nullptr;
            for (const SamplerStateName& s : kSamplerStates) {
                if (s.name == w[2])
                    found = &s;
            }
            if (!found)
                return fail(n, "unknown sampler state");
            // Address states take Wrap/Mirror/Clamp/Border, filter states
            // None/Point/Linear/Anisotropic; no numeric form is accepted.
            auto value = found->address ? lookup(kAddresses, w[3]) : lookup(kFilters, w[3]);
            if (!value)
                return fail(n, "bad value for this sampler state");
            pass->samplerStates.push_back({std::string(w[1]), found->state, *value});
        } else if (keyword == "vertex" || keyword == "fragment") {
            // The marker must follow "<<" with no space and be at least one character long, e.g.
            // "<<END".
            if (w.size() != 2 || w[1].size() < 3 || w[1].substr(0, 2) != "<<") {
                return fail(n, "expected: vertex <<END or fragment <<END");
            }
            if (!pass)
                return fail(n, "program outside a pass");
            const std::string_view tag = w[1].substr(2);
            std::string source;
            size_t m = n + 1;
            // Source lines are copied untrimmed with a newline each; only the comparison with the
            // end marker trims, so an indented "  END" still closes the block.
            for (; m < lines.size() && trim(lines[m]) != tag; ++m) {
                source.append(lines[m]);
                source.push_back('\n');
            }
            // Reaching the end of the text without the marker fails, reported at the opening line.
            if (m == lines.size())
                return fail(n, "program not closed by its end marker");
            (keyword == "vertex" ? pass->vertexProgram : pass->fragmentProgram) = std::move(source);
            // Continues after the end marker; the loop's ++n skips the marker line itself.
            n = m;
        } else {
            return fail(n, "unknown keyword");
        }
    }
    // Checks that need the whole text are reported at the last line; with a trailing newline that
    // is the empty line after it.
    if (out.techniques.empty())
        return fail(lines.size() - 1, "no technique");
    for (const EffectTechniqueDesc& t : out.techniques) {
        if (t.passes.empty())
            return fail(lines.size() - 1, "technique " + t.name + " has no pass");
        for (const EffectPassDesc& p : t.passes) {
            // A vertex program may be empty and is then handled by the fixed pipeline, but every
            // pass must have a fragment program.
            if (p.fragmentProgram.empty())
                return fail(lines.size() - 1, "pass " + p.name + " has no fragment program");
        }
    }
    return true;
}

}  // namespace lumivane::gfx
