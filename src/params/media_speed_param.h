#pragma once
// A speed parameter: a scaled integer whose `result` is a speed in phase units
// per second, integrated into `phase` by Advance once per frame. Only the value
// is stored in documents; the time state is not.

#include "params/scaled_integer.h"
#include "params/scene_time.h"

namespace lumivane {

class MediaSpeedParam : public UINTSclaleTo<float> {
  public:
    MediaSpeedParam() = default;
    explicit MediaSpeedParam(std::uint32_t initial) : UINTSclaleTo(initial) {}
    // Copies take value, scale, offset and the time state.
    MediaSpeedParam(const MediaSpeedParam&) = default;
    MediaSpeedParam& operator=(const MediaSpeedParam&) = default;
    ~MediaSpeedParam() override = default;

    // Advances `phase` to frame time `t` (seconds). A step longer than 0.2 s
    // counts as 0.2 s; time going backwards restarts from `t` without a step.
    void Advance(SceneTime t);

    void Visit(FieldVisitor& visitor, const char* key) {
        visitor.Hint({ValueRole::Speed, scale, offset});
        MediaParamTB<std::uint32_t>::Visit(visitor, key);
    }

    float step = 0.0f;       // this frame's phase step
    double phase = 0.0;      // grows for the whole run: a double keeps its precision
    SceneTime lastTime = 0;
};

}  // namespace lumivane
