#pragma once
// One-dimensional value noise in [-1, 1]: a pseudo-random value R(k) at
// every integer k, blended between neighbours with a cosine curve. The
// effects that wobble irregularly (the noise drift, the noisy bend) use it.

#include <cstdint>

namespace lumivane {

// The lattice value at integer k, from 32-bit wrap-around integer hashing.
float NoiseLattice(std::int32_t k);

// R(i) (1 - w) + R(i + 1) w, with i = x truncated toward zero, f = x - i and
// w = (1 - cos(pi f)) / 2. At integer x it is R(x) exactly.
float NoiseValue(double x);

// The sum over o = 0 ... count - 1 of gain^o NoiseValue(2^o a / b). `a` is
// usually a multiple of a phase that grows for the whole run, so it stays a
// double.
float NoiseOctaves(double a, double b, float gain, std::int32_t count);

}  // namespace lumivane
