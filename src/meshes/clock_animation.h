#pragma once
// What moves the clock: its dial placed and sized on the picture, and the
// hour and minute hands following the local time of day.

#include <cstdint>

#include "meshes/frame_node.h"
#include "params/control_holder.h"
#include "platform/gfxutil/matrix.h"
#include "platform/system/local_time.h"

namespace lumivane {

class DS_ClockConstructor;

// The clock root: sized by the control's size and placed at its centre.
// Either change sets the clock's square again around the centre.
class AC_Static final : public DS_AnimationBase {
  public:
    explicit AC_Static(DS_ClockConstructor& control);

    // combined = scale x local x place.
    void Animate(FrameNode& node) override;

    DS_ClockConstructor& control;
    Matrix scale;
    Matrix place;

  private:
    void OnSize(std::uint32_t size);
    void OnRect();
    void SetEdges();

    ControlHolder controls_;
};

// A hand's angle in degrees, clockwise from twelve o'clock: the minute hand
// (minute + second / 60) x 6, the hour hand ((hour mod 12) + minute / 60) x 30.
float ClockHandAngle(const LocalClockTime& time, bool hourHand);

class AC_ClockArrow final : public DS_AnimationBase {
  public:
    explicit AC_ClockArrow(bool hourHand) : isHourHand(hourHand ? 1 : 0) {}

    // combined = local x Ry(angle) for the local time now; while the time
    // cannot be read the hand keeps its last angle.
    void Animate(FrameNode& node) override;

    std::uint8_t isHourHand;
    float angle = 0;
};

}  // namespace lumivane
