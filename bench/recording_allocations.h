#pragma once
// What the null device's text recording costs in allocations: each recorded
// call too long for a string's inline buffer took one. Benchmarks subtract it
// so that their counts show the scene's own allocations.

#include <cstdint>
#include <string>

#include "platform/gfx/null_device.h"

namespace lumivane::bench {

// Allocations made for the calls the device holds now.
inline std::uint64_t RecordingAllocations(const gfx::NullDevice& device) {
    const std::size_t inlineChars = std::string().capacity();
    std::uint64_t allocations = 0;
    for (const std::string& call : device.calls()) {
        allocations += call.size() > inlineChars ? 1 : 0;
    }
    return allocations;
}

}  // namespace lumivane::bench
