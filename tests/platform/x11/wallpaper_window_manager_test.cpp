/*
 * Runs the wallpaper window on a private Xvfb under a real openbox and checks what the manager
 * makes of it. It must stay below a normal window even when raised, cover the whole monitor
 * undecorated, send no requests once settled and never hold the focus. After openbox is restarted,
 * it must be managed again with its states and desktop type. Every wait pumps ProcessEvents and
 * KeepInPlace, as the wallpaper's frames would.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

#include "platform/x11/wallpaper_window.h"
#include "private_x_server.h"
#include "x_probe.h"

namespace lumivane::x11 {
namespace {

using ::testing::Contains;
using ::testing::ElementsAre;

constexpr ScreenRect kManagedScreen{0, 0, 1280, 1024};

// A private Xvfb with openbox managing it, and a wallpaper window shown on it.
class X11WallpaperUnderOpenbox : public ::testing::Test {
  protected:
    void SetUp() override {
        // The server starts first and openbox second, so the wallpaper is created and shown on an
        // already managed screen.
        ASSERT_EQ(server_.Start(), "");
        ASSERT_EQ(server_.StartOpenbox(), "");
        std::string error;
        wallpaper_ = WallpaperWindow::Create(&error, server_.name().c_str());
        ASSERT_NE(wallpaper_, nullptr) << error;
        x_ = server_.display();
        xid_ = wallpaper_->xid();
        wallpaper_->Show();
        ASSERT_TRUE(WaitUntil([&] { return Managed(xid_); })) << "openbox never managed it";
    }

    // Before each check, calls ProcessEvents and then KeepInPlace, as one frame would.
    bool WaitUntil(const std::function<bool()>& condition) {
        return test::WaitUntil(condition, [&] {
            wallpaper_->ProcessEvents();
            wallpaper_->KeepInPlace();
        });
    }

    // In the window manager's list of the windows it manages.
    bool Managed(Window window) const {
        const auto clients = test::Values32(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST");
        return std::find(clients.begin(), clients.end(), window) != clients.end();
    }

    // Both in the manager's bottom-to-top list and in the server's order.
    bool StackedBelow(Window lower, Window upper) const {
        // _NET_CLIENT_LIST_STACKING runs bottom to top, so the lower window must come first.
        // StackPosition adds the server's order of the top-level windows, which under openbox are
        // frames.
        const auto stacking =
            test::Values32(x_, DefaultRootWindow(x_), "_NET_CLIENT_LIST_STACKING");
        const auto lowerAt = std::find(stacking.begin(), stacking.end(), lower);
        const auto upperAt = std::find(stacking.begin(), stacking.end(), upper);
        return lowerAt != stacking.end() && upperAt != stacking.end() && lowerAt < upperAt &&
               test::StackPosition(x_, lower) < test::StackPosition(x_, upper);
    }

    test::PrivateXServer server_;
    std::unique_ptr<WallpaperWindow> wallpaper_;
    Display* x_ = nullptr;
    Window xid_ = 0;
};

TEST_F(X11WallpaperUnderOpenbox, StaysBelowANormalWindowMappedLater) {
    const Window normal = test::CreateNormalWindow(x_, {200, 200, 400, 300});
    XMapWindow(x_, normal);
    XSync(x_, False);
    ASSERT_TRUE(WaitUntil([&] { return Managed(normal); }));
    EXPECT_TRUE(WaitUntil([&] { return StackedBelow(xid_, normal); }));

    // Raising it asks openbox, which keeps desktop windows at the bottom.
    XRaiseWindow(x_, xid_);
    XSync(x_, False);
    EXPECT_TRUE(WaitUntil([&] { return StackedBelow(xid_, normal); }));

    EXPECT_EQ(test::RootRect(x_, xid_), kManagedScreen) << "undecorated, over the whole monitor";

    // Settled under the manager, frames send nothing to the server.
    Display* own = static_cast<Display*>(wallpaper_->xlibDisplay());
    const auto frames = [&](int count) {
        for (int frame = 0; frame < count; ++frame) {
            wallpaper_->ProcessEvents();
            wallpaper_->KeepInPlace();
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
    };
    // The first 100 frames let pending work finish; only the next 100 are measured.
    frames(100);
    // NextRequest on the wallpaper's own connection grows with each request, so an unchanged value
    // means none was made.
    const unsigned long before = NextRequest(own);
    frames(100);
    EXPECT_EQ(NextRequest(own), before);
    Window focus = 0;
    int revert = 0;
    // Asks the server for the current focus.
    XGetInputFocus(x_, &focus, &revert);
    EXPECT_NE(focus, xid_);
}

TEST_F(X11WallpaperUnderOpenbox, ANewWindowManagerGetsItsStatesAgain) {
    ASSERT_EQ(server_.StopOpenbox(), "");
    const Window root = DefaultRootWindow(x_);
    // Back on the root once openbox has gone; a manager that cleans up after
    // itself takes its states away.
    ASSERT_TRUE(WaitUntil([&] {
        Window rootReturn = 0, parent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        // Only the parent is used: it is the root again once openbox has let go of the window.
        XQueryTree(x_, xid_, &rootReturn, &parent, &children, &count);
        if (children != nullptr)
            XFree(children);
        return parent == root;
    }));
    // Deleting them by hand plays such a manager, so the test shows whether the wallpaper sets
    // them again for the next one.
    XDeleteProperty(x_, xid_, XInternAtom(x_, "_NET_WM_STATE", False));
    XDeleteProperty(x_, xid_, XInternAtom(x_, "_NET_WM_DESKTOP", False));
    XSync(x_, False);

    ASSERT_EQ(server_.StartOpenbox(), "");
    // openbox keeps the states it follows in _NET_WM_STATE.
    EXPECT_TRUE(WaitUntil([&] {
        const auto states = test::AtomNames(x_, xid_, "_NET_WM_STATE");
        return Managed(xid_) &&
               std::count_if(states.begin(), states.end(), [](const std::string& state) {
                   return state == "_NET_WM_STATE_BELOW" || state == "_NET_WM_STATE_SKIP_TASKBAR" ||
                          state == "_NET_WM_STATE_SKIP_PAGER";
               }) == 3;
    })) << ::testing::PrintToString(test::AtomNames(x_, xid_, "_NET_WM_STATE"));
    EXPECT_THAT(test::Values32(x_, xid_, "_NET_WM_DESKTOP"), ElementsAre(0xFFFFFFFFul));
    EXPECT_THAT(test::AtomNames(x_, xid_, "_NET_WM_WINDOW_TYPE"),
                Contains("_NET_WM_WINDOW_TYPE_DESKTOP"));

    // A full-screen normal window mapped under the new manager must still end above the wallpaper.
    const Window normal = test::CreateNormalWindow(x_, {0, 0, 1280, 1024});
    XMapWindow(x_, normal);
    XSync(x_, False);
    EXPECT_TRUE(WaitUntil([&] { return Managed(normal) && StackedBelow(xid_, normal); }));
}

}  // namespace
}  // namespace lumivane::x11
