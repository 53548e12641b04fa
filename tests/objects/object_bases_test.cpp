/*
 * Tests the shared levels of the scene objects: the clock, the area edges in fractions and pixels,
 * the sprite reset, size, twinkle, colour and frame routines, and the runtime object base with its
 * owned constructor. Each test drives Field, a minimal subclass that only makes the base levels
 * concrete, and compares results with hand-worked numbers. Area tests use SceneFixture because the
 * scene size is global, and pixel edges follow fractions times that size. Random routines are
 * checked by reseeding SceneSrand and replaying SceneRand, which also pins down how many draws a
 * routine takes and in what order.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "objects/ab_obj.h"
#include "objects/base_sprite_prop.h"
#include "params/function_controls.h"
#include "params/scene_random.h"
#include "params/screen_mapping.h"

namespace lumivane::testing {
namespace {

// The shared levels under a minimal concrete class that records InitSprite.
class Field : public DS_ParticleSystemCtrl {
  public:
    // Name and version of this class's own stored section; Read, Save and VisitFields all pass it,
    // so one section wraps the inherited fields.
    SectionTag tag{u"Field", 1};

    // One field list serves reading, saving and visiting, with Io deciding the direction; the body
    // is only the nested base sprite section, so this level stores nothing of its own.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }
    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }

    // Respawns at full fade, so that the twinkle step's own value shows.
    void InitSprite(Sprite& sprite) override {
        // Lets twinkle tests count how often StepTwinkle called back into the class.
        ++respawns;
        sprite.fade = 0.9f;
    }

    int respawns = 0;
};

// The scene size and generator are process-wide: each test sets its own and
// puts the size back.
class SceneFixture : public ::testing::Test {
  protected:
    // CurrentSceneSize returns a reference to the global size, so saving it here and assigning it
    // back in TearDown keeps one test's size from leaking into the next.
    void SetUp() override { saved_ = CurrentSceneSize(); }
    void TearDown() override { CurrentSceneSize() = saved_; }
    static void SetSceneSize(std::int32_t w, std::int32_t h) { CurrentSceneSize() = {w, h}; }

  private:
    SceneSize saved_;
};

// Writes the fractions directly, with no callback and no pixel sync; a test must call
// SyncAreaPixels to see their effect.
void SetFractions(DS_ViewObjCtrl& item, float left, float right, float top, float bottom) {
    item.areaLeft = left;
    item.areaRight = right;
    item.areaTop = top;
    item.areaBottom = bottom;
}

// Same edge order as Fractions, so vectors from both helpers compare position by position.
std::vector<std::int32_t> Pixels(const DS_ViewObjCtrl& item) {
    return {item.area.left.value, item.area.right.value, item.area.top.value,
            item.area.bottom.value};
}

std::vector<float> Fractions(const DS_ViewObjCtrl& item) {
    return {item.areaLeft, item.areaRight, item.areaTop, item.areaBottom};
}

// ---------------------------------------------------------------------------
// The clock

TEST(ObjectsViewClock, AdvanceTimeClampsAndScales) {
    struct Case {
        const char* name;
        std::uint32_t speed;
        std::vector<float> times;
        float sceneTime;
        float timeStep;  // of the last call
        float rawStep;   // of the last call
    };
    // The table fits this rule: the step is the absolute difference from lastTime; timeStep caps
    // it at 0.2 and then scales it by speed * 0.02, while rawStep caps it at 0.1 unscaled. Double
    // speed with 0.01 and then 3.0: 0.01 * 2 = 0.02, then 2.99 is capped to 0.2 * 2 = 0.4, so
    // sceneTime is 0.42. Backwards: 0.2 + 0.2 + |1.15 - 1.2| = 0.45.
    const Case cases[] = {
        {"real time", 50, {0.05f}, 0.05f, 0.05f, 0.05f},
        {"double speed", 100, {0.05f}, 0.1f, 0.1f, 0.05f},
        {"raw step capped at 0.1", 50, {0.15f}, 0.15f, 0.15f, 0.1f},
        {"a pause advances at most 0.2 * speed * 0.02", 50, {5.0f}, 0.2f, 0.2f, 0.1f},
        {"a pause at double speed", 100, {0.01f, 3.0f}, 0.42f, 0.4f, 0.1f},
        {"backwards: by the difference", 50, {1.0f, 1.2f, 1.15f}, 0.45f, 0.05f, 0.05f},
        {"speed 0 stops the clock", 0, {0.05f, 0.1f, 7.0f}, 0.0f, 0.0f, 0.1f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field item;
        item.speed.Set(c.speed, nullptr);
        for (float t : c.times) {
            item.AdvanceTime(t);
        }
        EXPECT_NEAR(item.sceneTime, c.sceneTime, 1e-6f);
        EXPECT_NEAR(item.timeStep, c.timeStep, 1e-6f);
        EXPECT_NEAR(item.rawStep, c.rawStep, 1e-6f);
        // lastTime ends at the last time passed, even when the step was capped or the speed was 0.
        EXPECT_EQ(item.lastTime, c.times.back());
    }
}

// ---------------------------------------------------------------------------
// The area

using ObjectsViewArea = SceneFixture;

TEST_F(ObjectsViewArea, SyncTruncatesFractionsTimesTheSceneSize) {
    SetSceneSize(1000, 500);
    Field item;
    // The constructor sizes the rectangle at the current scene size, so a new item covers the
    // whole 1000 x 500 scene.
    EXPECT_EQ(Pixels(item), (std::vector<std::int32_t>{0, 1000, 0, 500}))
        << "a new item covers the scene";
    // Fractions outside [0, 1] and reversed edges stay as they are.
    SetFractions(item, 0.9f, -0.25f, 0.1f, 1.5f);
    // 0.9 * 1000 = 900 and 1.5 * 500 = 750; there is no clamping or swapping, so the right edge
    // ends up left of the left edge.
    item.SyncAreaPixels();
    EXPECT_EQ(Pixels(item), (std::vector<std::int32_t>{900, -250, 50, 750}));
    EXPECT_EQ(Fractions(item), (std::vector<float>{0.9f, -0.25f, 0.1f, 1.5f}));
}

TEST_F(ObjectsViewArea, SyncFeedsTheTruncatedPixelsBackAndWritesOnlyChanges) {
    SetSceneSize(1000, 300);
    Field item;
    int leftChanges = 0;
    // Its callback increments leftChanges, so attaching it to area.left counts each write of that
    // edge.
    DS_FunLightCtrl2<int> counter([](int& n) { ++n; }, leftChanges);
    counter.param = &item.area.left;
    item.area.left.Attach(&counter);

    // 0.3337 * 1000 = 333.7 truncates to 333, and the edge's change callback then stores 333 /
    // 1000 back as the fraction.
    SetFractions(item, 0.3337f, 1, 0, 0.5f);
    item.SyncAreaPixels();
    EXPECT_EQ(item.area.left.value, 333);
    EXPECT_EQ(item.areaLeft, 333.0f / 1000.0f) << "the callback stored the truncated pixels";
    EXPECT_EQ(item.area.bottom.value, 150);
    EXPECT_EQ(item.areaBottom, 0.5f);
    EXPECT_EQ(leftChanges, 1);
    // The fed-back fraction 0.333 gives 333 again, so the edge is not rewritten and the counter
    // stays at 1.
    item.SyncAreaPixels();
    EXPECT_EQ(leftChanges, 1) << "an unchanged edge is not written";
}

TEST_F(ObjectsViewArea, AnEdgeChangeFeedsItsFraction) {
    struct Case {
        const char* name;
        std::int32_t w;
        std::int32_t h;
        std::vector<float> fractions;  // left, right, top, bottom after the changes
    };
    // Each edge write divides the new pixel by the scene width or height: 200 / 800 = 0.25, 450 /
    // 600 = 0.75. A zero dimension leaves that axis's fractions at their previous values instead
    // of dividing by 0.
    const Case cases[] = {
        {"800 x 600", 800, 600, {0.25f, 0.75f, 0.25f, 0.75f}},
        {"width 0 keeps left and right", 0, 600, {0.1f, 0.9f, 0.25f, 0.75f}},
        {"height 0 keeps top and bottom", 800, 0, {0.25f, 0.75f, 0.2f, 0.8f}},
        {"0 x 0 keeps all", 0, 0, {0.1f, 0.9f, 0.2f, 0.8f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SetSceneSize(c.w, c.h);
        Field item;
        SetFractions(item, 0.1f, 0.9f, 0.2f, 0.8f);
        item.area.left.Set(200, nullptr);
        item.area.right.Set(600, nullptr);
        item.area.top.Set(150, nullptr);
        item.area.bottom.Set(450, nullptr);
        EXPECT_EQ(Fractions(item), c.fractions);
    }
}

TEST_F(ObjectsViewArea, ACopyFollowsTheFractionsAtTheNewSceneSize) {
    SetSceneSize(1000, 500);
    Field original;
    original.name = u"Sparkles";
    original.speed.Set(80, nullptr);
    original.reservedFlag = 1;
    original.area.extraA.Set(7, nullptr);
    SetFractions(original, 0.3337f, 0.9f, 0.2f, 0.8f);
    // This sync sets areaLeft to 0.333 through the callback; resetting the fractions gives the
    // copy the unrounded 0.3337 to scale.
    original.SyncAreaPixels();
    SetFractions(original, 0.3337f, 0.9f, 0.2f, 0.8f);  // undo the feedback of the sync
    original.AdvanceTime(0.1f);

    SetSceneSize(1920, 1080);
    // Built after the size change, the copy takes its pixels from the fractions at 1920 x 1080:
    // 0.3337 * 1920 = 640.7 truncates to 640. Feedback would have turned the fraction into 640 /
    // 1920, so the equal fractions below show none happened.
    Field copy(original);
    EXPECT_EQ(Pixels(copy), (std::vector<std::int32_t>{640, 1728, 216, 864}));
    EXPECT_EQ(Fractions(copy), Fractions(original)) << "the copy's own sync feeds nothing back";
    EXPECT_EQ(Pixels(original), (std::vector<std::int32_t>{333, 900, 100, 400}))
        << "the original keeps its pixels until its own sync";
    EXPECT_EQ(copy.area.extraA.value, 0) << "the rectangle is built afresh";
    EXPECT_EQ(copy.name, u"Sparkles");
    EXPECT_EQ(copy.speed.value, 80u);
    EXPECT_EQ(copy.reservedFlag, 1);
    EXPECT_EQ(copy.flag, 1);
    // The clock fields start at zero in the copy, although the original advanced by 0.1.
    EXPECT_EQ(copy.sceneTime, 0.0f);
    EXPECT_EQ(copy.lastTime, 0.0f);
    EXPECT_EQ(copy.timeStep, 0.0f);

    // Each has its own callbacks: an edge change reaches its own fraction only.
    copy.area.left.Set(960, nullptr);
    // 960 / 1920 = 0.5 lands in the copy only, so the copy's callbacks do not point at the
    // original.
    EXPECT_EQ(copy.areaLeft, 0.5f);
    EXPECT_EQ(original.areaLeft, 0.3337f);
    original.area.top.Set(540, nullptr);
    EXPECT_EQ(original.areaTop, 0.5f);
    EXPECT_EQ(copy.areaTop, 0.2f);
    EXPECT_EQ(copy.area.left.controls().size(), 2u) << "undo and the area callback";
}

TEST_F(ObjectsViewArea, AssignmentActsLikeACopy) {
    SetSceneSize(1000, 500);
    Field source;
    SetFractions(source, 0.3337f, 0.9f, 0.2f, 0.8f);
    source.speed.Set(10, nullptr);
    Field target;
    target.AdvanceTime(0.1f);
    target = source;
    // The source never synced after SetFractions, yet the target has 333, 900, 100, 400, so
    // assignment recomputes pixels from the copied fractions.
    EXPECT_EQ(Pixels(target), (std::vector<std::int32_t>{333, 900, 100, 400}));
    EXPECT_EQ(Fractions(target), Fractions(source));
    EXPECT_EQ(target.speed.value, 10u);
    EXPECT_EQ(target.sceneTime, 0.0f);
    target.area.right.Set(500, nullptr);
    EXPECT_EQ(target.areaRight, 0.5f) << "the target keeps its own callbacks";
    EXPECT_EQ(source.areaRight, 0.9f);
    // Exactly two controls means assignment did not attach a second area callback.
    EXPECT_EQ(target.area.right.controls().size(), 2u);
}

TEST_F(ObjectsViewArea, QuadCornersAreTheAreaInPixels) {
    SetSceneSize(1000, 500);
    Field item;
    // 0.3337 gives 333.7 pixels; the quad uses fractions times the size, not the truncated integer
    // edges.
    SetFractions(item, 0.25f, 0.3337f, 0.1f, 0.9f);
    AreaQuad quad;
    item.GetAreaQuad(quad);
    const float right = 0.3337f * 1000.0f;  // not truncated
    // Corners in order left-bottom, left-top, right-bottom, right-top, all at z 1, with u from 0
    // on the left to 1 on the right and v 1 at the bottom, 0 at the top.
    const TexturedVertex expected[4] = {
        {250, 450, 1, 0, 1}, {250, 50, 1, 0, 0}, {right, 450, 1, 1, 1}, {right, 50, 1, 1, 0}};
    for (int i = 0; i < 4; ++i) {
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(quad[i].x, expected[i].x);
        EXPECT_FLOAT_EQ(quad[i].y, expected[i].y);
        EXPECT_EQ(quad[i].z, expected[i].z);
        EXPECT_EQ(quad[i].u, expected[i].u);
        EXPECT_EQ(quad[i].v, expected[i].v);
    }
    // The point lies inside the area, yet this level's HitTest reports false.
    EXPECT_FALSE(item.HitTest(300, 200));
}

TEST_F(ObjectsViewArea, EmissionPointDrawsXThenYInTheArea) {
    SetSceneSize(1000, 500);
    Field item;
    SetFractions(item, 0.1f, 0.9f, 0.2f, 0.8f);
    // The generator is replayed to predict two draws, then reseeded so EmissionPoint sees the same
    // sequence.
    for (std::uint32_t seed : {1u, 7u, 12345u}) {
        SCOPED_TRACE(seed);
        SceneSrand(seed);
        const float ux = static_cast<float>(SceneRand()) / 32767.0f;
        const float uy = static_cast<float>(SceneRand()) / 32767.0f;
        SceneSrand(seed);
        const Vector3 p = item.EmissionPoint();
        // x takes the first draw over 100 to 900 and y the second over 0.2 * 500 = 100 to 0.8 *
        // 500 = 400; a swapped draw order fails here.
        EXPECT_FLOAT_EQ(p.x, 100.0f + ux * 800.0f);
        EXPECT_FLOAT_EQ(p.y, 100.0f + uy * 300.0f);
        EXPECT_EQ(p.z, 0.0f);
    }
    // Reversed edges: the interval runs from left to right all the same.
    SetFractions(item, 0.9f, 0.1f, 0.2f, 0.8f);
    for (int i = 0; i < 500; ++i) {
        const Vector3 p = item.EmissionPoint();
        ASSERT_GE(p.x, 100.0f);
        ASSERT_LE(p.x, 900.0f);
        ASSERT_GE(p.y, 100.0f);
        ASSERT_LE(p.y, 400.0f);
    }
}

// ---------------------------------------------------------------------------
// Sprite routines

Sprite Dirty() {
    // Every field the reset routines write gets a non-default value, so any field they skip shows
    // up in the checks.
    Sprite s;
    s.origin = {1, 2, 3};
    s.velocity = {4, 5, 6};
    s.position = {7, 8, 9};
    s.vRange[0] = 0.5f;
    s.uRange[1] = 0.25f;
    s.rightAxis = {0, 0, 1};
    s.upAxis = {1, 0, 0};
    s.timePair[0] = 3;
    s.timePair[1] = 4;
    s.markTime = 9;
    s.intA = 5;
    s.intB = 6;
    s.held = 1;
    s.fade = 0.1f;
    return s;
}

TEST(ObjectsSpriteRecord, DefaultsInOrder) {
    const Sprite s;
    EXPECT_EQ(s.origin, (Vector3{0, 0, 0}));
    EXPECT_EQ(s.vRange[0], 0.0f);
    EXPECT_EQ(s.vRange[1], 1.0f);
    EXPECT_EQ(s.uRange[0], 0.0f);
    EXPECT_EQ(s.uRange[1], 1.0f);
    EXPECT_EQ(s.rightAxis, (Vector3{1, 0, 0}));
    EXPECT_EQ(s.upAxis, (Vector3{0, 1, 0}));
    EXPECT_EQ(s.markTime, 0.0f);
    EXPECT_EQ(s.intA, -1);
    EXPECT_EQ(s.intB, 0);
    EXPECT_EQ(s.held, 0);
    // Declaration order: the vertex colour and fade velocity come last.
    EXPECT_LT(offsetof(Sprite, position), offsetof(Sprite, sizeFactor));
    EXPECT_LT(offsetof(Sprite, uRange), offsetof(Sprite, halfWidth));
    EXPECT_LT(offsetof(Sprite, held), offsetof(Sprite, colorARGB));
    EXPECT_LT(offsetof(Sprite, colorARGB), offsetof(Sprite, fadeVelocity));
}

TEST(ObjectsSpriteRoutines, ResetGivesDefaultsAndOneSizeDraw) {
    struct Case {
        const char* name;
        std::uint8_t animated;
        std::uint32_t frameCount;
        float textureAspect;
        float aspect;
    };
    // Aspect is the texture aspect times the frame count for an animated strip (0.5 * 4 = 2), and
    // the texture aspect alone otherwise.
    const Case cases[] = {
        {"single image", 0, 4, 0.5f, 0.5f},
        {"animated strip of 4", 1, 4, 0.5f, 2.0f},
        {"animated, frame count 0 taken as 1", 1, 0, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field item;
        item.animated = c.animated;
        item.frameCount = c.frameCount;
        item.sizeMin = 0.5f;
        item.sizeMax = 1.5f;
        item.spriteSize.Set(40, nullptr);
        // The replay yields the one draw ResetSprite should use and the draw after it, which must
        // come next once the reset has run.
        SceneSrand(3);
        const float u = static_cast<float>(SceneRand()) / 32767.0f;
        const int next = SceneRand();
        SceneSrand(3);
        Sprite s = Dirty();
        item.ResetSprite(s, c.textureAspect);
        EXPECT_EQ(SceneRand(), next) << "exactly one draw";
        EXPECT_EQ(s.origin, (Vector3{0, 0, 0}));
        EXPECT_EQ(s.velocity, (Vector3{0, 0, 0}));
        EXPECT_EQ(s.position, (Vector3{100, 100, 0}));
        EXPECT_EQ(s.rightAxis, (Vector3{1, 0, 0}));
        EXPECT_EQ(s.upAxis, (Vector3{0, 1, 0}));
        EXPECT_EQ(s.vRange[0], 0.0f);
        EXPECT_EQ(s.vRange[1], 1.0f);
        EXPECT_EQ(s.uRange[0], 0.0f);
        EXPECT_EQ(s.uRange[1], 1.0f);
        EXPECT_FLOAT_EQ(s.aspect, c.aspect);
        // sizeFactor = sizeMin + u * (sizeMax - sizeMin), here 0.5 + u.
        EXPECT_FLOAT_EQ(s.sizeFactor, 0.5f + u * 1.0f);
        const float half = s.sizeFactor * 40.0f * 0.5f;
        EXPECT_FLOAT_EQ(std::max(s.halfWidth, s.halfHeight), half) << "the longer side";
    }
}

TEST(ObjectsSpriteRoutines, HalfExtentsMakeSpriteSizeTheLongerSide) {
    struct Case {
        float aspect;
        float halfWidth;
        float halfHeight;
    };
    // sizeFactor 2 and spriteSize 30: c = 30.
    const Case cases[] = {
        {0.5f, 30, 15}, {0.999f, 30, 29.97f}, {1, 30, 30}, {2, 15, 30}, {4, 7.5f, 30}};
    Field item;
    item.spriteSize.Set(30, nullptr);
    // The longer half side is c; below aspect 1 halfHeight = 30 * aspect (0.5 gives 15), above it
    // halfWidth = 30 / aspect (4 gives 7.5).
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aspect);
        Sprite s;
        s.sizeFactor = 2;
        s.aspect = c.aspect;
        item.ComputeHalfExtents(s);
        EXPECT_FLOAT_EQ(s.halfWidth, c.halfWidth);
        EXPECT_FLOAT_EQ(s.halfHeight, c.halfHeight);
    }
}

TEST(ObjectsSpriteRoutines, TwinkleResetClearsMarksAndDrawsTheSign) {
    Field item;
    item.twinkleSpeed = 0.75f;
    // Stored as 0x00BBGGRR, so with full alpha it comes out as ARGB 0xFF112233.
    item.color.Set(0x00332211, nullptr);
    bool seenPositive = false;
    bool seenNegative = false;
    for (std::uint32_t seed = 1; seed <= 8; ++seed) {
        SCOPED_TRACE(seed);
        SceneSrand(seed);
        // An odd first draw gives -twinkleSpeed, an even one +twinkleSpeed.
        const bool odd = (SceneRand() & 1) != 0;
        SceneSrand(seed);
        Sprite s = Dirty();
        item.ResetTwinkle(s);
        EXPECT_EQ(s.fadeVelocity, odd ? -0.75f : 0.75f);
        (odd ? seenNegative : seenPositive) = true;
        EXPECT_EQ(s.fade, 1.0f);
        EXPECT_EQ(s.timePair[0], 0.0);
        EXPECT_EQ(s.timePair[1], 0.0);
        EXPECT_EQ(s.markTime, 0.0f);
        EXPECT_EQ(s.intA, -1);
        EXPECT_EQ(s.intB, 0);
        EXPECT_EQ(s.held, 0);
        EXPECT_EQ(s.colorARGB, 0xFF112233u) << "the colour follows";
    }
    EXPECT_TRUE(seenPositive && seenNegative);
}

// The twinkle step at timeStep 0.1: fades after each step.
TEST(ObjectsSpriteRoutines, TwinkleStepBouncesBetweenTheBounds) {
    struct Case {
        const char* name;
        float alphaMin;
        float alphaMax;
        float fade;
        float velocity;
        bool respawn;
        std::vector<float> fades;
        float finalVelocity;
        int respawns;
    };
    // Fade moves by velocity * 0.1 each step. Above alphaMax it is set to alphaMax and the
    // velocity turns negative; below alphaMin it is set to alphaMin and turns positive, and with
    // respawn InitSprite runs first, its 0.9 not surviving. With min 0.8 and max 0.2: 1.05 becomes
    // 0.2, 0.15 respawns at 0.8, 0.85 becomes 0.2, then 0.8 again, giving two respawns.
    const Case cases[] = {
        {"speed 0 keeps fade 1", 0, 1, 1, 0, true, {1, 1, 1, 1}, 0, 0},
        {"turns at alphaMax", 0, 1, 0.95f, 1, true, {1, 0.9f, 0.8f}, -1, 0},
        {"below alphaMin without respawn", 0.3f, 1, 0.35f, -1, false, {0.3f, 0.4f}, 1, 0},
        {"respawn starts at alphaMin", 0.3f, 1, 0.35f, -1, true, {0.3f, 0.4f}, 1, 1},
        {"min > max alternates", 0.8f, 0.2f, 1, 0.5f, true, {0.2f, 0.8f, 0.2f, 0.8f}, 0.5f, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Field item;
        item.alphaMin = c.alphaMin;
        item.alphaMax = c.alphaMax;
        item.timeStep = 0.1f;
        Sprite s;
        s.fade = c.fade;
        s.fadeVelocity = c.velocity;
        for (float expected : c.fades) {
            item.StepTwinkle(s, c.respawn);
            EXPECT_NEAR(s.fade, expected, 1e-6f);
        }
        EXPECT_EQ(s.fadeVelocity, c.finalVelocity);
        EXPECT_EQ(item.respawns, c.respawns);
    }
}

TEST(ObjectsSpriteRoutines, TwinkleSpeedZeroNeverFades) {
    Field item;
    item.twinkleSpeed = 0;
    item.alphaMin = 0.2f;
    SceneSrand(5);
    Sprite s;
    item.ResetTwinkle(s);
    // The real clock gives non-zero steps, but a zero twinkle speed gives zero velocity, so fade
    // never nears alphaMin.
    for (float t = 0.02f; t < 3.0f; t += 0.02f) {
        item.AdvanceTime(t);
        item.StepTwinkle(s, true);
    }
    EXPECT_EQ(s.fade, 1.0f);
    EXPECT_EQ(item.respawns, 0);
}

TEST(ObjectsSpriteRoutines, ColourIsAlphaTimesFadeThenRedGreenBlue) {
    struct Case {
        std::uint32_t transparency;
        float fade;
        std::uint32_t color;  // 0x00BBGGRR
        std::uint32_t argb;
    };
    // Base alpha is 255 scaled by (100 - transparency) percent, 127 at 50; it is multiplied by
    // fade and truncated, keeping only the low 8 bits, while red and blue swap places.
    const Case cases[] = {
        {0, 1, 0x00332211, 0xFF112233},    {0, 0.5f, 0x00FFFFFF, 0x7FFFFFFF},  // 127.5 truncated
        {50, 1, 0x000000FF, 0x7FFF0000},    // base alpha 127: red in bits 16-23
        {100, 1, 0x00FFFFFF, 0x00FFFFFF},   // fully transparent
        {0, 0, 0x00FF0000, 0x000000FF},     // blue in the low byte
        {0, 1.2f, 0x00000000, 0x32000000},  // 306: low 8 bits kept
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.transparency << "% fade " << c.fade);
        Field item;
        item.transparency.Set(c.transparency, nullptr);
        item.color.Set(c.color, nullptr);
        Sprite s;
        s.fade = c.fade;
        item.ComputeColor(s);
        EXPECT_EQ(s.colorARGB, c.argb);
    }
}

TEST(ObjectsSpriteRoutines, NextFrameWrapsAtTheFrameCount) {
    struct Case {
        std::uint32_t frameCount;
        std::uint32_t index;
        std::uint32_t next;
    };
    // The next index is (index + 1) modulo frameCount, and 0 when frameCount is 0 or 1, whatever
    // the index.
    const Case cases[] = {{4, 0, 1}, {4, 2, 3}, {4, 3, 0}, {1, 0, 0}, {0, 0, 0}, {0, 5, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.frameCount << " frames, index " << c.index);
        Field item;
        item.frameCount = c.frameCount;
        EXPECT_EQ(item.NextFrame(c.index), c.next);
    }
}

// ---------------------------------------------------------------------------
// Runtime object base and constructor slots

class NotifiedField : public Field {
  public:
    // The test owns the flag and the destructor writes it, so the flag must outlive this object.
    explicit NotifiedField(bool* destroyedFlag) : destroyed(destroyedFlag) {}
    ~NotifiedField() override { *destroyed = true; }
    // Records the caller and returns 7, distinct from the base slot's 0, so the test sees this
    // override was reached.
    std::int32_t OnObjectNotify(DS_ABObj& object) override {
        notifiedBy = &object;
        return 7;
    }
    bool* destroyed;
    DS_ABObj* notifiedBy = nullptr;
};

// Empty drawing, update and resize hooks let the DS_ABObj base be built and tested alone; it takes
// ownership of the constructor passed in.
class PlainObject : public DS_ABObj {
  public:
    explicit PlainObject(std::unique_ptr<DS_ABObj_Constructor> c) : DS_ABObj(std::move(c)) {}
    void Draw(DS_ABRender&) override {}
    void DrawOverlay(DS_ABRender&, std::int32_t) override {}
    void Update(SceneTime) override {}
    void OnResize() override {}
};

TEST(ObjectsRuntimeBase, DefaultsAndTheOwnedConstructor) {
    bool destroyed = false;
    auto owned = std::make_unique<NotifiedField>(&destroyed);
    NotifiedField* constructor = owned.get();
    {
        // The object dies at the end of this block, before the destroyed flag is checked.
        PlainObject object(std::move(owned));
        EXPECT_EQ(object.constructor(), constructor);
        EXPECT_EQ(object.header, 0);
        object.SetActive(false);
        object.Trigger(1);
        EXPECT_FALSE(object.NeedsSourceCopy());
        EXPECT_FALSE(object.HitTest(10, 10));
        // The object passes itself to its constructor's OnObjectNotify and returns that result.
        EXPECT_EQ(object.NotifyConstructor(), 7);
        EXPECT_EQ(constructor->notifiedBy, &object);
        EXPECT_FALSE(destroyed);
    }
    EXPECT_TRUE(destroyed) << "the object deletes its constructor copy";
}

TEST(ObjectsRuntimeBase, ConstructorSlotsDoNothingHere) {
    Field item;
    EXPECT_TRUE(item.CreateObject() == nullptr);
    item.RenewId();
    item.Restart();
    item.HookA(1);
    item.HookB(1);
    item.HookC(1);
    EXPECT_EQ(item.Query(1), 0);
    // A plain Field as constructor gives the base slot's result of 0.
    PlainObject object(std::make_unique<Field>());
    EXPECT_EQ(object.NotifyConstructor(), 0);
    EXPECT_EQ(item.OnObjectNotify(object), 0);
    EXPECT_EQ(item.flag, 1);
}

}  // namespace
}  // namespace lumivane::testing
