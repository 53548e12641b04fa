/*
 * Keeps named steps in the order they were first marked, each with the seconds put to it, and
 * turns them into one summary line of whole milliseconds.
 */
#include "app/start_timeline.h"

#include <chrono>
#include <cmath>
#include <cstdio>

namespace lumivane {

namespace {

std::string Milliseconds(double seconds) {
    // Rounded to the nearest millisecond: 0.3014 s gives "301 ms".
    return std::to_string(std::lround(seconds * 1000.0)) + " ms";
}

}  // namespace

double StartTimeline::Now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void StartTimeline::Mark(std::string_view step, double now) {
    // The first mark gets the time since start_, because last_ begins there.
    const double spent = now - last_;
    last_ = now;
    for (Step& known : steps_) {
        if (known.name == step) {
            known.seconds += spent;
            return;
        }
    }
    steps_.push_back({std::string(step), spent});
}

std::string StartTimeline::Summary(double firstFrame) const {
    char at[64];
    std::snprintf(at, sizeof at, "%.6f", firstFrame);
    std::string line = "first frame at " + std::string(at) + " s, " +
                       Milliseconds(firstFrame - start_) + " after entry:";
    const char* separator = " ";
    for (const Step& step : steps_) {
        line += separator + step.name + " " + Milliseconds(step.seconds);
        separator = ", ";
    }
    return line;
}

}  // namespace lumivane
