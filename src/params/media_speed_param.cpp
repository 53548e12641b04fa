#include "params/media_speed_param.h"

namespace lumivane {

void MediaSpeedParam::Advance(float t) {
    if (lastTime > t) {
        lastTime = t;
    }
    step = t - lastTime;
    if (step > 0.2f) {
        step = 0.2f;
    }
    step = step * result;
    phase = phase + step;
    lastTime = t;
}

}  // namespace lumivane
