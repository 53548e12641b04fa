#include "app/cpu_budget.h"

#include <gtest/gtest.h>

#include <cmath>

namespace lumivane {
namespace {

// Plays `seconds` of frames that each cost `costMs` of CPU at the interval
// the budget asks for (never faster than `plannedMs`); returns the CPU share
// of the last second, in percent of one core.
struct Player {
    CpuBudget budget;
    int plannedMs = 30;
    double cpu = 0, now = 0;

    double Play(double costMs, double seconds) {
        const double end = now + seconds;
        double lastSecondCpu = 0;
        while (now < end) {
            const int interval = std::max(plannedMs, budget.intervalMs());
            now += interval / 1000.0;
            cpu += costMs / 1000.0;
            if (end - now < 1.0) {
                lastSecondCpu += costMs / 1000.0;
            }
            budget.Record(cpu, now);
        }
        return lastSecondCpu * 100;
    }
};

TEST(CpuBudget, FramesThatCostTooMuchComeLessOftenAndCheapOnesComeBack) {
    Player p;
    p.budget.SetPercent(50);
    // 20 ms frames every 30 ms would take 67 % of a core.
    const double expensive = p.Play(20, 10);
    EXPECT_LE(expensive, 50.0);
    EXPECT_GT(expensive, 30.0) << "not slower than the budget needs";
    EXPECT_GT(p.budget.intervalMs(), 30);
    EXPECT_NEAR(p.budget.cpuMsPerFrame(), 20, 0.01);
    EXPECT_NEAR(p.budget.framesPerSecond(), 1000.0 / p.budget.intervalMs(), 2);
    // Cheap again: back to the planned 30 ms.
    p.Play(2, 20);
    EXPECT_LE(p.budget.intervalMs(), 30);
    EXPECT_NEAR(p.budget.framesPerSecond(), 1000.0 / 30, 1.5);
}

TEST(CpuBudget, NoBudgetOrAnAbsurdCostKeepsASaneRate) {
    const struct {
        const char* what;
        int percent;
        double costMs;
        int lowestMs, highestMs;
    } cases[] = {
        {"no budget", 0, 200, 0, 0},
        {"a negative budget is none", -5, 200, 0, 0},
        {"a frame costing seconds: a frame a second", 25, 5000, CpuBudget::kMaxIntervalMs,
         CpuBudget::kMaxIntervalMs},
        {"a budget of many cores", 100000, 20, 0, 30},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Player p;
        p.budget.SetPercent(c.percent);
        p.Play(c.costMs, 10);
        EXPECT_GE(p.budget.intervalMs(), c.lowestMs);
        EXPECT_LE(p.budget.intervalMs(), c.highestMs);
    }
}

TEST(CpuBudget, APauseStartsAFreshMeasurement) {
    Player p;
    p.budget.SetPercent(50);
    p.Play(10, 3);
    const int before = p.budget.intervalMs();
    // An hour paused: no frames, a little CPU for the music.
    p.now += 3600;
    p.cpu += 5;
    p.budget.Restart();
    p.Play(10, 1.5);
    EXPECT_EQ(p.budget.intervalMs(), before);
}

}  // namespace
}  // namespace lumivane
