/*
 * Animates the clock. AC_Static scales and places the dial root from the control's size and its
 * clockRect centre, rewriting the rect's edges whenever either changes. AC_ClockArrow turns each
 * hand about y by an angle taken from the local time. Because the edges are written back into the
 * shared control, AC_Static keeps clockRect consistent for the constructor's hit test and area
 * quad.
 */
#include "meshes/clock_animation.h"

#include <algorithm>
#include <limits>
#include <numbers>

#include "meshes/clock_constructor.h"
#include "params/function_controls.h"

namespace lumivane {

namespace {

std::int32_t ClampToInt32(std::int64_t v) {
    // Keeps edges representable: a centre of 2147483600 with half-size 200 gives a right edge of
    // INT32_MAX.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(
        v, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

}  // namespace

AC_Static::AC_Static(DS_ClockConstructor& c) : control(c) {
    BindValue(
        c.size, [](AC_Static& self, std::uint32_t size) { self.OnSize(size); }, *this, controls_);
    BindCall(
        c.clockRect, [](AC_Static& self) { self.OnRect(); }, *this, controls_);
    // Called once here so the edges and the place match the stored centre from the start.
    OnRect();
}

void AC_Static::OnSize(std::uint32_t size) {
    const auto s = static_cast<float>(size);
    // The root's own local scale is 0.01, so size 400 gives the dial a net scale of 4.
    scale = scaling(s, s, s);
    SetEdges();
}

void AC_Static::OnRect() {
    SetEdges();
    place = translation(static_cast<float>(control.clockRect.extraA.value),
                        static_cast<float>(control.clockRect.extraB.value), 0);
}

void AC_Static::SetEdges() {
    MediaRectangle& r = control.clockRect;
    // Works in 64 bits so that centre plus or minus half cannot overflow before the clamp. Size
    // 400 with centre (0, 0) gives edges at -200 and 200.
    const std::int64_t half = control.size.value / 2;
    const std::int64_t cx = r.extraA.value;
    const std::int64_t cy = r.extraB.value;
    r.left.Set(ClampToInt32(cx - half), nullptr);
    r.right.Set(ClampToInt32(cx + half), nullptr);
    r.top.Set(ClampToInt32(cy - half), nullptr);
    r.bottom.Set(ClampToInt32(cy + half), nullptr);
}

void AC_Static::Animate(FrameNode& node) {
    node.combined() = scale * node.local * place;
}

float ClockHandAngle(const LocalClockTime& time, bool hourHand) {
    if (hourHand) {
        // At 15:30 the hour hand is at (3 + 0.5) x 30 = 105 degrees. At 30 minutes 20 seconds the
        // minute hand is at (30 + 1/3) x 6 = 182 degrees.
        return (static_cast<float>(time.hour % 12) + static_cast<float>(time.minute) / 60) * 30;
    }
    return (static_cast<float>(time.minute) + static_cast<float>(time.second) / 60) * 6;
}

void AC_ClockArrow::Animate(FrameNode& node) {
    if (const std::optional<LocalClockTime> now = CurrentLocalTime()) {
        angle = ClockHandAngle(*now, isHourHand != 0);
    }
    // The rotation is about y because the root lays the clock flat with a quarter turn about x.
    node.combined() = node.local * rotationY(angle * std::numbers::pi_v<float> / 180);
}

}  // namespace lumivane
