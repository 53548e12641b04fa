/*
 * Tests the wallpaper window on a private Xvfb with no window manager. Before it is shown, it
 * checks its EWMH and Motif properties, WM hints, class, names and the event mask of its own
 * connection. It then covers Show and Hide, how the window restacks itself against another window
 * in a table of cases, and that it sends no requests while nothing changes. It also checks the
 * errors Create gives when no display opens. Settle() stands in for a running app's frames before
 * a check reads the server.
 */
#include "platform/x11/wallpaper_window.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <X11/Xutil.h>

#include <cstdlib>
#include <functional>
#include <ostream>
#include <string>

#include "private_x_server.h"
#include "x_probe.h"

namespace lumivane::x11 {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAre;

constexpr ScreenRect kScreen{0, 0, 1280, 1024};

// A private Xvfb without a window manager and a wallpaper window on it.
class X11WallpaperWindow : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_EQ(server_.Start(), "");
        std::string error;
        wallpaper_ = WallpaperWindow::Create(&error, server_.name().c_str());
        ASSERT_NE(wallpaper_, nullptr) << error;
        x_ = server_.display();
        xid_ = wallpaper_->xid();
    }

    // The wallpaper's own Xlib connection, separate from server_.display().
    Display* wallpaperConnection() const {
        return static_cast<Display*>(wallpaper_->xlibDisplay());
    }

    // Lets the wallpaper see everything the test did and answer as after a
    // frame; the round trips make the outcome certain without a window manager.
    void Settle() {
        // Pushes the test's requests to the server first, so the wallpaper's connection can
        // receive the events they cause.
        XSync(x_, False);
        // Two rounds: the second handles whatever the first round's requests brought about.
        for (int i = 0; i < 2; ++i) {
            // XSync waits for the server's reply, so events sent before it are queued for
            // ProcessEvents.
            XSync(wallpaperConnection(), False);
            wallpaper_->ProcessEvents();
            wallpaper_->KeepInPlace();
        }
        // The final sync makes sure every wallpaper request has reached the server before the test
        // reads it.
        XSync(wallpaperConnection(), False);
    }

    test::PrivateXServer server_;
    std::unique_ptr<WallpaperWindow> wallpaper_;
    Display* x_ = nullptr;
    Window xid_ = 0;
};

TEST_F(X11WallpaperWindow, IsADesktopWindowOnAllDesktopsBeforeItIsShown) {
    EXPECT_FALSE(wallpaper_->visible());
    // Created but not mapped yet.
    EXPECT_FALSE(test::IsShown(x_, xid_));
    EXPECT_THAT(test::AtomNames(x_, xid_, "_NET_WM_WINDOW_TYPE"),
                ElementsAre("_NET_WM_WINDOW_TYPE_DESKTOP"));
    EXPECT_THAT(test::AtomNames(x_, xid_, "_NET_WM_STATE"),
                UnorderedElementsAre("_NET_WM_STATE_BELOW", "_NET_WM_STATE_STICKY",
                                     "_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"));
    EXPECT_THAT(test::Values32(x_, xid_, "_NET_WM_DESKTOP"), ElementsAre(0xFFFFFFFFul));
    // flags, functions, decorations: decorations given, none wanted
    const auto motif = test::Values32(x_, xid_, "_MOTIF_WM_HINTS");
    ASSERT_EQ(motif.size(), 5u);
    EXPECT_TRUE(motif[0] & 2u);
    EXPECT_EQ(motif[2], 0u);
    EXPECT_EQ(wallpaper_->rect(), kScreen);
    EXPECT_EQ(test::RootRect(x_, xid_), kScreen);
}

TEST_F(X11WallpaperWindow, NamesItselfAndNeverTakesInput) {
    XWMHints* hints = XGetWMHints(x_, xid_);
    ASSERT_NE(hints, nullptr);
    // The flag must be set for the input field to count.
    EXPECT_TRUE(hints->flags & InputHint);
    EXPECT_FALSE(hints->input) << "never offered the keyboard focus";
    XFree(hints);

    XClassHint classHint{};
    ASSERT_TRUE(XGetClassHint(x_, xid_, &classHint));
    EXPECT_STREQ(classHint.res_name, "lumivane");
    EXPECT_STREQ(classHint.res_class, "Lumivane");
    XFree(classHint.res_name);
    XFree(classHint.res_class);

    std::string type;
    // type ends up holding _NET_WM_NAME's type, since that property is read last.
    EXPECT_EQ(test::Text(x_, xid_, "WM_NAME", &type), "CorvexManager");
    EXPECT_EQ(test::Text(x_, xid_, "_NET_WM_NAME", &type), "CorvexManager");
    EXPECT_EQ(type, "UTF8_STRING");

    // What the wallpaper's own connection listens to on its window: no
    // keyboard, pointer or focus events.
    XWindowAttributes attributes;
    ASSERT_TRUE(XGetWindowAttributes(wallpaperConnection(), xid_, &attributes));
    // Compared exactly, so any extra mask bit fails the test.
    EXPECT_EQ(attributes.your_event_mask, StructureNotifyMask | ExposureMask);
    EXPECT_FALSE(attributes.override_redirect) << "a window manager must see it";
}

TEST_F(X11WallpaperWindow, HideUnmapsAndShowMapsWithItsStatesBack) {
    wallpaper_->Show();
    Settle();
    EXPECT_TRUE(wallpaper_->visible());
    EXPECT_TRUE(test::IsShown(x_, xid_));

    wallpaper_->Hide();
    Settle();
    EXPECT_FALSE(wallpaper_->visible());
    EXPECT_FALSE(test::IsShown(x_, xid_));

    // A window manager drops these from a withdrawn window.
    XDeleteProperty(x_, xid_, XInternAtom(x_, "_NET_WM_STATE", False));
    XDeleteProperty(x_, xid_, XInternAtom(x_, "_NET_WM_DESKTOP", False));
    XSync(x_, False);
    // Show must restore all four states and the desktop value by itself.
    wallpaper_->Show();
    Settle();
    EXPECT_TRUE(wallpaper_->visible());
    EXPECT_TRUE(test::IsShown(x_, xid_));
    // Four is the number of states set before the first Show.
    EXPECT_EQ(test::AtomNames(x_, xid_, "_NET_WM_STATE").size(), 4u);
    EXPECT_THAT(test::Values32(x_, xid_, "_NET_WM_DESKTOP"), ElementsAre(0xFFFFFFFFul));
}

// Without a window manager the wallpaper itself keeps below every window it
// would hide; windows it cannot hide are left where they are.
struct StackingCase {
    const char* name;
    // The other window's rect in root coordinates, which may lie off the screen.
    ScreenRect other;
    bool otherMapped;
    // What happens after the wallpaper and the other window are in place.
    std::function<void(Display*, Window wallpaper, Window other,
                       const std::function<void()>& settle)>
        change;
    bool otherAbove;  // where the other window ends up
};

void PrintTo(const StackingCase& c, std::ostream* out) {
    *out << c.name;
}

class X11WallpaperStacking : public X11WallpaperWindow,
                             public ::testing::WithParamInterface<StackingCase> {};

TEST_P(X11WallpaperStacking, EndsBelowWhatItWouldHide) {
    const StackingCase& c = GetParam();
    // Made before the wallpaper is shown, mapped after: the order a session
    // starts in.
    const Window other = test::CreateNormalWindow(x_, c.other);
    wallpaper_->Show();
    Settle();
    // In an unmapped case, the window stays unmapped throughout.
    if (c.otherMapped)
        XMapWindow(x_, other);
    Settle();
    // A change may call settle between its steps, as MovedOntoTheScreenBeneathIt does.
    c.change(x_, xid_, other, [this] { Settle(); });
    Settle();
    // Positions among the root's children, bottom to top; -1 means not found, which the asserts
    // reject.
    const int otherPosition = test::StackPosition(x_, other);
    const int wallpaperPosition = test::StackPosition(x_, xid_);
    ASSERT_GE(otherPosition, 0);
    ASSERT_GE(wallpaperPosition, 0);
    EXPECT_EQ(otherPosition > wallpaperPosition, c.otherAbove)
        << "other at " << otherPosition << ", wallpaper at " << wallpaperPosition;
}

// A window the wallpaper could hide, mapped and on the screen, must end above it.
// OffTheScreenBeneathIt spans only -100..-99 and never reaches the screen, and UnmappedBeneathIt
// is not mapped, so both stay below.
const StackingCase kStackingCases[] = {
    {"MappedAfterIt", {100, 100, 400, 300}, true, [](Display*, Window, Window, auto&) {}, true},
    {"LoweredBeneathIt",
     {100, 100, 400, 300},
     true,
     [](Display* x, Window, Window other, auto&) { XLowerWindow(x, other); },
     true},
    {"ItIsRaisedBySomeone",
     {0, 0, 1280, 1024},
     true,
     [](Display* x, Window wallpaper, Window, auto&) { XRaiseWindow(x, wallpaper); },
     true},
    {"RestackedBeneathIt",
     {100, 100, 400, 300},
     true,
     [](Display* x, Window wallpaper, Window other, auto&) {
         // Puts other directly below the wallpaper by naming it as sibling, not by a plain lower.
         XWindowChanges changes{};
         changes.sibling = wallpaper;
         changes.stack_mode = Below;
         XConfigureWindow(x, other, CWSibling | CWStackMode, &changes);
     },
     true},
    {"MovedOntoTheScreenBeneathIt",
     {-500, -500, 100, 100},
     true,
     [](Display* x, Window, Window other, const std::function<void()>& settle) {
         XLowerWindow(x, other);
         settle();  // seen below it but off the screen: left alone
         // Now on the screen and below, so the wallpaper must go beneath it.
         XMoveWindow(x, other, 200, 200);
     },
     true},
    {"OffTheScreenBeneathIt",
     {-100, -100, 1, 1},
     true,
     [](Display* x, Window, Window other, auto&) { XLowerWindow(x, other); },
     false},
    {"UnmappedBeneathIt",
     {0, 0, 1280, 1024},
     false,
     [](Display* x, Window, Window other, auto&) { XLowerWindow(x, other); },
     false},
};

INSTANTIATE_TEST_SUITE_P(Cases, X11WallpaperStacking, ::testing::ValuesIn(kStackingCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST_F(X11WallpaperWindow, SendsNothingToTheServerWhileNothingChanges) {
    // A mapped window gives the wallpaper something to stay below while its requests are counted.
    const Window other = test::CreateNormalWindow(x_, {0, 0, 640, 480});
    XMapWindow(x_, other);
    wallpaper_->Show();
    Settle();
    // Equal serials before and after mean the wallpaper's connection sent nothing during the 100
    // frames.
    const unsigned long before = NextRequest(wallpaperConnection());
    for (int frame = 0; frame < 100; ++frame) {
        wallpaper_->ProcessEvents();
        wallpaper_->KeepInPlace();
    }
    EXPECT_EQ(NextRequest(wallpaperConnection()), before);

    // Quiet again once a change has been answered.
    XRaiseWindow(x_, xid_);
    Settle();
    const unsigned long afterChange = NextRequest(wallpaperConnection());
    for (int frame = 0; frame < 100; ++frame) {
        wallpaper_->ProcessEvents();
        wallpaper_->KeepInPlace();
    }
    EXPECT_EQ(NextRequest(wallpaperConnection()), afterChange);
    // Its answer leaves it below other.
    EXPECT_LT(test::StackPosition(x_, xid_), test::StackPosition(x_, other));
}

TEST(X11WallpaperWindowCreate, SaysWhichDisplayDidNotOpen) {
    std::string error;
    EXPECT_EQ(WallpaperWindow::Create(&error, ":65001"), nullptr);
    // The display that failed must appear quoted in the message.
    EXPECT_THAT(error, HasSubstr("\":65001\""));

    // Without DISPLAY the message says so.
    const char* saved = std::getenv("DISPLAY");
    // Copied before unsetenv, which may invalidate the pointer getenv returned.
    const std::string previous = saved != nullptr ? saved : "";
    unsetenv("DISPLAY");
    EXPECT_EQ(WallpaperWindow::Create(&error), nullptr);
    EXPECT_THAT(error, HasSubstr("DISPLAY is not set"));
    // Restored only if it was set before; otherwise it stays unset.
    if (saved != nullptr)
        setenv("DISPLAY", previous.c_str(), 1);
}

}  // namespace
}  // namespace lumivane::x11
