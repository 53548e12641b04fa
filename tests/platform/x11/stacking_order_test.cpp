/*
 * Checks StackingOrder without an X server. Each table case starts from the wallpaper at the
 * bottom, applies restacks, moves, map changes, additions or removals, and compares
 * HidesAnything(kWallpaper) with the expected answer. A second test follows a sequence of edits
 * and checks the resulting order of ids.
 */
#include "platform/x11/stacking_order.h"

#include <gtest/gtest.h>

#include <functional>

namespace lumivane::x11 {
namespace {

constexpr unsigned long kWallpaper = 10;
constexpr unsigned long kOther = 20;
constexpr unsigned long kThird = 30;
constexpr ScreenRect kWholeScreen{0, 0, 1280, 1024};

// The wallpaper just shown and lowered: other, third above it.
StackingOrder ShownAtTheBottom() {
    StackingOrder order;
    // Listed bottom to top as {id, rect, mapped}: kThird is full-screen but unmapped, and kOther
    // lies inside the screen.
    order.Reset({{kWallpaper, kWholeScreen, true},
                 {kOther, {100, 100, 300, 200}, true},
                 {kThird, {0, 0, 1280, 1024}, false}});
    return order;
}

TEST(X11StackingOrder, TellsWhetherTheWallpaperHidesAMappedWindow) {
    const struct {
        const char* what;
        std::function<void(StackingOrder&)> change;
        bool hides;
    } cases[] = {
        {"at the bottom", [](StackingOrder&) {}, false},
        {"other lowered to the bottom", [](StackingOrder& o) { o.PlaceAbove(kOther, 0); }, true},
        {"other lowered, then wallpaper lowered",
         [](StackingOrder& o) {
             // Lowering the wallpaper last puts it below other again: wallpaper, other, third.
             o.PlaceAbove(kOther, 0);
             o.PlaceAbove(kWallpaper, 0);
         },
         false},
        {"wallpaper raised by someone", [](StackingOrder& o) { o.RaiseToTop(kWallpaper); }, true},
        {"wallpaper restacked above other",
         [](StackingOrder& o) { o.PlaceAbove(kWallpaper, kOther); }, true},
        {"unmapped window below", [](StackingOrder& o) { o.PlaceAbove(kThird, 0); }, false},
        {"that window mapped",
         [](StackingOrder& o) {
             // Mapped and below the wallpaper, the full-screen kThird is now covered.
             o.PlaceAbove(kThird, 0);
             o.SetMapped(kThird, true);
         },
         true},
        {"window below moved off screen",
         [](StackingOrder& o) {
             o.PlaceAbove(kOther, 0);
             // Either way, kOther's rect ends wholly above and left of the screen, so nothing of
             // it is covered.
             o.Move(kOther, -400, -300);
         },
         false},
        {"window below resized onto the screen",
         [](StackingOrder& o) {
             // The 1x1 rect at -100,-100 is off the screen while it is lowered. Growing it to
             // 200x200 makes it reach 0..100 on both axes, under the wallpaper.
             o.SetRect(kOther, {-100, -100, 1, 1});
             o.PlaceAbove(kOther, 0);
             o.SetRect(kOther, {-100, -100, 200, 200});
         },
         true},
        {"window below destroyed",
         [](StackingOrder& o) {
             o.PlaceAbove(kOther, 0);
             // Once removed, nothing mapped is left below the wallpaper.
             o.Remove(kOther);
         },
         false},
        {"new windows start on top",
         [](StackingOrder& o) {
             // A mapped full-screen window added on top lies above the wallpaper, so it is not
             // hidden.
             o.Add({40, kWholeScreen, true});
         },
         false},
        {"a window announced twice keeps one place",
         [](StackingOrder& o) {
             o.PlaceAbove(kOther, 0);
             // Expected false: after the second Add, kOther sits above the wallpaper only, not
             // also at the bottom.
             o.Add({kOther, {100, 100, 300, 200}, true});
         },
         false},
        {"restacked above a window never seen counts as the bottom",
         [](StackingOrder& o) { o.PlaceAbove(kOther, 99); }, true},
        {"wallpaper in a frame is unknown", [](StackingOrder& o) { o.Remove(kWallpaper); }, false},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh order, so no change carries over to the next case.
        StackingOrder order = ShownAtTheBottom();
        c.change(order);
        EXPECT_EQ(order.HidesAnything(kWallpaper), c.hides) << c.what;
    }
}

TEST(X11StackingOrder, KeepsTheServersOrder) {
    StackingOrder order = ShownAtTheBottom();
    order.PlaceAbove(kThird, kWallpaper);  // wallpaper, third, other
    order.Add({40, kWholeScreen, false});       // ..., 40
    order.PlaceAbove(kOther, 0);           // other, wallpaper, third, 40
    order.RaiseToTop(kWallpaper);          // other, third, 40, wallpaper
    std::vector<unsigned long> ids;
    for (const StackingOrder::Entry& entry : order.entries())
        ids.push_back(entry.id);
    EXPECT_EQ(ids, (std::vector<unsigned long>{kOther, kThird, 40, kWallpaper}));
}

}  // namespace
}  // namespace lumivane::x11
