/*
 * Integrates a speed into a phase once per frame, clamping long steps.
 */
#include "params/media_speed_param.h"

namespace lumivane {

void MediaSpeedParam::Advance(SceneTime t) {
    if (lastTime > t) {
        lastTime = t;
    }
    const SceneTime dt = t - lastTime;
    // A 0.5 s jump counts as 0.2 s, times result.
    step = dt > 0.2 ? 0.2f : static_cast<float>(dt);
    step = step * result;
    phase = phase + step;
    lastTime = t;
}

}  // namespace lumivane
