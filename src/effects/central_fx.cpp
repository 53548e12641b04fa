#include "effects/central_fx.h"

namespace lumivane {

DS_ExpandFX::DS_ExpandFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(102);
    reachOut.SetScale(0.005f, 0.0f);
    reachIn.SetScale(0.005f, 0.0f);
}

DS_RadialWaveFX::DS_RadialWaveFX() {
    SetDefaultSpeed(50, 1.0f);
    SetDefaultEffect(103);
    amplitude.SetScale(0.00025f, 0.0f);
    wavelength.SetScale(0.0001f, 0.001f);
    ringAspect.SetScale(1.0f, 25.0f);
}

DS_RotationFX::DS_RotationFX() {
    SetDefaultSpeed(0, 0.005f);
    squeeze.SetScale(0.001f, 0.0f);
}

DS_BendFX::DS_BendFX() {
    SetDefaultSpeed(0, 0.02f);
    bendOut.SetScale(0.002f, 0.0f);
    bendIn.SetScale(0.002f, 0.0f);
    bendAmount.SetScale(0.02f, 0.0f);
}

}  // namespace lumivane
