#pragma once
// The one random generator of the scene code, shared by the whole process and
// compatible with the C run time the documents were authored with, so that a
// seeded scene looks the same on every platform:
//   state = state * 214013 + 2531011;  value = (state >> 16) & 0x7FFF.
// Main thread only. Scene code never uses std::rand or <random>.

#include <cstdint>

namespace lumivane {

inline constexpr int kSceneRandMax = 32767;

// The next value, 0 ... kSceneRandMax.
int SceneRand();
// Sets the generator's state; the state before any call is 1.
void SceneSrand(std::uint32_t seed);

// One draw scaled to [0, 1]: SceneRand() / 32767.
float SceneRandUnit();
// A value in [a, b]: a + u * (b - a) with one fresh draw. a greater than b
// gives a value in [b, a].
float SceneRandRange(float a, float b);

}  // namespace lumivane
