#pragma once
// Keeps the player's share of the processor within a budget by stretching the
// frame interval. After each frame the player reports the process's CPU time
// (every thread, the software rasteriser's included) and the clock; once a
// second the cost per frame is taken, and the interval becomes the one at
// which that cost fits the budget: longer when frames cost more, back towards
// the planned interval when they are cheap again. Pure; main thread only.

namespace lumivane {

class CpuBudget {
  public:
    // The longest interval the budget asks for: a frame a second at least.
    static constexpr int kMaxIntervalMs = 1000;

    // `percent` of one core; 0 means no budget.
    void SetPercent(int percent);
    int percent() const { return percent_; }

    // After a frame: the process's CPU seconds so far and the monotonic
    // time in seconds. True when the interval the budget asks for changed.
    bool Record(double cpuSeconds, double now);
    // Frames since the last measurement were not paced by us (paused, or a
    // new plan): the next window starts afresh at the next frame.
    void Restart();

    // The shortest interval, in milliseconds, that keeps within the budget
    // (0 while there is no budget or nothing measured yet).
    int intervalMs() const { return intervalMs_; }
    // The last second's frame rate and CPU milliseconds per frame.
    double framesPerSecond() const { return framesPerSecond_; }
    double cpuMsPerFrame() const { return cpuMsPerFrame_; }

  private:
    int percent_ = 0;
    int intervalMs_ = 0;
    bool started_ = false;
    double windowCpu_ = 0;
    double windowStart_ = 0;
    int windowFrames_ = 0;
    double framesPerSecond_ = 0;
    double cpuMsPerFrame_ = 0;
};

}  // namespace lumivane
