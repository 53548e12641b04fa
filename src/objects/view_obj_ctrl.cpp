/*
 * Keeps the emission area as fractions of the scene size (areaLeft and the others) and mirrors
 * them in the pixel params of area. A callback attached to each pixel param turns an edit in
 * pixels back into its fraction. The controller also advances the clocks that the sprite
 * constructors read, draws emission points and gives the area's quad. Construction, copying and
 * assignment each write the pixel edges from the fractions.
 */
#include "objects/view_obj_ctrl.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "objects/truncate.h"
#include "params/function_controls.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"

namespace lumivane {

namespace {

using AreaCallback = DS_FunLightCtrl<std::int32_t, DS_ViewObjCtrl>;

// Truncates toward zero: 0.25 of width 801 is 200.25, so 200 is stored.
void WriteEdge(MediaParamT<std::int32_t>& edge, float pixels, const MediaControl* source) {
    edge.Set(TruncateToInt32(pixels), source);
}

}  // namespace

// The pixels are written before any callback is attached, so this first write has no callback to
// run.
DS_ViewObjCtrl::DS_ViewObjCtrl() {
    SyncAreaPixels();
    AttachAreaCallbacks();
}

// The other's callbacks are not copied; this object gets its own, bound to its own area params.
DS_ViewObjCtrl::DS_ViewObjCtrl(const DS_ViewObjCtrl& other)
    : DS_ABObj_Constructor(other),
      viewTag(other.viewTag),
      speed(other.speed),
      reservedFlag(other.reservedFlag),
      areaLeft(other.areaLeft),
      areaRight(other.areaRight),
      areaTop(other.areaTop),
      areaBottom(other.areaBottom) {
    SyncAreaPixels();
    AttachAreaCallbacks();
}

DS_ViewObjCtrl& DS_ViewObjCtrl::operator=(const DS_ViewObjCtrl& other) {
    if (this == &other) {
        return *this;
    }
    DS_ABObj_Constructor::operator=(other);
    viewTag = other.viewTag;
    speed = other.speed;
    reservedFlag = other.reservedFlag;
    areaLeft = other.areaLeft;
    areaRight = other.areaRight;
    areaTop = other.areaTop;
    areaBottom = other.areaBottom;
    // The clocks restart and the centre extras are cleared, while the object keeps the callbacks
    // it was built with.
    timeStep = 0;
    sceneTime = 0;
    rawStep = 0;
    lastTime = 0;
    area.extraA.Set(0, nullptr);
    area.extraB.Set(0, nullptr);
    // Unlike SyncAreaPixels, each edge is written with this object's own callback as its source.
    WriteAreaPixels(false);
    return *this;
}

void DS_ViewObjCtrl::AdvanceTime(SceneTime t) {
    // The gap counts whether time moved forward or back, capped at 1 s. For a 0.5 s gap at speed
    // 50, rawStep is 0.1, the scaled step from 0.2 is 0.2 * 50 * 0.02 = 0.2, and sceneTime grows
    // by 0.2. lastTime follows the raw clock while sceneTime sums the scaled steps.
    const auto dt = static_cast<float>(std::min(std::fabs(t - lastTime), 1.0));
    rawStep = dt > 0.1f ? 0.1f : dt;
    const float s = dt > 0.2f ? 0.2f : dt;
    timeStep = s * static_cast<float>(speed.value) * 0.02f;
    sceneTime += timeStep;
    lastTime = t;
}

void DS_ViewObjCtrl::SyncAreaPixels() {
    WriteAreaPixels(true);
}

void DS_ViewObjCtrl::WriteAreaPixels(bool feedBack) {
    const SceneSize size = CurrentSceneSize();
    const float w = static_cast<float>(size.width);
    const float h = static_cast<float>(size.height);
    // source(i) must follow the same edge order in which AttachAreaCallbacks stores the callbacks.
    auto source = [&](int edge) { return feedBack ? nullptr : areaCallbacks_[edge]; };
    // Each edge is read after the previous one's callback ran; a callback
    // only touches its own fraction.
    WriteEdge(area.left, areaLeft * w, source(0));
    WriteEdge(area.right, areaRight * w, source(1));
    WriteEdge(area.top, areaTop * h, source(2));
    WriteEdge(area.bottom, areaBottom * h, source(3));
}

void DS_ViewObjCtrl::AttachAreaCallbacks() {
    struct Edge {
        MediaParamT<std::int32_t>* pixels;
        float DS_ViewObjCtrl::*fraction;
        bool horizontal;
    };
    const std::array<Edge, 4> edges{{
        {&area.left, &DS_ViewObjCtrl::areaLeft, true},
        {&area.right, &DS_ViewObjCtrl::areaRight, true},
        {&area.top, &DS_ViewObjCtrl::areaTop, false},
        {&area.bottom, &DS_ViewObjCtrl::areaBottom, false},
    }};
    for (std::size_t i = 0; i < edges.size(); ++i) {
        const Edge& edge = edges[i];
        // Divides the new pixel edge by the current width or height; for example, 200 on a width
        // of 800 gives 0.25.
        auto control = std::make_unique<AreaCallback>(
            [fraction = edge.fraction, horizontal = edge.horizontal](DS_ViewObjCtrl& self,
                                                                     std::int32_t pixels) {
                // A scene size of 0 would divide by zero: the fraction stays.
                const SceneSize size = CurrentSceneSize();
                const std::int32_t extent = horizontal ? size.width : size.height;
                if (extent != 0) {
                    self.*fraction = static_cast<float>(pixels) / static_cast<float>(extent);
                }
            },
            *this);
        control->param = edge.pixels;
        edge.pixels->Attach(control.get());
        // areaControls_ owns the control, and areaCallbacks_ keeps its address by edge index.
        areaCallbacks_[i] = &areaControls_.Add(std::move(control));
    }
}

// Computed afresh from the fractions and the current scene size, not read from the area params.
AreaEdges DS_ViewObjCtrl::AreaPixels() const {
    const SceneSize size = CurrentSceneSize();
    const auto w = static_cast<float>(size.width);
    const auto h = static_cast<float>(size.height);
    return AreaEdges{areaLeft * w, areaRight * w, areaTop * h, areaBottom * h};
}

Vector3 DS_ViewObjCtrl::EmissionPoint() const {
    const AreaEdges edges = AreaPixels();
    Vector3 point;
    // x is drawn before y, which fixes the order in which random values are used.
    point.x = SceneRandRange(edges.left, edges.right);
    point.y = SceneRandRange(edges.top, edges.bottom);
    return point;
}

AreaQuad QuadOf(const AreaEdges& edges) {
    // Corners in the order left-bottom, left-top, right-bottom, right-top; the last two fields run
    // 0 to 1 from left to right and 1 at the bottom, 0 at the top.
    return AreaQuad{TexturedVertex{edges.left, edges.bottom, 1, 0, 1},
                    TexturedVertex{edges.left, edges.top, 1, 0, 0},
                    TexturedVertex{edges.right, edges.bottom, 1, 1, 1},
                    TexturedVertex{edges.right, edges.top, 1, 1, 0}};
}

void DS_ViewObjCtrl::GetAreaQuad(AreaQuad& out) const {
    out = QuadOf(AreaPixels());
}

// The view controller claims no point; DS_StatObjConstructor answers from its bounds instead.
bool DS_ViewObjCtrl::HitTest(float, float) const {
    return false;
}

}  // namespace lumivane
