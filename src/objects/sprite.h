#pragma once
// One sprite of a sprite field: where it is, how it moves, its size, texture
// range, fade and vertex colour. The sprite geometry owns the records; the
// sprite constructors spawn and move them. Fields marked "per constructor"
// mean what each constructor family makes of them.

#include <cstdint>

#include "params/scene_time.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

struct Sprite {
    Vector3 origin;    // per-constructor base vector
    Vector3 velocity;  // pixels per unit of scene time
    Vector3 position;  // centre in scene pixels; z is 0 for flat sprites
    float sizeFactor = 1;
    float scratch[16] = {};    // per constructor
    float vRange[2] = {0, 1};  // v at the two edges
    float uRange[2] = {0, 1};  // u at the two edges
    float halfWidth = 0;
    float halfHeight = 0;
    float aspect = 1;  // height / width of one texture frame
    Vector3 rightAxis{1, 0, 0};
    Vector3 upAxis{0, 1, 0};
    float fade = 1;                  // alpha factor
    SceneTime markTime = 0;          // a time mark of the constructor's clock
    std::int32_t intA = -1;          // per constructor
    std::int32_t intB = 0;           // per constructor
    SceneTime timePair[2] = {0, 0};  // per constructor: two times of its clock
    std::uint8_t held = 0;           // per constructor; the flow holds a sprite still with it
    std::uint32_t colorARGB = 0;     // colour of the four vertices
    float fadeVelocity = 0;          // rate of change of `fade` per unit of scene time
};

}  // namespace lumivane
