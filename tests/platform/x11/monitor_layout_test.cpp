/*
 * Tests the X11 wallpaper geometry. LayOutWallpaper takes monitor rectangles with primary flags, a
 * mode and the screen size. It gives the window in screen coordinates, the monitor areas shown,
 * where the scene is presented within the window, the scene size and the icon area in scene
 * coordinates. WindowToScene maps a window point back through that layout. Covers tells whether
 * windows together hide an area, and Overlaps whether two rectangles share a pixel.
 */
#include "platform/x11/monitor_layout.h"

#include <gtest/gtest.h>

#include <vector>

namespace lumivane::x11 {
namespace {

using Rects = std::vector<ScreenRect>;

struct LayoutCase {
    const char* what;
    std::vector<Monitor> monitors;
    MonitorMode mode;
    WallpaperLayout expected;
};

TEST(X11WallpaperLayout, FollowsTheMonitorsAndTheMode) {
    // Two monitors side by side, the primary one on the right.
    const std::vector<Monitor> pair = {{{0, 0, 1280, 1024}, false}, {{1280, 0, 1920, 1080}, true}};
    // Span draws one scene the size of the window. Duplicate draws at the primary's size and
    // presents it on each monitor. Primary covers only the flagged monitor, or the one at the
    // origin when none is flagged.
    const LayoutCase cases[] = {
        {"span: one scene over both", pair, MonitorMode::kSpan,
         {{0, 0, 3200, 1080}, Rects{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}},
          Rects{{0, 0, 3200, 1080}}, 3200, 1080, {1280, 0, 1920, 1080}}},
        {"duplicate: drawn at the primary's size, shown on each", pair, MonitorMode::kDuplicate,
         {{0, 0, 3200, 1080}, Rects{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}},
          Rects{{0, 0, 1280, 1024}, {1280, 0, 1920, 1080}}, 1920, 1080, {0, 0, 1920, 1080}}},
        {"primary only: the flagged monitor, not the one at the origin", pair,
         MonitorMode::kPrimary,
         {{1280, 0, 1920, 1080}, Rects{{1280, 0, 1920, 1080}}, Rects{{0, 0, 1920, 1080}}, 1920,
          1080, {0, 0, 1920, 1080}}},
        {"no primary flag: the monitor at the origin",
         {{{1920, 0, 1280, 1024}, false}, {{0, 0, 1920, 1080}, false}}, MonitorMode::kPrimary,
         {{0, 0, 1920, 1080}, Rects{{0, 0, 1920, 1080}}, Rects{{0, 0, 1920, 1080}}, 1920, 1080,
          {0, 0, 1920, 1080}}},
        {"monitors left of and above the origin",
         {{{-1280, -200, 1280, 1024}, false}, {{0, 0, 1920, 1080}, true}}, MonitorMode::kDuplicate,
         {{-1280, -200, 3200, 1280}, Rects{{-1280, -200, 1280, 1024}, {0, 0, 1920, 1080}},
          Rects{{0, 0, 1280, 1024}, {1280, 200, 1920, 1080}}, 1920, 1080, {0, 0, 1920, 1080}}},
        {"zero-size monitors are left out",
         {{{0, 0, 0, 0}, true}, {{0, 0, 1024, 768}, false}, {{1024, 0, 0, 768}, false}},
         MonitorMode::kSpan,
         {{0, 0, 1024, 768}, Rects{{0, 0, 1024, 768}}, Rects{{0, 0, 1024, 768}}, 1024, 768,
          {0, 0, 1024, 768}}},
        {"no monitors: the whole screen", {}, MonitorMode::kDuplicate,
         {{0, 0, 2560, 1440}, Rects{{0, 0, 2560, 1440}}, Rects{{0, 0, 2560, 1440}}, 2560, 1440,
          {0, 0, 2560, 1440}}},
    };
    for (const LayoutCase& c : cases) {
        // In the negative case the window width is 1280 + 1920 = 3200 and its height runs from
        // -200 to 1080, giving 1280. presentAt is window-relative, so the primary moves to 1280,
        // 200. Zero-size monitors drop out even when flagged primary, and with no monitors at all
        // the 2560 x 1440 screen is used.
        const WallpaperLayout got = LayOutWallpaper(c.monitors, c.mode, 2560, 1440);
        EXPECT_EQ(got.window, c.expected.window) << c.what;
        EXPECT_EQ(got.shown, c.expected.shown) << c.what;
        EXPECT_EQ(got.presentAt, c.expected.presentAt) << c.what;
        EXPECT_EQ(got.sceneWidth, c.expected.sceneWidth) << c.what;
        EXPECT_EQ(got.sceneHeight, c.expected.sceneHeight) << c.what;
        EXPECT_EQ(got.iconArea, c.expected.iconArea) << c.what;
    }
}

TEST(X11WallpaperLayout, WindowPointsMapIntoTheScene) {
    // Duplicate: a 1280 x 1024 monitor shows the 1920 x 1080 scene scaled.
    const std::vector<Monitor> pair = {{{0, 0, 1280, 1024}, false}, {{1280, 0, 1920, 1080}, true}};
    // A point maps through the presentAt rectangle it falls in, scaled to the scene: 640 * 1920 /
    // 1280 = 960 and 512 * 1080 / 1024 = 540.
    const WallpaperLayout layout = LayOutWallpaper(pair, MonitorMode::kDuplicate, 3200, 1080);
    const struct {
        int x, y;
        bool inside;
        int sceneX, sceneY;
    } cases[] = {
        {640, 512, true, 960, 540},  // the small monitor's centre
        {1290, 10, true, 10, 10},    // the primary monitor, unscaled
        {100, 1050, false, 0, 0},    // below the small monitor: no scene there
    };
    for (const auto& c : cases) {
        int sx = 0, sy = 0;
        // Points in the window that no monitor shows give false, and their scene coordinates are
        // not checked.
        ASSERT_EQ(WindowToScene(layout, c.x, c.y, &sx, &sy), c.inside) << c.x << "," << c.y;
        if (c.inside) {
            EXPECT_EQ(sx, c.sceneX);
            EXPECT_EQ(sy, c.sceneY);
        }
    }
}

// The rectangles together must hide every pixel of the area. Overlaps between them do not matter,
// and rectangles larger than the area still count.
TEST(X11Covers, WindowsTogetherHideAnArea) {
    const ScreenRect monitor{0, 0, 1920, 1080};
    const struct {
        const char* what;
        Rects cover;
        bool covered;
    } cases[] = {
        {"nothing above", {}, false},
        {"a maximised window", {{0, 0, 1920, 1080}}, true},
        {"a larger full-screen window", {{-10, -10, 4000, 3000}}, true},
        {"a small window", {{100, 100, 640, 480}}, false},
        {"maximised below a panel", {{0, 0, 1920, 1050}, {0, 1050, 1920, 30}}, true},
        {"one pixel row left bare", {{0, 0, 1920, 1050}, {0, 1051, 1920, 29}}, false},
        {"two halves", {{0, 0, 960, 1080}, {960, 0, 960, 1080}}, true},
        {"four overlapping quarters",
         {{0, 0, 1000, 600}, {900, 0, 1020, 600}, {0, 500, 1000, 580}, {900, 500, 1020, 580}},
         true},
        {"a hole in the middle",
         {{0, 0, 1920, 500}, {0, 600, 1920, 480}, {0, 500, 900, 100}, {1000, 500, 920, 100}},
         false},
        {"empty rectangles", {{0, 0, 0, 1080}, {0, 0, 1920, 0}}, false},
    };
    // The bare row is y = 1050, where the first rectangle ends and the second starts one row
    // later. The hole spans x 900 to 1000 and y 500 to 600.
    for (const auto& c : cases)
        EXPECT_EQ(Covers(c.cover, monitor), c.covered) << c.what;

    // A thousand one-pixel columns leave too many pieces to follow: counted as visible,
    // never as covered by mistake.
    Rects columns;
    // 960 columns one pixel wide, each followed by a bare column.
    for (int x = 0; x < 1920; x += 2)
        columns.push_back({x, 0, 1, 1080});
    EXPECT_FALSE(Covers(columns, monitor));
}

// A rectangle at x with width w holds pixels x to x + w - 1. So one from -100 with width 101 ends
// on pixel 0 and overlaps, while one starting at 1280 lies just outside the 1280-wide screen.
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
    for (const auto& c : cases) {
        EXPECT_EQ(Overlaps(screen, c.other), c.overlaps) << c.other.x << "," << c.other.y;
        // Checked both ways round, so argument order must not matter.
        EXPECT_EQ(Overlaps(c.other, screen), c.overlaps) << "symmetric";
    }
}

}  // namespace
}  // namespace lumivane::x11
