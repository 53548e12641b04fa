#pragma once
// Where start-up time goes: steps marked on the monotonic clock (seconds) from
// the program's entry up to the first frame presented, summed into one line
// that --verbose prints and bench/start_bench.py reads. Pure; main thread only.

#include <string>
#include <string_view>
#include <vector>

namespace lumivane {

class StartTimeline {
  public:
    explicit StartTimeline(double start = Now()) : start_(start), last_(start) {}

    // Seconds on the monotonic clock (the one the frame loop and Python's
    // time.monotonic() read).
    static double Now();

    // The step that ends now: the time since the previous mark is put to it
    // (marks of the same name add up).
    void Mark(std::string_view step, double now = Now());
    // "first frame at 1234.567890 s, 301 ms after entry: window 12 ms, ..." with
    // the monotonic time of the frame, so that a caller that knows when the
    // process began can add what came before the entry.
    std::string Summary(double firstFrame) const;

  private:
    struct Step {
        std::string name;
        double seconds = 0;
    };
    double start_;
    double last_;
    std::vector<Step> steps_;
};

}  // namespace lumivane
