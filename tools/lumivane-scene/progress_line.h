#pragma once
// One line on a terminal that says how far a long job is: "frame 120 of 1000,
// about 35 s left", rewritten in place a few times a second. Jobs shorter
// than a second print nothing; Finish() clears the line.

#include <cstdint>
#include <cstdio>
#include <functional>

namespace lumivane::tools {

class ProgressLine {
  public:
    // Seconds on a monotonic clock; the steady clock unless a test gives one.
    using Clock = std::function<double()>;

    ProgressLine(std::FILE* terminal, std::uint32_t total, Clock clock = {});
    ~ProgressLine();  // Finish()
    ProgressLine(const ProgressLine&) = delete;
    ProgressLine& operator=(const ProgressLine&) = delete;

    // `done` of the total are finished.
    void Update(std::uint32_t done);
    void Finish();

  private:
    std::FILE* terminal_;
    std::uint32_t total_;
    Clock clock_;
    double start_ = 0;
    double nextShow_ = 0;
    bool shown_ = false;
};

}  // namespace lumivane::tools
