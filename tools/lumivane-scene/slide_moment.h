#pragma once
// A moment of a slide show, as a person names it: which slide, and how long
// since that slide began fading in. The preview starts at one and keeps it
// when the scene is reloaded.

#include <cstddef>
#include <optional>

#include "app/scene_playback.h"

namespace lumivane::tools {

struct SlideMoment {
    std::size_t slide = 0;  // 0 the first
    // Seconds since the slide began fading in; unset: the end of its fade-in,
    // where the show's first frame shows the first slide.
    std::optional<double> elapsed;
};

// Where a show that has played at least one frame stands at `time`.
SlideMoment MomentAt(const DS_SlideShow_Light& show, double time);

// Plays the first frame of a new playback and moves it on to `moment` (the
// slide limited to the last one, the time to the slide's length), slide by
// slide, stepping the last seconds at the player's frame rate so that what
// moves is under way there as it would be. Returns the scene time of the
// moment; later frames go on from it.
double MoveToMoment(ScenePlayback& playback, SlideMoment moment);

}  // namespace lumivane::tools
