#include "slide_moment.h"

#include <algorithm>
#include <cstdint>

namespace lumivane::tools {

namespace {

// The show switches slides on the first frame after a slide's whole length:
// a moment this much later is past it.
constexpr double kPast = 1e-3;
// How much of the way to a moment is played frame by frame, and how often.
constexpr double kWarmUp = 10;
constexpr double kFrameStep = 0.03;

double Length(const DS_SlideContainer& slide) {
    return static_cast<double>(std::uint64_t{slide.fadeIn.value} + slide.showTime.value +
                               slide.fadeOut.value);
}

std::size_t CurrentIndex(const DS_SlideShow_Light& show) {
    const auto at = std::find(show.slides.begin(), show.slides.end(), show.currentSlide);
    return at == show.slides.end() ? 0 : static_cast<std::size_t>(at - show.slides.begin());
}

}  // namespace

SlideMoment MomentAt(const DS_SlideShow_Light& show, double time) {
    return {CurrentIndex(show), time - show.slideStart};
}

double MoveToMoment(ScenePlayback& playback, SlideMoment moment) {
    DS_SlideShow_Light& show = playback.root();
    double time = 0;
    playback.FrameMove(time);
    if (show.slides.empty()) {
        return time;
    }
    const std::size_t slide = std::min(moment.slide, show.slides.size() - 1);
    const DS_SlideContainer& target = *show.slides[slide];
    const double elapsed = std::min(moment.elapsed.value_or(target.fadeIn.value), Length(target));
    // A show of one slide never switches: its clock alone says where it is.
    // Otherwise jump from slide to slide, once round when the first slide is
    // wanted earlier than the first frame shows it.
    if (show.slides.size() >= 2) {
        while (CurrentIndex(show) != slide || time - show.slideStart > elapsed) {
            time = show.slideStart + Length(*show.currentSlide) + kPast;
            playback.FrameMove(time);
        }
    }
    const double at = show.slideStart + elapsed;
    if (at <= time) {
        return time;
    }
    const double from = std::max(time, at - kWarmUp);
    if (from > time) {
        playback.FrameMove(from);
    }
    for (double step = from + kFrameStep; step < at; step += kFrameStep) {
        playback.FrameMove(step);
    }
    playback.FrameMove(at);
    return at;
}

}  // namespace lumivane::tools
