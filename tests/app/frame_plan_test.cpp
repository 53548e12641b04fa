/*
 * Checks PlanFrames against a table of FrameConditions. Each row compares three things: whether
 * frames are drawn, the frame interval in milliseconds, and whether music is paused, and a
 * mismatch prints the row's label. A default FrameConditions plans frames every 30 ms with music
 * left playing, and each row changes one or two conditions. Hidden, locked or blanked rows stop
 * frames and pause music unless pauseMusicSetting is false, while suspended stops frames without
 * pausing.
 */
#include "app/frame_plan.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(FramePlan, FramesStopWhileUnseenOrPausedOnBatteryAndFollowTheDisplay) {
    // In the display and budget rows the interval is the largest of the asked interval, one
    // display frame and the budget. On 60 Hz, 10 ms becomes 17 (1000/60 ≈ 16.7), 144 Hz (≈ 6.9 ms)
    // keeps 10, and a 120 ms budget beats 30 while 12 does not.
    const struct {
        const char* what;
        FrameConditions c;
        FramePlan expected;
    } cases[] = {
        {"seen, on mains", {}, {true, 30, false}},
        {"suspended: no frames, the music stopped elsewhere", {.suspended = true}, {false, 30, false}},
        {"covered", {.covered = true}, {false, 30, true}},
        {"blanked", {.blanked = true}, {false, 30, true}},
        {"locked", {.locked = true}, {false, 30, true}},
        {"screen saver", {.screenSaver = true}, {false, 30, true}},
        {"covered, music kept", {.covered = true, .pauseMusicSetting = false}, {false, 30, false}},
        {"battery as usual", {.onBattery = true, .onBatterySetting = 0}, {true, 30, false}},
        {"battery slower", {.onBattery = true, .onBatterySetting = 1}, {true, 60, false}},
        {"battery pause", {.onBattery = true, .onBatterySetting = 2}, {false, 30, true}},
        {"pause setting on mains", {.onBatterySetting = 2}, {true, 30, false}},
        {"High on a 60 Hz display", {.intervalMs = 10, .refreshHz = 60}, {true, 17, false}},
        {"Normal on a 60 Hz display", {.intervalMs = 30, .refreshHz = 60}, {true, 30, false}},
        {"High on a 144 Hz display", {.intervalMs = 10, .refreshHz = 144}, {true, 10, false}},
        {"refresh unknown", {.intervalMs = 10, .refreshHz = 0}, {true, 10, false}},
        {"over budget", {.budgetIntervalMs = 120}, {true, 120, false}},
        {"within budget", {.budgetIntervalMs = 12}, {true, 30, false}},
    };
    for (const auto& c : cases) {
        const FramePlan plan = PlanFrames(c.c);
        EXPECT_EQ(plan.frames, c.expected.frames) << c.what;
        EXPECT_EQ(plan.intervalMs, c.expected.intervalMs) << c.what;
        EXPECT_EQ(plan.musicPaused, c.expected.musicPaused) << c.what;
    }
}

}  // namespace
}  // namespace lumivane
