#include "app/frame_plan.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

FramePlan PlanFrames(const FrameConditions& c) {
    FramePlan plan;
    const bool unseen = c.covered || c.blanked || c.locked || c.screenSaver;
    const bool batteryPause = c.onBattery && c.onBatterySetting == 2;
    plan.frames = !c.suspended && !unseen && !batteryPause;
    plan.musicPaused = !c.suspended && plan.frames == false && c.pauseMusicSetting;
    int interval = c.intervalMs;
    if (c.onBattery && c.onBatterySetting == 1) {
        interval = std::max(interval, kBatteryIntervalMs);
    }
    // Frames faster than the display refreshes are never seen, and each one would wait in
    // the swap for the next refresh: pace at the refresh rate instead.
    if (c.refreshHz > 0) {
        interval = std::max(interval, static_cast<int>(std::ceil(1000.0 / c.refreshHz)));
    }
    plan.intervalMs = std::max(interval, c.budgetIntervalMs);
    return plan;
}

}  // namespace lumivane
