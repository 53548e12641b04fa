// Which desktop the wallpaper plays on: --backend wins; else WAYLAND_DISPLAY
// (even with Xwayland's DISPLAY: an X window cannot stay below Wayland
// windows); else DISPLAY; else none.

#include "app/backend_choice.h"

#include <gtest/gtest.h>

namespace lumivane {
namespace {

TEST(BackendChoice, FromTheSessionOrAsAsked) {
    const struct {
        BackendChoice choice;
        const char* display;
        const char* wayland;
        SessionBackend expected;
    } cases[] = {
        {BackendChoice::Auto, ":0", nullptr, SessionBackend::X11},
        {BackendChoice::Auto, ":0", "wayland-0", SessionBackend::Wayland},
        {BackendChoice::Auto, nullptr, "wayland-0", SessionBackend::Wayland},
        {BackendChoice::Auto, "", "", SessionBackend::None},
        {BackendChoice::Auto, nullptr, nullptr, SessionBackend::None},
        {BackendChoice::X11, ":0", "wayland-0", SessionBackend::X11},
        {BackendChoice::X11, nullptr, nullptr, SessionBackend::X11},
        {BackendChoice::Wayland, ":0", nullptr, SessionBackend::Wayland},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ChooseBackend(c.choice, c.display, c.wayland), c.expected)
            << static_cast<int>(c.choice) << " " << (c.display ? c.display : "(unset)") << " "
            << (c.wayland ? c.wayland : "(unset)");
    }
}

}  // namespace
}  // namespace lumivane
