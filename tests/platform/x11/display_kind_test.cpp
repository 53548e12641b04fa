/*
 * Tests DetectDisplay against a private X server, pairing a display value with a Wayland value. A
 * reachable X display wins even when a Wayland name is set. A Wayland name with no reachable X
 * display gives WaylandOnly, and empty strings count as unset.
 */
#include "platform/x11/display_kind.h"

#include <gtest/gtest.h>

#include "private_x_server.h"

namespace lumivane::x11 {
namespace {

// A display number no test server takes (Xvfb picks the lowest free one).
constexpr char kNoServer[] = ":65001";

TEST(X11DisplayKind, TellsX11FromAWaylandOnlySession) {
    test::PrivateXServer server;
    ASSERT_EQ(server.Start(), "");
    const struct {
        const char* display;
        const char* wayland;
        DisplayKind expected;
    } cases[] = {
        {server.name().c_str(), nullptr, DisplayKind::X11},
        {server.name().c_str(), "wayland-0", DisplayKind::X11},  // Xwayland
        {nullptr, "wayland-0", DisplayKind::WaylandOnly},
        {"", "wayland-0", DisplayKind::WaylandOnly},
        {kNoServer, "wayland-0", DisplayKind::WaylandOnly},
        {kNoServer, nullptr, DisplayKind::NoDisplay},
        {nullptr, "", DisplayKind::NoDisplay},
        {nullptr, nullptr, DisplayKind::NoDisplay},
    };
    // kNoServer with no Wayland name gives NoDisplay: a display value that no server answers
    // counts for nothing.
    for (const auto& c : cases) {
        EXPECT_EQ(DetectDisplay(c.display, c.wayland), c.expected)
            << (c.display ? c.display : "(unset)") << " / " << (c.wayland ? c.wayland : "(unset)");
    }
}

}  // namespace
}  // namespace lumivane::x11
