#include "app/cpu_budget.h"

#include <algorithm>
#include <cmath>

namespace lumivane {

namespace {

// Each measurement covers at least this long, so one slow frame (a picture
// loading, a slide switch) moves the interval little.
constexpr double kWindowSeconds = 1.0;
// The interval is chosen for this much less than the budget, so that a cost
// near it does not make the interval go up and down every second.
constexpr double kHeadroom = 0.85;
// It shrinks only when the cost would fit in this much less again.
constexpr double kShrinkBelow = 0.7;

}  // namespace

void CpuBudget::SetPercent(int percent) {
    percent_ = std::max(percent, 0);
    if (percent_ == 0) {
        intervalMs_ = 0;
    }
}

void CpuBudget::Restart() {
    started_ = false;
}

bool CpuBudget::Record(double cpuSeconds, double now) {
    if (!started_) {
        started_ = true;
        windowCpu_ = cpuSeconds;
        windowStart_ = now;
        windowFrames_ = 0;
        return false;
    }
    ++windowFrames_;
    const double elapsed = now - windowStart_;
    if (elapsed < kWindowSeconds) {
        return false;
    }
    const double costMs = std::max(cpuSeconds - windowCpu_, 0.0) * 1000 / windowFrames_;
    framesPerSecond_ = windowFrames_ / elapsed;
    cpuMsPerFrame_ = costMs;
    windowCpu_ = cpuSeconds;
    windowStart_ = now;
    windowFrames_ = 0;
    if (percent_ == 0) {
        return false;
    }
    // cost / interval <= budget share, with headroom.
    const double fitting = costMs * 100 / (percent_ * kHeadroom);
    int next = intervalMs_;
    if (fitting > intervalMs_) {
        next = static_cast<int>(std::ceil(fitting));
    } else if (fitting < intervalMs_ * kShrinkBelow) {
        // The cost was measured at the longer interval; shrink halfway so
        // that a cost that rises at a higher rate is caught again gently.
        next = static_cast<int>(std::ceil((intervalMs_ + fitting) / 2));
    }
    next = std::min(next, kMaxIntervalMs);
    if (next == intervalMs_) {
        return false;
    }
    intervalMs_ = next;
    return true;
}

}  // namespace lumivane
