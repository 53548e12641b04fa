/*
 * Reconfigures RandR on a private Xvfb through each case's list of monitor and screen sizes. After
 * each step the wallpaper's rect() must match the expected place, and ProcessEvents() must have
 * reported a layout change. Then the server must show the window at that same place. One case runs
 * under openbox.
 */
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <ostream>
#include <string>
#include <vector>

#include "platform/x11/wallpaper_window.h"
#include "private_x_server.h"
#include "x_probe.h"

namespace lumivane::x11 {
namespace {

struct MonitorStep {
    // The CRTC's place and mode size, set through test::SetMonitor.
    ScreenRect monitor;
    // The root's new size, which must contain monitor.
    unsigned screenWidth;
    unsigned screenHeight;
    ScreenRect expected;  // where the wallpaper goes
};

struct MonitorCase {
    const char* name;
    bool withOpenbox;
    std::vector<MonitorStep> steps;
};

// Lets gtest print a case by its name.
void PrintTo(const MonitorCase& c, std::ostream* out) {
    *out << c.name;
}

class X11WallpaperMonitors : public ::testing::TestWithParam<MonitorCase> {};

// Each step changes the display as `xrandr` would; the window follows after
// ProcessEvents() and says that it did.
TEST_P(X11WallpaperMonitors, FollowsThePrimaryMonitor) {
    const MonitorCase& c = GetParam();
    test::PrivateXServer server;
    ASSERT_EQ(server.Start(), "");
    if (c.withOpenbox) {
        ASSERT_EQ(server.StartOpenbox(), "");
    }
    std::string error;
    auto wallpaper = WallpaperWindow::Create(&error, server.name().c_str());
    ASSERT_NE(wallpaper, nullptr) << error;
    wallpaper->Show();
    Display* x = server.display();
    const Window xid = wallpaper->xid();

    for (const MonitorStep& step : c.steps) {
        test::SetMonitor(x, step.monitor, step.screenWidth, step.screenHeight);
        // Collects the layout flag over every pump call, because the report may come on an earlier
        // call than the check where rect() first matches.
        bool resized = false;
        const bool followed =
            test::WaitUntil([&] { return wallpaper->rect() == step.expected && resized; },
                            [&] { resized |= wallpaper->ProcessEvents().layout; });
        EXPECT_TRUE(followed) << "monitor " << step.monitor.width << "x" << step.monitor.height
                              << "+" << step.monitor.x << "+" << step.monitor.y << ", wallpaper "
                              << wallpaper->rect().width << "x" << wallpaper->rect().height;
        // The server's view in root coordinates must agree with rect().
        EXPECT_TRUE(test::WaitUntil([&] { return test::RootRect(x, xid) == step.expected; },
                                    [&] { wallpaper->ProcessEvents(); }))
            << "the window itself";
    }
}

// AMonitorAwayFromTheOrigin places 1024x768 at 256,256 on a 1280x1024 screen, reaching its edges
// exactly: 256+1024=1280 and 256+768=1024.
const MonitorCase kMonitorCases[] = {
    {"SmallerMonitorAtTheOrigin", false, {{{0, 0, 1024, 768}, 1280, 1024, {0, 0, 1024, 768}}}},
    {"ScreenShrinksAndGrows",
     false,
     {{{0, 0, 1024, 768}, 1024, 768, {0, 0, 1024, 768}},
      {{0, 0, 800, 600}, 800, 600, {0, 0, 800, 600}},
      {{0, 0, 1280, 1024}, 1280, 1024, {0, 0, 1280, 1024}}}},
    {"AMonitorAwayFromTheOrigin",
     false,
     {{{0, 0, 1024, 768}, 1280, 1024, {0, 0, 1024, 768}},
      {{256, 256, 1024, 768}, 1280, 1024, {256, 256, 1024, 768}}}},
    {"UnderOpenbox",
     true,
     {{{0, 0, 1024, 768}, 1024, 768, {0, 0, 1024, 768}},
      {{0, 0, 1280, 1024}, 1280, 1024, {0, 0, 1280, 1024}}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, X11WallpaperMonitors, ::testing::ValuesIn(kMonitorCases),
                         [](const auto& test) { return std::string(test.param.name); });

}  // namespace
}  // namespace lumivane::x11
