#include "effects/fire_fx.h"

namespace lumivane {

DS_FireFX::DS_FireFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(92);
    density.SetScale(0.01f, -1.0f);
    brightness.SetScale(0.02f, 0.0f);
    patternScale.SetScale(0.01f, 0.0f);
}

}  // namespace lumivane
