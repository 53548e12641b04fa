/*
 * Drives one butterfly frame by frame. AC_Butterfly::Animate builds the body matrix from the
 * heading, bank, slow-flight pitch, fixed tilt, wing-beat bob and position. It writes each wing's
 * matrix and mirror flag, which AC_ButterflyWing::Animate then applies to its own node. After
 * drawing values are fixed, the four Ramps advance. KeepInArea and Behave then pick new targets,
 * so their choices show from the next frame on.
 */
#include "meshes/butterfly_animation.h"

#include <cmath>
#include <numbers>

#include "meshes/butterfly_constructor.h"
#include "params/function_controls.h"
#include "params/scene_random.h"

namespace lumivane {

namespace {

float Radians(float degrees) {
    return degrees * std::numbers::pi_v<float> / 180.0f;
}

Matrix ScaleOf(std::uint32_t size) {
    // Size is a percentage: 100 gives a scale of 1, and 50 gives 0.5.
    const float k = static_cast<float>(size) / 100.0f;
    return scaling(k, k, k);
}

}  // namespace

void Ramp::Advance(float dt) {
    // A ramp that has arrived does nothing, whatever its rate.
    if (current == target) {
        return;
    }
    current += dt * rate;
    // Stops at the target instead of overshooting. For example, current 0, target 10, rate 350 and
    // dt 0.1 give 35, which is clamped to 10.
    if ((rate > 0 && current > target) || (rate < 0 && current < target)) {
        current = target;
    }
}

void Ramp::Aim(float newTarget, float newRate) {
    if (newRate != 0) {
        rate = newRate;
    }
    target = newTarget;
    // Only the rate's size is kept; its sign points at the target. From 0 towards -180 at 350 the
    // rate becomes -350. Equal values give a negative rate, which Advance ignores because it
    // returns early.
    rate = target > current ? std::fabs(rate) : -std::fabs(rate);
}

void AC_ButterflyWing::Animate(FrameNode& node) {
    node.combined() = node.local * wingMatrix;
    node.mirror = mirrored;
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& c, AC_ButterflyWing& w1, AC_ButterflyWing& w2)
    : control(c),
      wing1(w1),
      wing2(w2),
      position(c.EmissionPoint()),
      tilt(rotationX(Radians(10))),
      mirror(scaling(-1, 1, 1)),
      scale(ScaleOf(c.size.value)) {
    const float h = SceneRandRange(0, 360);
    // Current equals target, so the butterfly starts on a steady heading and Behave may turn it.
    heading = Ramp{h, h, 350};
    BindValue(
        c.size, [](AC_Butterfly& self, std::uint32_t size) { self.scale = ScaleOf(size); }, *this,
        sizeControl_);
}

void AC_Butterfly::Animate(FrameNode& node) {
    const float dt = control.timeStep;
    // Turning about the vertical axis, banked while the heading is still
    // moving; slow butterflies pitch up.
    Matrix c = rotationY(Radians(heading.current)) * node.local;
    const float d = heading.current - heading.target;
    // More than 5 degrees short of the target banks one way, more than 5 past it banks the other.
    // Within 5 degrees the bank is left as it is.
    if (d < -5) {
        bank.Aim(25, 0);
    } else if (d > 5) {
        bank.Aim(-25, 0);
    }
    if (speed.current < 100) {
        // Pitch grows as speed drops: speed 40 gives (1 - 0.4) x 15 = 9 degrees, and speed 0 gives
        // 15. A negative speed from Behave gives more than 15.
        c = rotationX(Radians((1 - speed.current / 100) * 15)) * c;
    }
    c = tilt * c;
    c = rotationZ(Radians(bank.current)) * c;
    if (bank.current == bank.target) {
        // Once a bank is reached, it is aimed back to level. The next frame aims it again if the
        // heading is still far off.
        bank.Aim(0, 0);
    }

    // The wing beat, and the body bobbing with it.
    wingAngle += dt * 7 * flapSpeed;
    if (wingAngle > wingMax) {
        flapSpeed = -160;
    }
    if (wingAngle < wingMin) {
        flapSpeed = 100;
    }
    // The body bobs with the beat: a wing angle of 45 moves it by -3 pixels, which is upwards with
    // y growing down.
    c = translation(0, -3 * wingAngle / 45, 0) * c;
    wing1.wingMatrix = rotationZ(Radians(wingAngle));
    // wing2 is wing1's turn mirrored in x by scaling(-1, 1, 1).
    wing2.wingMatrix = wing1.wingMatrix * mirror;
    wing1.mirrored = wingAngle > 0 ? 1 : 0;
    wing2.mirrored = wingAngle < 0 ? 1 : 0;

    // Flight: the speed along the heading, the climb straight down the screen.
    Vector3 v = transformNormal({speed.current, 0, 0}, rotationY(Radians(heading.current)));
    v.y = vertical.current;
    position += v * dt;
    position.z = 0;
    c = c * translation(position.x, position.y, position.z);

    // Ramps advance after the matrix is built, so this frame is drawn with the values from before
    // the step.
    vertical.Advance(dt);
    bank.Advance(dt);
    heading.Advance(dt);
    speed.Advance(dt);
    KeepInArea();
    Behave();
    node.combined() = scale * c;
}

void AC_Butterfly::KeepInArea() {
    const AreaEdges area = control.AreaPixels();
    // Above the top edge it glides and sinks at 100. Below the bottom edge it flaps and climbs at
    // -190. Between the edges nothing is aimed.
    if (position.y < area.top) {
        desiredMode = 1;
        vertical.Aim(100, 0);
    } else if (position.y > area.bottom) {
        desiredMode = 0;
        vertical.Aim(-190, 0);
    }
    if (position.x < area.left) {
        // Past a side edge it turns to face back into the area at 300 speed.
        heading.Aim(0, 350);
        speed.Aim(300, 0);
    } else if (position.x > area.right) {
        heading.Aim(-180, 350);
        speed.Aim(300, 0);
    }
}

void AC_Butterfly::Behave() {
    // Gliding starts by stopping the up stroke. mode switches only once the wings are below half
    // of wingMin (-27.5). The beat then slows a hundredfold, e.g. -160 becomes -1.6.
    if (mode != desiredMode && desiredMode == 1) {
        // Gliding: the wings stop rising and sink slowly once low.
        wingMax = 0;
        if (wingAngle < wingMin / 2) {
            mode = 1;
            flapSpeed = -std::fabs(flapSpeed) / 100;
        }
    }
    if (mode != desiredMode && desiredMode == 0) {
        mode = 0;
        // Going back to flapping restores a symmetric beat, 55 with wingMin -55. Above speed 20
        // the new flap speed is random: at speed 300 it falls between -160 and 50.
        wingMax = -wingMin;
        flapSpeed = speed.current > 20 ? SceneRandRange(-160, speed.current / 3 - 50) : 160;
    }
    // A new decision comes at most every 0.25 units of scene time, and never while a mode change
    // is still under way.
    if (mode == desiredMode && control.sceneTime - lastDecision > 0.25) {
        // Remainders 3 and 4 both reach the default branch. Cases 0 and 2 set flapping, and case 1
        // sets gliding and sinking.
        switch (SceneRand() % 5) {
            case 0:
                desiredMode = 0;
                vertical.Aim(SceneRandRange(-190, 0), 0);
                break;
            case 1:
                desiredMode = 1;
                vertical.Aim(SceneRandRange(100, 150), 0);
                break;
            case 2:
                desiredMode = 0;
                speed.Aim(SceneRandRange(-25, 300), 0);
                break;
            default:
                // A turn round or back, only while flapping on a steady heading.
                if (mode == 0 && heading.current == heading.target) {
                    const float q = SceneRandRange(50, 350);
                    if (SceneRand() % 2 == 0) {
                        heading.Aim(SceneRandRange(155, 205), q);
                    } else {
                        heading.Aim(SceneRandRange(-25, 25), q);
                    }
                }
                break;
        }
        // The decision time is stamped even when the default branch changes nothing, so the next
        // try waits another 0.25.
        lastDecision = control.sceneTime;
    }
}

}  // namespace lumivane
