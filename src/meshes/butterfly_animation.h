#pragma once
// What moves one butterfly: the body's flight (heading, bank, speed and
// climb as ramps towards targets chosen by a small behaviour model, steered
// back into the area) and the beat of its two wings. Angles in degrees,
// positions in picture pixels, y downwards.

#include <cstdint>

#include "meshes/frame_node.h"
#include "params/control_holder.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_ButterflyConstructor;

// A value moving towards its target at `rate` per unit of time.
struct Ramp {
    float current = 0;
    float target = 0;
    float rate = 0;

    // Moves by dt x rate without passing the target.
    void Advance(float dt);
    // A new target; a rate of 0 keeps the rate's size. The sign follows the
    // direction to the target.
    void Aim(float newTarget, float newRate);
};

class AC_ButterflyWing final : public DS_AnimationBase {
  public:
    // combined = local x wingMatrix; the node's mirror flag = mirrored.
    void Animate(FrameNode& node) override;

    Matrix wingMatrix = Matrix::identity();
    std::uint8_t mirrored = 0;
};

class AC_Butterfly final : public DS_AnimationBase {
  public:
    // Starts at a random point of the control's area with a random heading;
    // `scale` follows the control's size from now on.
    AC_Butterfly(DS_ButterflyConstructor& control, AC_ButterflyWing& wing1,
                 AC_ButterflyWing& wing2);

    void Animate(FrameNode& node) override;

    DS_ButterflyConstructor& control;
    AC_ButterflyWing& wing1;
    AC_ButterflyWing& wing2;
    float wingAngle = 0;
    float flapSpeed = 100;
    float wingMax = 55;
    float wingMin = -55;
    Vector3 position;
    Ramp vertical{50, 50, 250};  // pixels per unit of scene time, positive downwards
    Ramp heading;                // about the vertical axis
    Ramp bank{0, 0, 50};         // roll while turning
    Ramp speed{50, 50, 350};     // horizontal
    Matrix tilt;
    Matrix mirror;
    Matrix scale;
    int mode = 0;  // 0 flapping, 1 gliding
    int desiredMode = 0;
    double lastDecision = 0;

  private:
    void KeepInArea();
    void Behave();

    ControlHolder sizeControl_;
};

}  // namespace lumivane
