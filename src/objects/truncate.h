#pragma once
// Float to integer conversion as the scene code's arithmetic expects it.

#include <cstdint>
#include <limits>

namespace lumivane {

// Truncates toward zero. A value outside the int32 range, or NaN, gives
// 0x80000000 (what the x86 conversion answers) instead of undefined behaviour.
inline std::int32_t TruncateToInt32(float v) {
    if (!(v > -2147483904.0f && v < 2147483648.0f)) {
        return std::numeric_limits<std::int32_t>::min();
    }
    return static_cast<std::int32_t>(v);
}

}  // namespace lumivane
