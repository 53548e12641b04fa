/*
 * Evaluates offset + scale * value in long double, then narrows the sum either to float or,
 * through int32 truncation, to its low byte.
 */
#include "params/scaled_integer.h"

namespace lumivane {

long double ScaledSum(float scale, float offset, std::uint32_t value) {
    return static_cast<long double>(offset) +
           static_cast<long double>(scale) * static_cast<long double>(value);
}

float ScaledToFloat(long double sum) {
    return static_cast<float>(sum);
}

unsigned char ScaledToByte(long double sum) {
    // Written so that NaN fails the test too.
    const bool inRange = sum > -2147483649.0L && sum < 2147483648.0L;
    // For example, 300.7 truncates to 300, whose low byte is 44; -1.5 gives -1, whose low byte is
    // 255.
    const std::uint32_t truncated =
        inRange ? static_cast<std::uint32_t>(static_cast<std::int32_t>(sum)) : 0x80000000u;
    return static_cast<unsigned char>(truncated & 0xFFu);
}

}  // namespace lumivane
