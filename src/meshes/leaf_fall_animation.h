#pragma once
// What moves one copy of a drifting array: it drifts along the array's fall
// direction with a sideways sway that changes now and then, re-enters at
// the opposite edge once it has left the scene, and (as a leaf) tumbles
// about three axes and swings about a pivot 50 units off its centre.

#include "meshes/frame_node.h"
#include "params/scene_time.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

struct DriftParams;

class DS_SreamAnim : public DS_AnimationBase {
  public:
    // Starts at a random point of the scene with a random sway and speed.
    // `now` is the array's drift time, read at every Animate.
    DS_SreamAnim(const DriftParams& params, const SceneTime& now);

    // Moves `place` by this frame's step (at most 0.2 s) or wraps it; then
    // maybe picks a new sway. The node is not changed.
    void Animate(FrameNode& node) override;

    Matrix place;
    float wobble = 0;  // sway factor in [-1, 1]
    SceneTime lastChange = 0;
    float speedFactor = 0;
    SceneTime lastTime = 0;
    float step = 0;  // seconds
    const DriftParams& params;

  protected:
    const SceneTime& now_;
};

class DS_LeafFallAnim final : public DS_SreamAnim {
  public:
    // Degrees per second and degrees. Angles are kept below a whole turn.
    struct Turn {
        float rate = 0;
        float angle = 0;
        void Advance(float degrees);
    };

    DS_LeafFallAnim(const DriftParams& params, const SceneTime& now);

    // Drifts, then turns the copy: scaled to the leaf size, tumbled, swung
    // about the pivot and placed.
    void Animate(FrameNode& node) override;

    Turn tumbleX, tumbleY, tumbleZ, swingY, swingX;
};

}  // namespace lumivane
