#include "effects/directional_fx.h"

namespace lumivane {

DS_MoveFX::DS_MoveFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(91);
    amplitude.Set(50, nullptr);
    amplitude.SetScale(0.0002f, 0.0f);
    amplitude2.SetScale(0.0002f, 0.0f);
}

// No default effect link: documents name one (the stream program of the
// shared module).
DS_WaterfallFX::DS_WaterfallFX() {
    SetDefaultSpeed(0, 0.02f);
    amplitude.SetScale(0.004f, 0.0f);
    waveAlpha.SetScale(-0.01f, 1.0f);
    noiseAmplitude.SetScale(0.0001f, 0.0f);
    reservedScaled.SetScale(1.0f, 0.0f);
    threshold.SetScale(-0.001f, 1.0f);
}

}  // namespace lumivane
