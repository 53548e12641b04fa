// Feeds arbitrary bytes to our effect text parser, as a scene document may
// embed any bytes as an effect. Text it accepts must describe whole
// techniques (named, with at least one pass); anything else must be refused
// with "line N: ...". A crash, a sanitizer report or an inconsistent answer
// is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/gfx/effect.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivane::gfx;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    EffectDesc effect;
    std::string error;
    if (!parseEffect(text, effect, error)) {
        if (error.rfind("line ", 0) != 0) {
            std::abort();
        }
        return 0;
    }
    for (const EffectTechniqueDesc& technique : effect.techniques) {
        if (technique.passes.empty()) {
            std::abort();
        }
    }
    return 0;
}
