// How the 3D objects move, without a device: the node update, instances
// following `count`, the ramps, the butterfly's wings, flight and steering,
// the clock's hands and square, and the drifting copies' fall, wrap, sway
// and turns, against their formulas at chosen times.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <numbers>
#include <optional>
#include <string>

#include "app/scene_playback.h"
#include "meshes/butterfly_animation.h"
#include "meshes/butterfly_constructor.h"
#include "meshes/clock_animation.h"
#include "meshes/clock_constructor.h"
#include "meshes/drifting_array.h"
#include "meshes/drifting_array_obj.h"
#include "meshes/leaf_fall_animation.h"
#include "meshes/object_3d_array.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"
#include "platform/gfx/null_device.h"
#include "scene/scene_document.h"

namespace lumivane {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Multiplies by kPi / 180, so 70 degrees gives about 1.2217 radians, the angle the wing tests
// compare.
float Radians(float degrees) {
    return degrees * kPi / 180;
}

::testing::AssertionResult MatrixNear(const Matrix& actual, const Matrix& expected,
                                      float tolerance = 1e-3f) {
    // Compares all 16 elements with an absolute tolerance and stops at the first one outside it,
    // naming its row, column and both values. The negated `<=` also fails when either value is
    // NaN, because every comparison with NaN is false.
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (!(std::fabs(actual.m[r][c] - expected.m[r][c]) <= tolerance)) {
                return ::testing::AssertionFailure()
                       << "element [" << r << "][" << c << "] is " << actual.m[r][c]
                       << ", expected " << expected.m[r][c];
            }
        }
    }
    // Reached only when every element passed.
    return ::testing::AssertionSuccess();
}

// Each test runs at a 1920 x 1080 scene size with SceneSrand(18) called first, so each test starts
// from the same seed. TearDown puts the size back to its default-constructed value so later tests
// do not inherit it.
class MeshMotion : public ::testing::Test {
  protected:
    void SetUp() override {
        // The steering area (x 480 ... 1440 for 0.25 ... 0.75) and the wrap edges at 1920 and 1080
        // are all worked out from this size.
        CurrentSceneSize() = {1920, 1080};
        SceneSrand(18);
    }
    void TearDown() override { CurrentSceneSize() = {}; }
};

// ---- Nodes and instances --------------------------------------------------

TEST_F(MeshMotion, NodesWithoutAnimationTakeTheirLocalTimesTheParents) {
    // Three levels, each with a different kind of local transform (move, scale, turn), so a wrong
    // order of multiplication shows in the result.
    FrameNode root;
    root.local = translation(10, 20, 0);
    auto child = std::make_unique<FrameNode>();
    child->local = scaling(2, 2, 2);
    auto grandchild = std::make_unique<FrameNode>();
    grandchild->local = rotationZ(0.5f);
    child->children.push_back(std::move(grandchild));
    root.children.push_back(std::move(child));
    const Matrix parent = rotationY(0.25f);

    // The tests expect each combined matrix to be local times the parent's combined, with the
    // local first in this row-vector order. The root uses the matrix passed in.
    UpdateNode(root, &parent);
    EXPECT_TRUE(MatrixNear(root.combined(), root.local * parent));
    const FrameNode& c = *root.children[0];
    EXPECT_TRUE(MatrixNear(c.combined(), c.local * root.local * parent));
    EXPECT_TRUE(MatrixNear(c.children[0]->combined(), c.children[0]->local * c.combined()));
}

// Builds the array through the constructor's CreateObject. The pointer comes back empty when the
// object is not a DS_3DObjArray, which callers check with ASSERT_TRUE.
std::unique_ptr<DS_3DObjArray> Butterflies(std::uint32_t count) {
    DS_ButterflyConstructor recipe;
    recipe.count.Set(count, nullptr);
    std::unique_ptr<DS_ABObj> object = recipe.CreateObject();
    return std::unique_ptr<DS_3DObjArray>(dynamic_cast<DS_3DObjArray*>(object.release()));
}

TEST_F(MeshMotion, CountAddsNewestInstancesAndDropsOldestWithTheirLinks) {
    auto array = Butterflies(3);
    ASSERT_TRUE(array);
    ASSERT_EQ(array->instances().size(), 3u);
    // The newest instance is at the back of the list, so shrinking must keep this one.
    const FrameNode* newest = array->instances().back().get();

    // Going from 3 to 1 removes the two front (oldest) instances.
    array->control().count.Set(1, nullptr);
    ASSERT_EQ(array->instances().size(), 1u);
    EXPECT_EQ(array->instances().front().get(), newest) << "the oldest two go";
    // Batch 0 holds the body, batch 1 only the remaining butterfly's wings.
    ASSERT_EQ(array->batches().size(), 2u);
    EXPECT_EQ(array->batches()[0].batch.instances.size(), 1u);
    ASSERT_EQ(array->batches()[1].batch.instances.size(), 2u);
    // Each of the newest butterfly's two wing children must appear in batch 1, both as a node and
    // as the world-matrix pointer that batch draws with.
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(array->batches()[1].nodes[i], newest->children[i].get());
        EXPECT_EQ(array->batches()[1].batch.instances[i].world, &newest->children[i]->combined());
    }
    // Only the remaining butterfly's size control is left on the control's size.
    const std::size_t controls = array->control().size.controls().size();
    array->control().count.Set(4, nullptr);
    EXPECT_EQ(array->control().size.controls().size(), controls + 3);
    // At 0 both the instance list and the wing batch must be empty, and Update must then run over
    // nothing.
    array->control().count.Set(0, nullptr);
    EXPECT_TRUE(array->instances().empty());
    EXPECT_TRUE(array->batches()[1].batch.instances.empty());
    array->Update(1.0);  // nothing to move
}

TEST_F(MeshMotion, UnboundedCountsAreCapped) {
    // 4 000 000 000 is far above kMaxMeshInstances, and both kinds of array must stop at that
    // constant.
    auto array = Butterflies(4'000'000'000u);
    ASSERT_TRUE(array);
    EXPECT_EQ(array->instances().size(), kMaxMeshInstances);

    DS_3D_in_2D_array_Constructor leaves;
    leaves.count.Set(4'000'000'000u, nullptr);
    leaves.drift.leafSize.Set(20, nullptr);
    const std::unique_ptr<DS_ABObj> drifting = leaves.CreateObject();
    auto* array2 = dynamic_cast<DS_3D_in_2D_array*>(drifting.get());
    ASSERT_NE(array2, nullptr);
    // The drifting copies are counted as the children of the array's node.
    EXPECT_EQ(array2->node().children.size(), kMaxMeshInstances);
}

// ---- Butterflies ----------------------------------------------------------

struct RampCase {
    // The start state, listed as current, target and rate.
    Ramp ramp;
    float dt;
    float expected;
};

// The rate times dt moves current towards target and stops it there. {0, 10, 50} over 0.1 s gives
// 5; over 1 s the 50 units would overshoot, so it stops at 10. The negative rate in {10, -10, -50}
// moves downwards.
TEST_F(MeshMotion, RampsMoveTowardsTheirTargetWithoutPassingIt) {
    const RampCase cases[] = {
        {{0, 10, 50}, 0.1f, 5},    // on its way
        {{0, 10, 50}, 1, 10},      // stops at the target
        {{10, -10, -50}, 1, -10},  // downwards
        {{5, 5, 50}, 1, 5},        // at the target: nothing
    };
    for (const RampCase& c : cases) {
        Ramp ramp = c.ramp;
        ramp.Advance(c.dt);
        EXPECT_FLOAT_EQ(ramp.current, c.expected);
    }
    // With a rate of 0, Aim keeps the size 350 and points it towards -190, below 50, giving -350.
    // The later call, with a non-zero rate of 250, aims at 100, which lies above 50, so the rate
    // is +250.
    Ramp ramp{50, 50, 350};
    ramp.Aim(-190, 0);
    EXPECT_EQ(ramp.rate, -350) << "the rate's size kept, its sign towards the target";
    ramp.Aim(100, 250);
    EXPECT_EQ(ramp.rate, 250);
}

// A single butterfly taken straight from the constructor, without an array. Its animation is the
// body node's, cast to AC_Butterfly, and is null when the cast fails.
struct Butterfly {
    DS_ButterflyConstructor control;
    std::unique_ptr<FrameNode> body;
    AC_Butterfly* animation = nullptr;

    Butterfly() {
        body = control.CreateInstance();
        animation = dynamic_cast<AC_Butterfly*>(body->animation.get());
    }
    // The animation takes its step from control.timeStep, so Animate sets it before updating the
    // tree. The null parent makes the body's own transform the top of the chain.
    void Animate(float dt) {
        control.timeStep = dt;
        UpdateNode(*body, nullptr);
    }
    // Flapping steadily in a straight line, far from a decision.
    void Steady(float heading, float speed, float vertical, Vector3 at) {
        animation->heading = {heading, heading, 350};
        animation->speed = {speed, speed, 350};
        animation->vertical = {vertical, vertical, 250};
        animation->position = at;
        animation->lastDecision = 1e9;
    }
};

// Worked numbers: the angle grows by dt x 7 x flapSpeed. From 0 the first step gives 70. Past 55
// the beat reverses to -160, so the next step gives 70 - 112 = -42.
TEST_F(MeshMotion, WingsBeatAndTheBodyBobsWithThem) {
    Butterfly b;
    ASSERT_NE(b.animation, nullptr);
    b.Steady(0, 150, 0, {500, 500, 0});
    b.Animate(0.1f);
    EXPECT_FLOAT_EQ(b.animation->wingAngle, 70) << "0.1 x 7 x 100";
    EXPECT_EQ(b.animation->flapSpeed, -160) << "past 55 the wings turn down";
    const FrameNode& wing1 = *b.body->children[0];
    const FrameNode& wing2 = *b.body->children[1];
    // Both wings turn by the wing angle about z before taking the body's transform. The second
    // wing is also mirrored in x with scaling(-1, 1, 1).
    EXPECT_TRUE(
        MatrixNear(wing1.combined(), wing1.local * rotationZ(Radians(70)) * b.body->combined()));
    EXPECT_TRUE(MatrixNear(wing2.combined(), wing2.local * rotationZ(Radians(70)) *
                                                 scaling(-1, 1, 1) * b.body->combined()));
    // The mirror flags of the two wings swap when the beat changes direction.
    EXPECT_EQ(wing1.mirror, 1);
    EXPECT_EQ(wing2.mirror, 0);
    b.Animate(0.1f);
    EXPECT_FLOAT_EQ(b.animation->wingAngle, 70 - 112) << "0.1 x 7 x -160";
    EXPECT_EQ(b.body->children[0]->mirror, 0);
    EXPECT_EQ(b.body->children[1]->mirror, 1);

    // Standing still in time, a wing angle of 30 lowers the body by
    // T(0, -2, 0) before everything else.
    b.Steady(0, 150, 0, {500, 500, 0});
    // A step of 0 leaves the set wing angle untouched, so the only difference between the two
    // frames is the bob.
    b.animation->wingAngle = 0;
    b.Animate(0);
    const Matrix level = b.body->combined();
    b.animation->wingAngle = 30;
    b.Animate(0);
    // The translation comes first in row-vector order, so the drop happens in the body's own
    // frame.
    EXPECT_TRUE(MatrixNear(b.body->combined(), translation(0, -2, 0) * level));
}

struct PathCase {
    float heading;
    float speed;
    float vertical;
};

TEST_F(MeshMotion, ButterfliesFlyAlongTheirHeadingAndClimbOnScreen) {
    const PathCase cases[] = {{0, 200, 0}, {60, 200, 50}, {180, 120, -100}, {-90, 300, 30}};
    for (const PathCase& c : cases) {
        SCOPED_TRACE(c.heading);
        Butterfly b;
        // With a size of 50 the body is drawn at half scale (size / 100; see the size test).
        b.control.size.Set(50, nullptr);
        const Vector3 start{900, 500, 0};
        b.Steady(c.heading, c.speed, c.vertical, start);
        b.animation->flapSpeed = 0;  // no wing beat, so no bob
        b.Animate(0.1f);
        // For heading 60 at speed 200: x = 900 + 200 x 0.5 x 0.1 = 910, and y = 500 + 50 x 0.1 =
        // 505. For heading 180 at speed 120: x = 888, and y = 490.
        const float x = start.x + c.speed * std::cos(Radians(c.heading)) * 0.1f;
        const float y = start.y + c.vertical * 0.1f;
        EXPECT_NEAR(b.animation->position.x, x, 1e-3f);
        EXPECT_NEAR(b.animation->position.y, y, 1e-3f);
        // Drawn at its position, at half its size: the body's origin lands there.
        const Vector3 origin = transformCoord({0, 0, 0}, b.body->combined());
        EXPECT_NEAR(origin.x, x, 0.5f);
        EXPECT_NEAR(origin.y, y, 0.5f);
        // Its nose (the mesh's +z) points along the heading on screen.
        const Vector3 nose = transformNormal({0, 0, 1}, b.body->combined());
        // Headings with |cos| at most 0.5, such as -90, give a nose x too small to trust its sign,
        // so those cases skip this check.
        if (std::fabs(std::cos(Radians(c.heading))) > 0.5f) {
            EXPECT_GT(nose.x * std::cos(Radians(c.heading)), 0);
        }
    }
}

struct SteerCase {
    const char* name;
    Vector3 at;
    // NaN cannot be compared with ==, so the test checks it with isnan.
    float headingTarget;  // NaN: unchanged
    float speedTarget;
    float verticalTarget;
    int desiredMode;
};

TEST_F(MeshMotion, ButterfliesOutsideTheirAreaAreSteeredBack) {
    // Each case's point lies outside one side of the area. Steady sets heading 90, speed 150 and
    // vertical 50, and each case says which targets must change.
    const float nan = std::nanf("");
    // The area is the middle of the scene: x 480 ... 1440, y 270 ... 810.
    const SteerCase cases[] = {
        {"left", {400, 500, 0}, 0, 300, 50, 0},
        {"right", {1500, 500, 0}, -180, 300, 50, 0},
        {"above", {900, 200, 0}, nan, 150, 100, 1},
        {"below", {900, 900, 0}, nan, 150, -190, 0},
    };
    for (const SteerCase& c : cases) {
        SCOPED_TRACE(c.name);
        Butterfly b;
        b.control.areaLeft = 0.25f;
        b.control.areaRight = 0.75f;
        b.control.areaTop = 0.25f;
        b.control.areaBottom = 0.75f;
        b.Steady(90, 150, 50, c.at);
        // A step of 0 runs the steering without moving the butterfly, so it is judged at the
        // case's own point.
        b.Animate(0);
        if (!std::isnan(c.headingTarget)) {
            EXPECT_EQ(b.animation->heading.target, c.headingTarget);
            // The rate towards the new heading keeps a size of 350 in either direction.
            EXPECT_EQ(std::fabs(b.animation->heading.rate), 350);
        } else {
            EXPECT_EQ(b.animation->heading.target, 90);
        }
        EXPECT_EQ(b.animation->speed.target, c.speedTarget);
        EXPECT_EQ(b.animation->vertical.target, c.verticalTarget);
        EXPECT_EQ(b.animation->desiredMode, c.desiredMode);
    }
}

// Each 0.01 s step changes the angle by 0.01 x 7 x -160 = -11.2. The loop allows up to three more
// steps (-22.4, -33.6, -44.8) and stops as soon as the mode changes.
TEST_F(MeshMotion, GlidingStopsTheBeatOnceTheWingsAreLow) {
    Butterfly b;
    b.Steady(0, 150, 0, {900, 500, 0});
    b.animation->desiredMode = 1;
    b.animation->wingAngle = 0;
    b.animation->flapSpeed = -160;
    b.Animate(0.01f);  // -11.2: not low yet
    EXPECT_EQ(b.animation->mode, 0);
    EXPECT_EQ(b.animation->wingMax, 0);
    for (int i = 0; i < 3 && b.animation->mode == 0; ++i) {
        b.Animate(0.01f);
    }
    EXPECT_EQ(b.animation->mode, 1) << "below wingMin / 2 the butterfly glides";
    // The glide keeps a hundredth of the beat: -160 becomes -1.6.
    EXPECT_FLOAT_EQ(b.animation->flapSpeed, -1.6f);
}

TEST_F(MeshMotion, ButterflySizeFollowsTheControl) {
    Butterfly b;
    b.control.size.Set(250, nullptr);
    // The scale is size / 100: 250 gives 2.5 on every axis.
    EXPECT_TRUE(MatrixNear(b.animation->scale, scaling(2.5f, 2.5f, 2.5f)));
}

// ---- The clock --------------------------------------------------------------

struct HandCase {
    LocalClockTime time;
    float hour;
    float minute;
};

TEST_F(MeshMotion, ClockHandsFollowTheTimeOfDay) {
    // The cases fit hour = (h mod 12) x 30 + m x 0.5, with seconds ignored, and minute = m x 6 + s
    // x 0.1. So 14:45:30 gives 60 + 22.5 = 82.5 and 270 + 3 = 273, and 23:59:59 gives 359.5 and
    // 359.9.
    const HandCase cases[] = {
        {{14, 45, 30}, 82.5f, 273}, {{0, 0, 0}, 0, 0},  // midnight
        {{12, 0, 0}, 0, 0},         {{23, 59, 59}, 359.5f, 359.9f},
        {{6, 30, 0}, 195, 180},
    };
    for (const HandCase& c : cases) {
        EXPECT_FLOAT_EQ(ClockHandAngle(c.time, true), c.hour);
        // The minute is compared with a tolerance because values such as 359.9 are not exact in
        // float.
        EXPECT_NEAR(ClockHandAngle(c.time, false), c.minute, 1e-4f);
    }
}

struct ZoneCase {
    const char* tz;
    int hour;
    int minute;
};

// 1 700 000 000 s after the epoch is 22:13:20 UTC; the zones put it before
// and after midnight.
TEST_F(MeshMotion, LocalTimeFollowsAChangeOfTimeZone) {
    // Copied into a string because setenv may overwrite the storage that getenv returned.
    const char* saved = std::getenv("TZ");
    const std::string before = saved != nullptr ? saved : "";
    const ZoneCase cases[] = {
        {"UTC0", 22, 13}, {"<+0530>-5:30", 3, 43}, {"<-05>5", 17, 13}, {"<+0147>-1:47", 0, 0}};
    for (const ZoneCase& c : cases) {
        SCOPED_TRACE(c.tz);
        ::setenv("TZ", c.tz, 1);
        const std::optional<LocalClockTime> t = LocalTimeAt(1'700'000'000);
        ASSERT_TRUE(t);
        EXPECT_EQ(t->hour, c.hour);
        EXPECT_EQ(t->minute, c.minute);
        EXPECT_EQ(t->second, 20);
    }
    // Puts TZ back, or removes it, so later tests see the zone they started with.
    if (saved != nullptr) {
        ::setenv("TZ", before.c_str(), 1);
    } else {
        ::unsetenv("TZ");
    }
}

// The edges are the centre ± size / 2. With the default they span 400 (760 ... 1160). A size of
// 200 gives 860 ... 1060 and 440 ... 640, and moving the centre x to 100 gives 0 ... 200.
TEST_F(MeshMotion, ClockSquareFollowsItsSizeAndCentre) {
    DS_ClockConstructor clock;
    clock.clockRect.extraA.Set(960, nullptr);
    clock.clockRect.extraB.Set(540, nullptr);
    std::unique_ptr<FrameNode> root = clock.CreateInstance();
    auto* place = dynamic_cast<AC_Static*>(root->animation.get());
    ASSERT_NE(place, nullptr);
    // Reads the rectangle afresh on each call, so every check sees the latest edges.
    auto edges = [&] {
        const MediaRectangle& r = clock.clockRect;
        return std::array<std::int32_t, 4>{r.left.value, r.right.value, r.top.value,
                                           r.bottom.value};
    };
    EXPECT_EQ(edges(), (std::array<std::int32_t, 4>{760, 1160, 340, 740}));
    clock.size.Set(200, nullptr);
    EXPECT_EQ(edges(), (std::array<std::int32_t, 4>{860, 1060, 440, 640}));
    EXPECT_TRUE(MatrixNear(place->scale, scaling(200, 200, 200)));
    clock.clockRect.extraA.Set(100, nullptr);
    // Notify is called after the centre changes; the edges and the placement are then checked
    // against the new centre.
    clock.clockRect.Notify(nullptr);
    EXPECT_EQ(edges(), (std::array<std::int32_t, 4>{0, 200, 440, 640}));
    EXPECT_TRUE(MatrixNear(place->place, translation(100, 540, 0)));

    // The dial: a hundredth of the piece laid flat, then sized and placed, so
    // the piece's corner (50, 0, 50) is the square's top right.
    UpdateNode(*root, nullptr);
    // (50, 0, 50) shrinks to 0.5, is scaled by 200 to 100, and is laid flat. It lands at x 100 +
    // 100 = 200 and y 540 - 100 = 440, the square's top right.
    const Vector3 corner = transformCoord({50, 0, 50}, root->combined());
    EXPECT_NEAR(corner.x, 200, 1e-3f);
    EXPECT_NEAR(corner.y, 440, 1e-3f);
    // The hands point from the centre at their angle, clockwise from twelve.
    for (const std::unique_ptr<FrameNode>& hand : root->children) {
        auto* arrow = dynamic_cast<AC_ClockArrow*>(hand->animation.get());
        ASSERT_NE(arrow, nullptr);
        const Vector3 tip = transformCoord({0, 0, 50}, hand->combined());
        const float a = Radians(arrow->angle);
        const Vector3 dir{tip.x - 100, tip.y - 540, 0};
        EXPECT_NEAR(dir.x * std::cos(a) + dir.y * std::sin(a), 0, 1e-2f) << "along the hand";
        EXPECT_GT(dir.x * std::sin(a) - dir.y * std::cos(a), 0) << "away from the centre";
    }
}

// ---- Drifting copies --------------------------------------------------------

struct Drift {
    // Members are built in the order they are declared, so params and now exist before leaf is
    // built from them. The tests then change both and expect the leaf to see the changes.
    DriftParams params;
    SceneTime now = 0;
    DS_LeafFallAnim leaf{params, now};
    FrameNode node;

    // A radius of 5 means a leaf size of 30 scales the copy by 30 / (2 x 5) = 3.
    Drift() { node.radius = 5; }
    // Row 3 of the place matrix holds the translation in this row-vector convention.
    Vector3 Place() const { return {leaf.place.m[3][0], leaf.place.m[3][1], 0}; }
    void PlaceAt(float x, float y) {
        leaf.place.m[3][0] = x;
        leaf.place.m[3][1] = y;
    }
    // now is set before Animate so the step is measured to the new time.
    void At(SceneTime t) {
        now = t;
        leaf.Animate(node);
    }
};

TEST_F(MeshMotion, CopiesFallAlongTheirDirectionAtTheirSpeed) {
    DriftParams params;
    // An angle of 270 points the fall down the y-down screen, and the sway runs at right angles to
    // it, along +x.
    params.SetFallAngle(270);
    EXPECT_NEAR(params.fallDirection.x, 0, 1e-6f);
    EXPECT_NEAR(params.fallDirection.y, 1, 1e-6f);
    EXPECT_NEAR(params.swayDirection.x, 1, 1e-6f);
    EXPECT_NEAR(params.swayDirection.y, 0, 1e-6f);

    Drift d;
    d.params.SetFallAngle(270);
    d.params.fallSpeed.Set(50, nullptr);
    d.leaf.speedFactor = 0.1f;
    d.PlaceAt(300, 200);
    d.At(0.1);
    EXPECT_NEAR(d.Place().x, 300, 1e-3f);
    // The copy moves from 200 to 225 in the 0.1 s step.
    EXPECT_NEAR(d.Place().y, 225, 1e-3f) << "250 pixels a second";

    // Swaying sideways: f = sway x 0.02 x wobble along the sway direction.
    d.params.sway.Set(50, nullptr);
    d.leaf.wobble = 0.5f;
    d.At(0.2);
    EXPECT_NEAR(d.Place().x, 300 + 0.5f * 25, 1e-3f);
    EXPECT_NEAR(d.Place().y, 250, 1e-3f);

    // The same time again moves nothing; a jump moves one 0.2 s step.
    d.At(0.2);
    EXPECT_NEAR(d.Place().y, 250, 1e-3f);
    d.At(5);
    EXPECT_NEAR(d.Place().y, 300, 1e-3f);
}

struct WrapCase {
    const char* name;
    std::uint32_t angle;
    Vector3 from;
    float x;  // NaN: random in the scene's width
    float y;  // NaN: random in its height
};

// With a leaf size of 20, a copy more than 10 past an edge re-enters 10 outside the opposite edge,
// and its other coordinate is picked anywhere in the scene. At 1089 the copy is not out yet, so it
// keeps its x and simply moves 25 further.
TEST_F(MeshMotion, CopiesThatLeaveReenterAtTheOppositeEdge) {
    const float nan = std::nanf("");
    const WrapCase cases[] = {
        {"down", 270, {400, 1080 + 11, 0}, nan, -10},
        {"up", 90, {400, -11, 0}, nan, 1080 + 10},
        {"right", 0, {1920 + 11, 300, 0}, -10, nan},
        {"left", 180, {-11, 300, 0}, 1920 + 10, nan},
        {"not yet out", 270, {400, 1080 + 9, 0}, 400, 1080 + 9 + 25},
    };
    for (const WrapCase& c : cases) {
        SCOPED_TRACE(c.name);
        Drift d;
        d.params.leafSize.Set(20, nullptr);
        d.params.SetFallAngle(c.angle);
        d.leaf.speedFactor = 0.1f;
        d.PlaceAt(c.from.x, c.from.y);
        d.At(0.1);
        const Vector3 p = d.Place();
        if (std::isnan(c.x)) {
            EXPECT_TRUE(p.x >= 0 && p.x <= 1920) << p.x;
        } else {
            EXPECT_NEAR(p.x, c.x, 1e-3f);
        }
        if (std::isnan(c.y)) {
            EXPECT_TRUE(p.y >= 0 && p.y <= 1080) << p.y;
        } else {
            EXPECT_NEAR(p.y, c.y, 1e-3f);
        }
    }
}

TEST_F(MeshMotion, SwayChangesOnlyAtItsRate) {
    Drift d;
    d.params.fallSpeed.Set(50, nullptr);
    d.params.swayRate.Set(0, nullptr);
    // Times 0.1, 0.2, 0.4 ... up to 819.2, so a wide spread of waits passes without any decision.
    for (SceneTime t = 0.1; t < 1000; t *= 2) {
        d.At(t);
    }
    EXPECT_EQ(d.leaf.lastChange, 0) << "a rate of 0 never decides";

    // 100 / 3 is 33.3, not 33: at 6.7 s the wait is 33.5 and decides, at
    // 6.66 s it is 33.3 and does not.
    d.params.swayRate.Set(3, nullptr);
    // Reset so the wait for the rate of 3 counts from 0.
    d.leaf.lastChange = 0;
    d.At(6.66);
    EXPECT_EQ(d.leaf.lastChange, 0);
    d.At(6.7);
    EXPECT_EQ(d.leaf.lastChange, 6.7);
    d.At(6.7);  // the same time again: the decision runs, nothing is due
    EXPECT_EQ(d.leaf.lastChange, 6.7);
}

TEST_F(MeshMotion, LeavesTumbleAndSwingAtTheirRatesAndStayWithinATurn) {
    Drift d;
    d.params.spin.Set(100, nullptr);
    d.params.sway.Set(50, nullptr);
    d.params.leafSize.Set(30, nullptr);
    // Each pair is {speed, angle}. The angle grows by speed x dt x spin x 0.4, and the swing uses
    // sway in place of spin.
    d.leaf.tumbleX = {8, 0};
    d.leaf.tumbleY = {-8, 350};
    d.leaf.tumbleZ = {0, 0};
    d.leaf.swingY = {5, 0};
    d.leaf.swingX = {0, 0};
    d.At(0.1);
    EXPECT_NEAR(d.leaf.tumbleX.angle, 32, 1e-3f) << "8 x 0.1 x 100 x 0.4";
    // 350 - 32 = 318: a negative speed turns backwards.
    EXPECT_NEAR(d.leaf.tumbleY.angle, 318, 1e-3f);
    EXPECT_NEAR(d.leaf.swingY.angle, 10, 1e-3f) << "5 x 0.1 x 50 x 0.4";
    d.leaf.tumbleX = {8, 350};
    d.At(0.2);
    EXPECT_NEAR(d.leaf.tumbleX.angle, 22, 1e-3f) << "382 wraps to 22";

    // The copy's transform: scaled so its sphere (radius 5) is 30 across,
    // tumbled, swung about the pivot 50 units off, placed.
    const float s = 3;
    // (d + d) x pi / 360 equals d x pi / 180, the same conversion as Radians.
    auto r = [](float degrees) { return (degrees + degrees) * kPi / 360; };
    // The order is: scale by 30 / (2 x 5), tumble about x, z and y, move 50 out along z, swing
    // about y and x, then place.
    const Matrix m = scaling(s, s, s) * rotationX(r(d.leaf.tumbleX.angle)) *
                     rotationZ(r(d.leaf.tumbleZ.angle)) * rotationY(r(d.leaf.tumbleY.angle)) *
                     translation(0, 0, 50) * rotationY(r(d.leaf.swingY.angle)) *
                     rotationX(r(d.leaf.swingX.angle)) * d.leaf.place;
    EXPECT_TRUE(MatrixNear(d.node.combined(), d.node.local * m));
}

TEST_F(MeshMotion, AMeshWithoutExtentKeepsTheTransformFinite) {
    Drift d;
    // A radius of 0 with a size of 40. isfinite rejects both infinity and NaN in any element.
    d.node.radius = 0;
    d.params.leafSize.Set(40, nullptr);
    d.At(0.1);
    for (const auto& row : d.node.combined().m) {
        for (float v : row) {
            EXPECT_TRUE(std::isfinite(v));
        }
    }
}

// ---- Bad input ----------------------------------------------------------------

struct BadCase {
    const char* name;
    std::function<std::unique_ptr<DS_IOF_Item>()> make;
    // Compared only as "at least one indexed draw happened or not".
    bool draws;  // whether anything is drawn
};

// Wraps raw text as a mesh entry named bad.x, with size equal to the byte count.
ResourceEntry MeshBytes(const std::string& x) {
    ResourceEntry entry;
    entry.name = u"bad.x";
    entry.data.assign(x.begin(), x.end());
    entry.size = static_cast<std::uint32_t>(entry.data.size());
    return entry;
}

// Each plays some frames on the null device without a crash or a hang, and
// draws nothing where there is nothing to draw.
TEST_F(MeshMotion, BadInputPlays) {
    // Every corner of this mesh is the same point: no extent.
    const std::string point =
        "xof 0303txt 0032\nMesh P {\n3;\n1.0;1.0;1.0;,\n1.0;1.0;1.0;,\n1.0;1.0;1.0;;\n"
        "1;\n3;0,1,2;;\n}\n";
    const BadCase cases[] = {
        {"butterflies whose mesh links resolve to nothing",
         [] {
             auto b = std::make_unique<DS_ButterflyConstructor>();
             b->count.Set(3, nullptr);
             // One link names a file that is not there and the other names a different module, so
             // neither resolves to a mesh.
             b->bodyMesh.Set(FileLinkKey{u"missing.x", 7}, nullptr);
             b->mesh.Set(FileLinkKey{u"other.dll", 69}, nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(b));
         },
         false},
        {"a clock of size 0 and a huge one",
         [] {
             auto c = std::make_unique<DS_ClockConstructor>();
             c->count.Set(2, nullptr);
             // The largest 32-bit size, so the clock's computed square runs far outside the scene.
             c->size.Set(0xFFFFFFFFu, nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(c));
         },
         true},
        {"leaves of an empty mesh entry",
         [] {
             // No mesh is set, so the leaves have an empty entry.
             auto a = std::make_unique<DS_3D_in_2D_array_Constructor>();
             a->count.Set(5, nullptr);
             a->drift.leafSize.Set(30, nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(a));
         },
         false},
        {"leaves of a mesh without extent, swaying at rate 0",
         [point] {
             auto a = std::make_unique<DS_3D_in_2D_array_Constructor>();
             a->count.Set(5, nullptr);
             a->mesh = MeshBytes(point);
             a->drift.leafSize.Set(30, nullptr);
             // The largest 32-bit sway and spin drive the angle sums as far as they can go.
             a->drift.sway.Set(0xFFFFFFFFu, nullptr);
             a->drift.spin.Set(0xFFFFFFFFu, nullptr);
             return std::unique_ptr<DS_IOF_Item>(std::move(a));
         },
         true},
    };
    for (const BadCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own 320 x 200 null device and a document with one slide, a 2D light
        // layer and the object.
        gfx::NullDevice device(320, 200);
        SceneDocument document;
        auto slide = std::make_shared<DS_SlideContainer>();
        slide->showTime.Set(100, nullptr);
        slide->layer = std::make_shared<DS_2D_Light>();
        slide->objects.push_back(c.make());
        document.root.slides.push_back(std::move(slide));
        ScenePlayback playback(device, std::move(document));
        int draws = 0;
        // t goes 0, 0.05, 0.15, 0.35 ... (t = 0.05 x (2^n - 1)), which is 14 frames, the last at
        // 409.55.
        for (double t = 0; t < 600; t = t * 2 + 0.05) {
            playback.FrameMove(t);
            ASSERT_TRUE(playback.FrameRender());
            // Only calls beginning with drawIndexedPrimitive count. clearCalls then empties the
            // list so no call is counted twice.
            for (const std::string& call : device.calls()) {
                draws += call.starts_with("drawIndexedPrimitive") ? 1 : 0;
            }
            device.clearCalls();
        }
        EXPECT_EQ(draws > 0, c.draws);
    }
}

}  // namespace
}  // namespace lumivane
