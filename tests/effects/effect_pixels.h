#pragma once
// Pixel comparisons for the effect render tests: channels as 0 ... 1 and a
// comparison in 8-bit steps that names the pixel when it fails.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "platform/gfx/image.h"

namespace lumivane::test {

// 0 ... 1 channel values of a colour.
struct Rgb {
    float r = 0, g = 0, b = 0;
};

inline Rgb Channels(std::uint32_t argb) {
    return {((argb >> 16) & 0xFF) / 255.0f, ((argb >> 8) & 0xFF) / 255.0f, (argb & 0xFF) / 255.0f};
}

inline Rgb Mix(Rgb a, Rgb b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

inline ::testing::AssertionResult Near(const gfx::Image& image, std::uint32_t x, std::uint32_t y,
                                       Rgb expected, int tolerance = 3) {
    const Rgb actual = Channels(image.at(x, y));
    const float e[3] = {expected.r, expected.g, expected.b};
    const float a[3] = {actual.r, actual.g, actual.b};
    for (int i = 0; i < 3; ++i) {
        if (std::abs(std::lround(a[i] * 255) - std::lround(std::clamp(e[i], 0.0f, 1.0f) * 255)) >
            tolerance) {
            char text[128];
            std::snprintf(text, sizeof text,
                          "pixel (%u, %u) is (%.3f, %.3f, %.3f), expected "
                          "(%.3f, %.3f, %.3f)",
                          x, y, a[0], a[1], a[2], e[0], e[1], e[2]);
            return ::testing::AssertionFailure() << text;
        }
    }
    return ::testing::AssertionSuccess();
}

}  // namespace lumivane::test
