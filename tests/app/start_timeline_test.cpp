// Start-up's steps: time since the previous mark goes to the step named, a
// step marked twice adds up, and the summary gives the frame's own time.

#include <gtest/gtest.h>

#include "app/start_timeline.h"

namespace lumivane {
namespace {

TEST(StartTimeline, PutsTheTimeBetweenMarksToTheirSteps) {
    StartTimeline timeline(100.0);
    timeline.Mark("window", 100.120);
    timeline.Mark("device", 100.200);
    timeline.Mark("window", 100.2304);  // the same step again adds up
    timeline.Mark("first frame", 100.3006);
    EXPECT_EQ(timeline.Summary(100.3006),
              "first frame at 100.300600 s, 301 ms after entry: window 150 ms, device 80 ms, "
              "first frame 70 ms");
}

TEST(StartTimeline, ReadsTheMonotonicClock) {
    const double before = StartTimeline::Now();
    StartTimeline timeline;
    timeline.Mark("nothing");
    EXPECT_GE(StartTimeline::Now(), before);
    EXPECT_NE(timeline.Summary(StartTimeline::Now()).find("nothing 0 ms"), std::string::npos);
}

}  // namespace
}  // namespace lumivane
