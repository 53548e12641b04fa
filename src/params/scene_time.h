#pragma once
// Scene time: seconds since the scene started. Absolute times and values that
// accumulate over the whole run are doubles, so a week of play keeps the
// sub-millisecond resolution of the first minute; a frame's step is small and
// stays a float.

#include <cmath>

namespace lumivane {

using SceneTime = double;

// `value` with whole multiples of `period` dropped toward zero (so a value
// within one period is returned as it is): for phases that feed periodic
// functions or wrapping texture coordinates as floats, which then keep their
// precision however long the scene has run.
inline double DropWholePeriods(double value, double period) {
    return std::fmod(value, period);
}

}  // namespace lumivane
