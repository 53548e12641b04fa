#pragma once
// A point of two 32-bit signed integers, stored in documents as a 64-bit pair
// (x in the low word, y in the high word).

#include <cstdint>

namespace lumivane {

struct Point {
    std::int32_t x = 0;
    std::int32_t y = 0;

    friend bool operator==(const Point&, const Point&) = default;
};

}  // namespace lumivane
