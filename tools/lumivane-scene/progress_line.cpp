#include "progress_line.h"

#include <chrono>
#include <cmath>

namespace lumivane::tools {

namespace {

// Nothing shows before this many seconds; then the line changes this often.
constexpr double kQuietStart = 1.0;
constexpr double kInterval = 0.25;

double SteadySeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

}  // namespace

ProgressLine::ProgressLine(std::FILE* terminal, std::uint32_t total, Clock clock)
    : terminal_(terminal), total_(total), clock_(clock ? std::move(clock) : SteadySeconds) {
    start_ = clock_();
    nextShow_ = start_ + kQuietStart;
}

ProgressLine::~ProgressLine() {
    Finish();
}

void ProgressLine::Update(std::uint32_t done) {
    const double now = clock_();
    if (now < nextShow_ || done == 0 || done >= total_) {
        return;
    }
    nextShow_ = now + kInterval;
    const double left = (now - start_) / done * (total_ - done);
    // \r back to the start of the line, \033[K clears what a longer line left.
    std::fprintf(terminal_, "\rframe %u of %u, about %.0f s left\033[K", done, total_,
                 std::ceil(left));
    std::fflush(terminal_);
    shown_ = true;
}

void ProgressLine::Finish() {
    if (shown_) {
        std::fputs("\r\033[K", terminal_);
        std::fflush(terminal_);
        shown_ = false;
    }
}

}  // namespace lumivane::tools
