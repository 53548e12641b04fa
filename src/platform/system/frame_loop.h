#pragma once
// The player's main loop: one thread, a GLib main context, frames paced by a repeating timer.
// Construct, run and destroy it on one thread; every callback runs on that thread, inside
// Run(). Only Quit() may be called from another thread. Nothing here fails at run time.
//
// Pacing. Arming the frame timer sets the next-frame time to now + 2 intervals and restarts
// a repeating timer of one interval. Each timer tick arms again, then renders a frame. On
// every loop iteration, if now is past the next-frame time, the next-frame time becomes
// now + 1 interval and a frame is rendered: frames normally come from the timer, and the
// loop renders only when timer ticks are late. The timer has low priority (below input and
// bus messages), so a busy loop starves it and the next-frame rule takes over. When frames
// run late (a frame costs more than the interval), the rule drops below GTK's redraw and
// idle priorities until a frame ends in time again, so dialogs and menus keep repainting.
//
// Idle cost. A loop that looks every 5 ms would wake 200 times a second for nothing. Here
// the next-frame rule is a source whose deadline is the next-frame time, so the loop wakes
// exactly when the rule can fire (never later than a 5 ms look would have) and otherwise
// sleeps until the timer or an input: one wake-up per frame. Stop() clears both deadlines:
// a stopped loop sleeps until an input or a bus message arrives.

#include <cstdint>
#include <functional>
#include <memory>

namespace lumivane {

class FrameLoop {
  public:
    using FrameCallback = std::function<void()>;
    using InputCallback = std::function<void()>;
    using WatchId = std::uint32_t;

    enum class Context {
        kThreadDefault,  // the thread's default context (the global one on the main thread)
        kPrivate,        // a new context, made the thread's default while this loop lives
    };

    // The loop starts stopped; Arm() starts the frames.
    explicit FrameLoop(FrameCallback on_frame, Context context = Context::kThreadDefault);
    ~FrameLoop();
    FrameLoop(const FrameLoop&) = delete;
    FrameLoop& operator=(const FrameLoop&) = delete;

    // Arms the frame timer with an interval in milliseconds (the player uses 10, 30 or 60);
    // arming again replaces the timer.
    void Arm(int interval_ms);
    // Stops all frames until the next Arm().
    void Stop();
    bool Armed() const;
    int IntervalMs() const;

    // kHigh goes before every source of default priority (the toolkit's own display watch).
    enum class WatchPriority { kDefault, kHigh };

    // Calls on_readable whenever fd has data to read. A watch whose fd hangs up or fails is
    // removed after its last call, so a closed connection cannot make the loop spin.
    WatchId WatchInput(int fd, InputCallback on_readable,
                       WatchPriority priority = WatchPriority::kDefault);
    void RemoveInputWatch(WatchId id);

    // Calls `callback` once, delay_ms from now, at the priority of input (so frames that
    // keep running late cannot hold it back). One call waits at a time: a second replaces
    // the first.
    void CallOnceAfter(int delay_ms, std::function<void()> callback);

    // Runs until Quit(). A Quit() before Run() makes the next Run() return at once.
    void Run();
    void Quit();

    // Seconds on the monotonic clock.
    static double Now();
    // Loop iterations so far: each one is a wake-up from waiting (for tests and benchmarks).
    std::uint64_t Wakeups() const;

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane
