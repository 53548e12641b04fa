/*
 * Tests PrimaryRect, which picks the monitor whose top-left corner is exactly the origin. When
 * there is none, it falls back to the whole screen built from the width and height given. The
 * cases show that list order decides among monitors at the origin and that zero-size monitors are
 * skipped. The Overlaps pixel test runs here as well.
 */
#include "platform/x11/primary_monitor.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane::x11 {
namespace {

struct PrimaryCase {
    const char* what;
    std::vector<ScreenRect> monitors;
    ScreenRect expected;
};

TEST(X11PrimaryRect, IsTheMonitorAtTheOriginElseTheScreen) {
    // A monitor at 0, 50 or at -1280 does not count: both coordinates must be 0. The 1024 x 768
    // monitor wins the mirrored case only by coming first.
    const PrimaryCase cases[] = {
        {"single monitor", {{0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
        {"primary listed second", {{1920, 0, 1280, 1024}, {0, 0, 1920, 1080}}, {0, 0, 1920, 1080}},
        {"primary listed first", {{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}, {0, 0, 1280, 1024}},
        {"none at the origin", {{100, 0, 1920, 1080}, {0, 50, 800, 600}}, {0, 0, 2560, 1440}},
        {"monitor left of the origin", {{-1280, 0, 1280, 1024}}, {0, 0, 2560, 1440}},
        {"no monitors", {}, {0, 0, 2560, 1440}},
        {"disabled monitor at the origin first",
         {{0, 0, 0, 0}, {0, 0, 1024, 768}},
         {0, 0, 1024, 768}},
        {"mirrored: the first at the origin wins",
         {{0, 0, 1024, 768}, {0, 0, 1920, 1080}},
         {0, 0, 1024, 768}},
    };
    for (const PrimaryCase& c : cases)
        EXPECT_EQ(PrimaryRect(c.monitors, 2560, 1440), c.expected) << c.what;
}

TEST(X11Overlaps, SharesAPixelOrNot) {
    const ScreenRect screen{0, 0, 1280, 1024};
    const struct {
        ScreenRect other;
        bool overlaps;
    } cases[] = {
        {{-100, -100, 1, 1}, false},     // off screen, as window managers park windows
        {{-100, -100, 101, 101}, true},  // its last pixel is the screen's first
        {{1280, 0, 50, 50}, false},      // just right of the screen
        {{0, 1024, 50, 50}, false},      // just below it
        {{1279, 1023, 10, 10}, true},    // the last pixel
        {{10, 10, 0, 5}, false},         // empty
        {{-5000, -5000, 10000, 10000}, true},
    };
    // Each case runs in both argument orders. An empty rectangle overlaps nothing, even inside the
    // screen.
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(screen, c.other), c.overlaps) << c.other.x << "," << c.other.y;
        EXPECT_EQ(Overlaps(c.other, screen), c.overlaps) << "symmetric";
    }
}

}  // namespace
}  // namespace lumivane::x11
