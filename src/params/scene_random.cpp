/*
 * A linear congruential generator over one shared 32-bit state, with helpers that scale a draw to
 * [0, 1] or to a range.
 */
#include "params/scene_random.h"

namespace lumivane {

namespace {

std::uint32_t g_state = 1;

}  // namespace

int SceneRand() {
    g_state = g_state * 214013u + 2531011u;  // wraps modulo 2^32
    // From state 1, the first draw is 2745024 >> 16 = 41.
    return static_cast<int>((g_state >> 16) & 0x7FFFu);
}

void SceneSrand(std::uint32_t seed) {
    g_state = seed;
}

float SceneRandUnit() {
    return static_cast<float>(SceneRand()) / static_cast<float>(kSceneRandMax);
}

float SceneRandRange(float a, float b) {
    return a + SceneRandUnit() * (b - a);
}

}  // namespace lumivane
