/*
 * Exercises FrameLoop, which calls one frame callback at an armed interval, watches descriptors
 * for input and runs delayed one-shot calls. Each test builds a loop around a frame callback and
 * arms or stops it. It then calls Run, which returns only after Quit from a frame, from an input
 * callback or from the QuitAfter thread. Counts of frames, input calls and Wakeups() then bound
 * how often the loop woke. One test queues a GLib idle source on the default main context and
 * expects it to run between frames, so Run must be dispatching that context.
 */
#include "platform/system/frame_loop.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <ostream>
#include <thread>
#include <utility>
#include <vector>

namespace lumivane {
namespace {

using namespace std::chrono_literals;

// Ends the loop from another thread after a while.
std::jthread QuitAfter(FrameLoop& loop, std::chrono::milliseconds delay) {
    // The lambda holds the loop by reference, and std::jthread joins when destroyed. Callers must
    // keep the returned thread alive across Run: a discarded result would join at once, sleeping
    // and quitting before Run even begins.
    return std::jthread([&loop, delay] {
        std::this_thread::sleep_for(delay);
        loop.Quit();
    });
}

// Owns both ends of a pipe, with -1 marking an end that is closed or was never opened. A failed
// pipe() leaves both at -1, so the destructor closes nothing.
struct Pipe {
    int read = -1;
    int write = -1;
    Pipe() {
        int fds[2];
        if (pipe(fds) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    ~Pipe() {
        for (int fd : {read, write}) {
            if (fd >= 0) {
                close(fd);
            }
        }
    }
    // Resetting to -1 keeps the destructor from closing this descriptor twice. With no writer
    // left, the read end reports end of file.
    void CloseWriteEnd() {
        close(write);
        write = -1;
    }
};

// The bounds are loose around the ideal count: at 10 ms one second holds 100 frames, and anything
// from 50 to 110 passes.
struct RateCase {
    const char* name;
    int interval_ms;
    int times_armed;
    int min_frames;  // in one second
    int max_frames;
};

// Cases print as their names, so test names stay readable.
void PrintTo(const RateCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameLoopRate : public testing::TestWithParam<RateCase> {};

TEST_P(FrameLoopRate, FramesFollowTheInterval) {
    const RateCase rate = GetParam();
    int frames = 0;
    // Stays -1 until the first frame records its delay from arming.
    double first_frame = -1;
    double start = 0;
    FrameLoop loop([&] {
        const double elapsed = FrameLoop::Now() - start;
        if (frames++ == 0) {
            first_frame = elapsed;
        }
        // Quitting from inside the frame ends Run once a second has passed, so frames counts about
        // one second's worth.
        if (elapsed >= 1.0) {
            loop.Quit();
        }
    });
    // Taken after construction and before arming, so elapsed times run from the first Arm.
    start = FrameLoop::Now();
    // ArmedThreeTimes expects the same 50 to 110 frames as a single arm, so repeated arms must not
    // add timers.
    for (int i = 0; i < rate.times_armed; ++i) {
        loop.Arm(rate.interval_ms);  // arming again replaces the timer
    }
    loop.Run();
    EXPECT_GE(frames, rate.min_frames);
    EXPECT_LE(frames, rate.max_frames);
    // Ten per cent slack: at 30 ms the first frame may come no earlier than 0.027 s.
    EXPECT_GE(first_frame, 0.9 * rate.interval_ms / 1000) << "the first tick is one interval on";
}

// The ideal counts are 100, about 33 and about 17 frames. Lower bounds sit near half of these,
// upper bounds a little above.
INSTANTIATE_TEST_SUITE_P(Intervals, FrameLoopRate,
                         testing::Values(RateCase{"Every10ms", 10, 1, 50, 110},
                                         RateCase{"Every30ms", 30, 1, 17, 37},
                                         RateCase{"Every60ms", 60, 1, 8, 19},
                                         RateCase{"ArmedThreeTimes", 10, 3, 50, 110}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FrameLoop, FramesKeepTheIntervalWhileInputStarvesTheTimer) {
    // An input that is always readable keeps the loop busy: the low-priority timer never
    // ticks, and frames come from the next-frame rule at the interval.
    Pipe input;
    // The byte is never read, so the read end stays readable and the input callback runs on every
    // pass.
    ASSERT_EQ(write(input.write, "x", 1), 1);
    int frames = 0;
    int inputs = 0;
    const double start = FrameLoop::Now();
    FrameLoop loop([&] { ++frames; });
    loop.WatchInput(input.read, [&] {
        ++inputs;
        // Quits after half a second; at a 10 ms interval that is ideally 50 frames, and 25 to 55
        // pass.
        if (FrameLoop::Now() - start >= 0.5) {
            loop.Quit();
        }
    });
    loop.Arm(10);
    loop.Run();
    EXPECT_GE(frames, 25);
    EXPECT_LE(frames, 55);
    // More input calls than frames shows that the input really kept the loop busy.
    EXPECT_GT(inputs, frames);
}

TEST(FrameLoop, LateFramesLeaveRoomForRedraws) {
    // Every frame costs more than its interval. A redraw queued during a frame, at GTK's
    // redraw priority, runs before the next frame instead of waiting for frames to catch up.
    constexpr gint kRedrawPriority = G_PRIORITY_HIGH_IDLE + 20;
    int frames = 0;
    std::vector<int> redrawn_after;  // the frame count each redraw saw
    FrameLoop loop([&] {
        ++frames;
        // Sleeping 25 ms makes every 10 ms frame late.
        std::this_thread::sleep_for(25ms);
        // The sixth frame quits without queueing anything, so frames 1 to 5 each queue one redraw.
        if (frames >= 6) {
            loop.Quit();
            return;
        }
        GSource* redraw = g_idle_source_new();
        g_source_set_priority(redraw, kRedrawPriority);
        g_source_set_callback(
            redraw,
            [](gpointer data) {
                // The redraw records the frame count it sees. A redraw held back past a later
                // frame would record a larger number than its own frame's.
                auto* state = static_cast<std::pair<std::vector<int>*, int*>*>(data);
                state->first->push_back(*state->second);
                return G_SOURCE_REMOVE;
            },
            new std::pair<std::vector<int>*, int*>(&redrawn_after, &frames),
            [](gpointer data) { delete static_cast<std::pair<std::vector<int>*, int*>*>(data); });
        // Attached to the default main context (nullptr), which Run must be dispatching for the
        // redraw to happen at all.
        g_source_attach(redraw, nullptr);
        // The context keeps its own reference; dropping this one lets the source be freed once it
        // is removed.
        g_source_unref(redraw);
    });
    loop.Arm(10);
    loop.Run();
    EXPECT_EQ(redrawn_after, (std::vector<int>{1, 2, 3, 4, 5}));
}

TEST(FrameLoop, ArmedLoopWakesOncePerFrame) {
    int frames = 0;
    const double start = FrameLoop::Now();
    FrameLoop loop([&] {
        ++frames;
        if (FrameLoop::Now() - start >= 0.3) {
            loop.Quit();
        }
    });
    loop.Arm(10);
    loop.Run();
    EXPECT_GE(frames, 10);
    // Allows roughly one wakeup per frame, with three to spare.
    EXPECT_LE(loop.Wakeups(), static_cast<std::uint64_t>(frames) + 3)
        << "no looking every few milliseconds between frames";
}

// BeforeRun stops the armed loop so that no frame comes; InsideAFrame lets one frame run and stop
// the loop from within.
struct StopCase {
    const char* name;
    bool stop_before_run;
    int frames;
};

void PrintTo(const StopCase& c, std::ostream* out) {
    *out << c.name;
}

class FrameLoopStopped : public testing::TestWithParam<StopCase> {};

TEST_P(FrameLoopStopped, StoppedLoopRendersNothingAndSleeps) {
    const StopCase stop = GetParam();
    int frames = 0;
    FrameLoop loop([&] {
        ++frames;
        loop.Stop();
    });
    loop.Arm(10);
    if (stop.stop_before_run) {
        loop.Stop();
    }
    // Arm sets Armed and Stop clears it.
    EXPECT_EQ(loop.Armed(), !stop.stop_before_run);
    {
        // A stopped loop never ends Run by itself, so the helper thread quits it after 300 ms. The
        // inner scope joins that thread before the checks.
        auto quitter = QuitAfter(loop, 300ms);
        loop.Run();
    }
    EXPECT_EQ(frames, stop.frames);
    EXPECT_FALSE(loop.Armed());
    // At most four wakeups in 300 ms, against about 30 for a loop still ticking every 10 ms.
    EXPECT_LE(loop.Wakeups(), 4u) << "a stopped loop waits for events, it does not poll";
}

INSTANTIATE_TEST_SUITE_P(When, FrameLoopStopped,
                         testing::Values(StopCase{"BeforeRun", true, 0},
                                         StopCase{"InsideAFrame", false, 1}),
                         [](const auto& param_info) { return std::string(param_info.param.name); });

TEST(FrameLoop, QuitInsideAFrameEndsRun) {
    int frames = 0;
    FrameLoop loop([&] {
        ++frames;
        loop.Quit();
    });
    loop.Arm(10);
    loop.Run();
    EXPECT_EQ(frames, 1);
}

TEST(FrameLoop, QuitBeforeRunReturnsAtOnce) {
    int frames = 0;
    FrameLoop loop([&] { ++frames; });
    loop.Arm(10);
    // Quit before Run is remembered: Run returns without a single frame even though the loop is
    // armed.
    loop.Quit();
    loop.Run();
    EXPECT_EQ(frames, 0);
}

TEST(FrameLoop, InputWatchFiresWhenTheFdBecomesReadable) {
    Pipe input;
    char received = 0;
    FrameLoop loop([] {});
    loop.WatchInput(input.read, [&] {
        // A failing ASSERT here leaves only the lambda. Reading the byte empties the pipe before
        // quitting.
        ASSERT_EQ(read(input.read, &received, 1), 1);
        loop.Quit();
    });
    // The 50 ms delay means the byte usually arrives while Run is already waiting, so the input
    // must wake a sleeping loop.
    std::jthread writer([&] {
        std::this_thread::sleep_for(50ms);
        ASSERT_EQ(write(input.write, "x", 1), 1);
    });
    loop.Run();  // stopped: only the input can wake it
    EXPECT_EQ(received, 'x');
}

TEST(FrameLoop, HungUpInputIsDroppedAfterItsLastCall) {
    Pipe input;
    // With the write end closed, the read end reports hang-up on every poll. The callback never
    // reads, so only dropping the watch after that call keeps it from firing again.
    input.CloseWriteEnd();
    int calls = 0;
    FrameLoop loop([] {});
    loop.WatchInput(input.read, [&] { ++calls; });
    auto quitter = QuitAfter(loop, 200ms);
    loop.Run();
    EXPECT_EQ(calls, 1) << "a closed connection must not make the loop spin";
}

TEST(FrameLoop, InputWatchMayRemoveItself) {
    Pipe input;
    ASSERT_EQ(write(input.write, "x", 1), 1);
    int calls = 0;
    FrameLoop loop([] {});
    // Declared before WatchInput and captured by reference, so the callback sees the id assigned
    // from the return value.
    FrameLoop::WatchId id = 0;
    id = loop.WatchInput(input.read, [&] {
        ++calls;
        // The byte stays unread, so the watch would keep firing unless removing itself from inside
        // its own callback takes effect.
        loop.RemoveInputWatch(id);
    });
    auto quitter = QuitAfter(loop, 100ms);
    loop.Run();
    EXPECT_EQ(calls, 1);
}

// A later call runs once, after its delay, and a second request replaces the
// first; one still waiting when the loop goes is never made.
TEST(FrameLoop, CallOnceAfterRunsTheLastRequestOnce) {
    std::vector<int> calls;
    FrameLoop loop([] {});
    const auto asked = std::chrono::steady_clock::now();
    // Replaced by the 60 ms request below before it is due, so 1 never appears.
    loop.CallOnceAfter(10, [&] { calls.push_back(1); });
    loop.CallOnceAfter(60, [&] {
        calls.push_back(2);
        // A call may schedule the next one from inside itself; a delay of 0 still runs it once,
        // later, and it quits the loop.
        loop.CallOnceAfter(0, [&] {
            calls.push_back(3);
            loop.Quit();
        });
    });
    loop.Run();
    // The 60 ms delay counts from the second request.
    EXPECT_GE(std::chrono::steady_clock::now() - asked, 60ms);
    EXPECT_EQ(calls, (std::vector<int>{2, 3}));

    {
        // Destroyed without Run, this loop's pending call must not surface when another loop runs,
        // so calls stays at two.
        FrameLoop gone([] {});
        gone.CallOnceAfter(0, [&] { calls.push_back(4); });
    }
    FrameLoop next([] {});
    auto quitter = QuitAfter(next, 100ms);
    next.Run();
    EXPECT_EQ(calls.size(), 2u);
}

}  // namespace
}  // namespace lumivane
