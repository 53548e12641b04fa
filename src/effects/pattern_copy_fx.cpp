#include "effects/pattern_copy_fx.h"

namespace lumivane {

DS_PatternBrush::DS_PatternBrush() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(78);
    tileScale.SetScale(0.01f, 0.0f);
    offsetX.SetScale(-0.01f, 0.0f);
    offsetY.SetScale(0.01f, 0.0f);
}

DS_BackgroundCopy::DS_BackgroundCopy() {
    SetDefaultSpeed(0, 1.0f);
    SetDefaultEffect(75);
}

}  // namespace lumivane
