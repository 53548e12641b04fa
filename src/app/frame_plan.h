#pragma once
// Whether the player draws frames, how often, and whether its music plays, from what the
// desktop tells about the wallpaper being seen and the power it runs on. Pure; the player
// asks again whenever one of the inputs changes.

namespace lumivane {

struct FrameConditions {
    bool suspended = false;    // --suspend
    bool covered = false;      // windows hide every monitor the wallpaper shows on
    bool blanked = false;      // the X server's screen saver blanked the screen
    bool locked = false;       // the session is locked (logind)
    bool screenSaver = false;  // the desktop's screen saver is active (session bus)
    bool onBattery = false;    // UPower: the computer runs on its battery
    int onBatterySetting = 1;  // 0 as usual, 1 slower, 2 pause
    bool pauseMusicSetting = true;
    int intervalMs = 30;       // from "Sleep time"
    double refreshHz = 0;      // the display's refresh rate, 0 when unknown
    int budgetIntervalMs = 0;  // the CPU budget's shortest interval, 0 without one
};

struct FramePlan {
    bool frames = true;      // draw frames at all
    int intervalMs = 30;     // between frames
    bool musicPaused = false;
};

// The frame interval on battery with the "slower" setting (the "Low" interval).
inline constexpr int kBatteryIntervalMs = 60;

FramePlan PlanFrames(const FrameConditions& c);

}  // namespace lumivane
