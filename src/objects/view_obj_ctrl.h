#pragma once
// A constructor with an emission area on the screen and a clock of its own.
// The area's fractions of the scene size are authoritative; the pixel
// rectangle follows them. Each pixel edge carries a callback that feeds a
// change back into its fraction (target: this constructor, owned by it), so
// a copy builds its own rectangle and callbacks instead of sharing them.

#include <array>
#include <cstdint>

#include "layers/render_vertices.h"
#include "objects/ab_obj_constructor.h"
#include "params/control_holder.h"
#include "params/media_param.h"
#include "params/media_rectangle.h"
#include "params/scene_time.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

// Corners (left, bottom), (left, top), (right, bottom), (right, top).
using AreaQuad = TexturedQuad;

// An area's edges in scene pixels.
struct AreaEdges {
    float left = 0;
    float right = 0;
    float top = 0;
    float bottom = 0;
};

// The quad of an area's corners, z 1, with the template's texture coordinates.
AreaQuad QuadOf(const AreaEdges& edges);

class DS_ViewObjCtrl : public DS_ABObj_Constructor {
  public:
    SectionTag viewTag{u"DS_ViewObjCtrl", 2};

    MediaRectangle area;
    MediaParamT<std::uint32_t> speed{50};  // percent of normal time; 50 is real time
    std::uint8_t reservedFlag = 0;         // stored and copied, no effect on playback
    float areaLeft = 0;
    float areaRight = 1;
    float areaTop = 0;
    float areaBottom = 1;

    // The constructor's clock (runtime only).
    float timeStep = 0;       // scaled step of the current frame
    SceneTime sceneTime = 0;  // accumulated scaled time
    float rawStep = 0;        // unscaled step of the current frame, at most 0.1
    SceneTime lastTime = 0;   // the time of the last AdvanceTime

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("area", self.area);
        io.Float("areaLeft", self.areaLeft);
        io.Float("areaRight", self.areaRight);
        io.Float("areaTop", self.areaTop);
        io.Float("areaBottom", self.areaBottom);
        io.Byte("reservedFlag", self.reservedFlag);
        if (io.version >= 2) {
            io.Param("speed", self.speed);
        }
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

    // Advances the clock to `t`, the time passed to the object's Update. The
    // step is |t - lastTime| (so time running backwards still advances),
    // capped at 0.1 for rawStep and at 0.2 before scaling by speed * 0.02.
    void AdvanceTime(SceneTime t);

    // Sets each pixel edge to its fraction times the scene width or height,
    // truncated, in the order left, right, top, bottom. An edge is written
    // (and its controls told) only when the integer changes; once the area
    // callbacks are attached, the written edge feeds back into its fraction.
    void SyncAreaPixels();

    // The edges: each fraction times the scene width or height (as floats).
    AreaEdges AreaPixels() const;
    // A random point in the area: x, then y, one draw each; z is 0.
    Vector3 EmissionPoint() const;

    // The area corners in scene pixels (not truncated) with z 1 and the
    // quad's texture coordinates.
    virtual void GetAreaQuad(AreaQuad& out) const;
    virtual bool HitTest(float x, float y) const;

  protected:
    // Both run SyncAreaPixels and then attach the area callbacks. A copy takes
    // the name, speed, reservedFlag and fractions, with a fresh rectangle and
    // clock, so its pixels follow the fractions at the current scene size.
    DS_ViewObjCtrl();
    DS_ViewObjCtrl(const DS_ViewObjCtrl& other);
    // Like a copy: this object keeps its own callbacks, and the fractions are
    // taken unchanged.
    DS_ViewObjCtrl& operator=(const DS_ViewObjCtrl& other);

  private:
    void AttachAreaCallbacks();
    // With `feedBack` false the written edges skip their own callbacks.
    void WriteAreaPixels(bool feedBack);

    // Left, right, top, bottom; owned by areaControls_.
    std::array<const MediaControl*, 4> areaCallbacks_{};
    ControlHolder areaControls_;
};

}  // namespace lumivane
