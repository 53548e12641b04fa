// The sprite constructors' motion laws on a seeded generator: where new
// sprites are placed and how they move, checked against the formulas with
// a replay of the generator in the documented order of draws.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <numbers>
#include <string>
#include <vector>

#include "objects/shear.h"
#include "objects/sprite_constructors.h"
#include "objects/static_objects.h"
#include "platform/gfxutil/matrix.h"
#include "sprite_field.h"

namespace lumivane::testing {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;
// Area bounds in pixels: 0.1 and 0.9 of 1000 by 800 give 100 to 900 across and 80 to 720 down, the
// fractions PlainField sets.
constexpr float kLeft = 0.1f * kWidth, kRight = 0.9f * kWidth;
constexpr float kTop = 0.1f * kHeight, kBottom = 0.9f * kHeight;

::testing::AssertionResult Near(Vector3 actual, Vector3 expected, float tolerance = 1e-3f) {
    // Each axis is compared on its own absolute difference; a failure prints both vectors.
    if (std::fabs(actual.x - expected.x) <= tolerance &&
        std::fabs(actual.y - expected.y) <= tolerance &&
        std::fabs(actual.z - expected.z) <= tolerance) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << actual.x << ", " << actual.y << ", " << actual.z << ") is not (" << expected.x
           << ", " << expected.y << ", " << expected.z << ")";
}

// A new sprite as a constructor's InitSprite places it.
struct Placed {
    Vector3 position;
    Vector3 velocity;
    // Cases that draw no fade, such as the fish, expect this default of 1.
    float fade = 1;
};

// Fields that move in straight lines while nothing turns them: a sprite's
// place and velocity come from the draws in the documented order, and after
// n frames it has moved n steps of its velocity.
struct LinearCase {
    const char* name;
    std::function<std::unique_ptr<DS_BaseSpriteProp>()> make;
    // Reset has already consumed the size and fade-sign draws when this is called, so it models
    // only the draws that follow.
    std::function<Placed(Replay&)> place;  // one sprite's draws after the reset's
};

TEST_F(SpriteFieldFixture, StraightMoversArePlacedAndMovedByTheirFormulas) {
    const LinearCase cases[] = {
        {"sparkle: velocity in +-25, then a point of the area, then the fade",
         [] { return std::make_unique<DS_SparkleConstructor>(); },
         [](Replay& r) {
             Placed p;
             // Unit times 50 minus 25 spans -25 to 25; a draw of 0.5 gives 0.
             p.velocity.x = r.Unit() * 50 - 25;
             p.velocity.y = r.Unit() * 50 - 25;
             p.position.x = r.Range(kLeft, kRight);
             p.position.y = r.Range(kTop, kBottom);
             p.fade = r.Unit();
             return p;
         }},
        {"god ray: x, sideways velocity in +-10, the fade; y half the area's height",
         [] { return std::make_unique<DS_GodRayConstructor>(); },
         [](Replay& r) {
             Placed p;
             p.position.x = r.Range(kLeft, kRight);
             p.velocity.x = r.Unit() * 20 - 10;
             // Not a draw: (720 - 80) / 2 = 320.
             p.position.y = (kBottom - kTop) * 0.5f;
             p.fade = r.Unit();
             return p;
         }},
        {"fish: velocity within the maxima, then a point of the area",
         [] {
             auto fish = std::make_unique<DS_FishConstructor>();
             fish->maxSpeedX = 30;
             fish->maxSpeedY = 20;
             return fish;
         },
         [](Replay& r) {
             Placed p;
             p.velocity.x = r.Range(-30, 30);
             p.velocity.y = r.Range(-20, 20);
             p.position.x = r.Range(kLeft, kRight);
             p.position.y = r.Range(kTop, kBottom);
             return p;
         }},
        {"ghost: as a fish, then the fade",
         [] {
             auto ghost = std::make_unique<DS_GhostConstructor>();
             ghost->maxSpeedX = 30;
             ghost->maxSpeedY = 20;
             return ghost;
         },
         [](Replay& r) {
             Placed p;
             p.velocity.x = r.Range(-30, 30);
             p.velocity.y = r.Range(-20, 20);
             p.position.x = r.Range(kLeft, kRight);
             p.position.y = r.Range(kTop, kBottom);
             p.fade = r.Unit();
             return p;
         }},
        {"fog: a point of the area, then velocity, fade and spin",
         [] {
             auto fog = std::make_unique<DS_FogConstructor>();
             fog->maxSpeedX = 15;
             fog->maxSpeedY = 10;
             return fog;
         },
         [](Replay& r) {
             Placed p;
             p.position.x = r.Range(kLeft, kRight);
             p.position.y = r.Range(kTop, kBottom);
             p.velocity.x = r.Range(-15, 15);
             p.velocity.y = r.Range(-10, 10);
             p.fade = r.Unit();
             // The spin is drawn but not checked; consuming it keeps the replay in step for the
             // next sprite.
             r.Next();  // the spin
             return p;
         }},
    };
    constexpr int kSprites = 3;
    // Four frames of 0.05 s move each sprite by 0.2 times its velocity.
    constexpr int kFrames = 4;  // within a quarter second: no course changes yet
    for (const LinearCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Reseeding per case makes the object's generator start where Replay{kSeed} does.
        SceneSrand(kSeed);
        std::unique_ptr<DS_BaseSpriteProp> constructor = c.make();
        // A size of 0 keeps the default size range, so Reset's default bounds of 1 to 1 match it.
        PlainField(*constructor, kSprites, 0);
        auto object = Play(*constructor);
        ASSERT_TRUE(object);
        Replay replay{kSeed};
        std::vector<Placed> expected;
        for (int i = 0; i < kSprites; ++i) {
            replay.Reset();
            expected.push_back(c.place(replay));
        }
        // This assertion stops the case before indexing a short vector.
        ASSERT_EQ(object->sprites().size(), std::size_t{kSprites});
        for (int i = 0; i < kSprites; ++i) {
            const Sprite& s = object->sprites()[static_cast<std::size_t>(i)];
            EXPECT_TRUE(Near(s.position, expected[i].position)) << "sprite " << i << " placed";
            EXPECT_FLOAT_EQ(s.fade, expected[i].fade);
        }
        Step(*object, kFrames);
        for (int i = 0; i < kSprites; ++i) {
            const Sprite& s = object->sprites()[static_cast<std::size_t>(i)];
            const Placed& e = expected[static_cast<std::size_t>(i)];
            // Over 0.2 s a sprite with velocity x of 10 should have moved 2 pixels along x.
            EXPECT_TRUE(Near(s.position, e.position + e.velocity * (kFrames * kStep)))
                << "sprite " << i << " after " << kFrames << " frames";
        }
    }
}

TEST_F(SpriteFieldFixture, FogSpinsItsAxesOneTurnStepPerFrame) {
    DS_FogConstructor fog;
    PlainField(fog, 1, 40);
    auto object = Play(fog);
    Replay replay{kSeed};
    // After the reset the fog draws x, y, vx, vy and the fade; the sixth draw gives the spin.
    replay.Reset();
    for (int i = 0; i < 5; ++i) {
        replay.Next();
    }
    // The spin is a turn of -0.004 to 0.004 radians per frame.
    const float angle = replay.Unit() * 0.008f - 0.004f;
    // Larger steps of the clock turn it no faster.
    Step(*object, 10);
    // A 5-second jump counts as one more frame, so 11 frames give 11 turns in total.
    clock_ += 5;
    object->Update(clock_);
    const Sprite& s = object->sprites()[0];
    const float turned = 11 * angle;
    // The right axis is (cos, sin) and the up axis (-sin, cos) of the total turn.
    EXPECT_TRUE(Near(s.rightAxis, {std::cos(turned), std::sin(turned), 0}, 1e-5f));
    EXPECT_TRUE(Near(s.upAxis, {-std::sin(turned), std::cos(turned), 0}, 1e-5f));
}

// Fish turn once wholly outside a side and face their way; they bounce off
// the top and bottom with their near edge.
struct FishCase {
    const char* name;
    Vector3 position;
    Vector3 velocity;
    float halfWidth;
    Vector3 velocityAfter;
    float halfWidthAfter;
};

TEST_F(SpriteFieldFixture, FishTurnOutsideTheSidesAndFaceTheirWay) {
    // The area spans 100 to 900 across and 80 to 720 down. At x 50 with a half width of 10 the
    // fish lies wholly left of 100, while at 105 it only overlaps the edge. At y 85 its near edge,
    // 75, is above 80, and at 715 its near edge, 725, is below 720. A negative half width mirrors
    // the sprite.
    const FishCase cases[] = {
        {"left of the area going left turns right and unmirrors",
         {50, 400, 0},
         {-20, 0, 0},
         -10,
         {20, 0, 0},
         10},
        {"right of the area going right turns left and mirrors",
         {950, 400, 0},
         {20, 0, 0},
         10,
         {-20, 0, 0},
         -10},
        {"half out on the left keeps going", {105, 400, 0}, {-20, 0, 0}, -10, {-20, 0, 0}, -10},
        {"near edge above the top bounces down", {500, 85, 0}, {0, -5, 0}, 10, {0, 5, 0}, 10},
        {"near edge below the bottom bounces up", {500, 715, 0}, {0, 5, 0}, 10, {0, -5, 0}, 10},
    };
    for (const FishCase& c : cases) {
        SCOPED_TRACE(c.name);
        DS_FishConstructor fish;
        PlainField(fish, 1, 20);
        auto object = Play(fish);
        // The test overwrites the placed sprite's state through a reference into the object's own
        // sprite vector.
        Sprite& s = object->sprites()[0];
        s.position = c.position;
        s.velocity = c.velocity;
        s.halfWidth = c.halfWidth;
        s.halfHeight = 10;
        Step(*object, 1);
        EXPECT_TRUE(Near(s.velocity, c.velocityAfter));
        EXPECT_EQ(s.halfWidth, c.halfWidthAfter);
    }
}

TEST_F(SpriteFieldFixture, FishChangeCourseOnTheSlideClockKeepingTheirWay) {
    DS_FishConstructor fish;
    PlainField(fish, 1, 0);
    // The slide clock still advances, so the course check runs while the sprite itself stays put.
    fish.speed.Set(0, nullptr);  // the sprite's own clock stands still
    auto object = Play(fish);
    Sprite& s = object->sprites()[0];
    s.velocity = {-12, 3, 0};
    s.position = {500, 400, 0};
    Replay replay{kSeed};
    replay.Reset();
    // These skip the fish's placement draws: vx, vy, x and y.
    for (int i = 0; i < 4; ++i) {
        replay.Next();
    }
    // Course checks each time a second of the slide's clock has passed.
    clock_ = 1.5;
    object->Update(clock_);
    // An odd draw changes course. The new x keeps the old sign, here left, and only its size comes
    // from the draw.
    if (replay.Odd()) {
        const float vx = replay.Range(-80, 80);
        const float vy = replay.Range(-50, 50);
        EXPECT_FLOAT_EQ(s.velocity.x, -std::fabs(vx)) << "keeps going left";
        EXPECT_FLOAT_EQ(s.velocity.y, vy);
    } else {
        EXPECT_FLOAT_EQ(s.velocity.x, -12);
    }
    // markTime records the slide time of the course check.
    EXPECT_EQ(s.markTime, 1.5);
    EXPECT_TRUE(Near(s.position, {500, 400, 0})) << "speed 0 moves nothing";
}

TEST_F(SpriteFieldFixture, BirdsKeepAtLeastSevenTenthsOfTheirMaximumSpeeds) {
    DS_BirdConstructor bird;
    PlainField(bird, 1, 0);
    bird.maxSpeedX = 100;
    bird.maxSpeedY = 40;
    auto object = Play(bird);
    Sprite& s = object->sprites()[0];
    s.position = {500, 400, 0};
    s.velocity = {-10, 7, 0};
    Replay replay{kSeed};
    replay.Reset();
    for (int i = 0; i < 4; ++i) {
        replay.Next();
    }
    Step(*object, 1);
    // The expected y is 0.7 times 40 plus 7 times 0.3 over 0.7, that is 28 + 3 = 31.
    EXPECT_FLOAT_EQ(s.velocity.y, 0.7f * 40 + 7 * 0.3f / 0.7f);
    // The lower bound of 70 is seven tenths of the maximum of 100, and the sign follows the old
    // leftward velocity.
    EXPECT_FLOAT_EQ(s.velocity.x, -replay.Range(70, 100)) << "a draw in [70, 100], going left";
}

TEST_F(SpriteFieldFixture, SparklesBreatheWithTheirFade) {
    DS_SparkleConstructor sparkle;
    PlainField(sparkle, 1, 40);
    // Equal bounds make the size draw yield 1.5 whatever its value.
    sparkle.sizeMin = sparkle.sizeMax = 1.5f;
    auto object = Play(sparkle);
    Step(*object, 1);
    const Sprite& s = object->sprites()[0];
    // b = 1.5 * 40 / 2 = 30; half extents b / 2 (1 + fade).
    EXPECT_FLOAT_EQ(s.halfWidth, 15 * (1 + s.fade));
    EXPECT_FLOAT_EQ(s.halfHeight, s.halfWidth);
}

// God rays lean by the cotangent of 180 - angle (360 - angle past 179);
// angles whose beam would lie flat are kept to the steepest shear.
struct RayCase {
    std::uint32_t angle;
    float shear;
};

TEST_F(SpriteFieldFixture, GodRaysLeanByTheirAngle) {
    // At 90 and 270 degrees the beam is upright with no shear. 80 degrees gives cot 100°, about
    // -0.176, and 100 gives cot 80°, about 0.176. Flat angles such as 0, 180 and 360 expect
    // kMaxShear in magnitude.
    const RayCase cases[] = {
        {90, 0},
        {270, 0},
        {80, std::cos(100 * kPi / 180) / std::sin(100 * kPi / 180)},
        {100, std::cos(80 * kPi / 180) / std::sin(80 * kPi / 180)},
        {0, kMaxShear},
        {180, kMaxShear},
        {360, kMaxShear},
    };
    for (const RayCase& c : cases) {
        SCOPED_TRACE("rayAngle " + std::to_string(c.angle));
        DS_GodRayConstructor ray;
        PlainField(ray, 1, 30);
        ray.rayAngle.Set(c.angle, nullptr);
        auto object = Play(ray);
        const Sprite& s = object->sprites()[0];
        // Every case checks the magnitude, but only unclamped non-zero shears also have their sign
        // checked.
        EXPECT_NEAR(std::fabs(s.upAxis.x), std::fabs(c.shear), 1e-4f);
        if (c.shear != 0 && std::fabs(c.shear) < kMaxShear) {
            EXPECT_NEAR(s.upAxis.x, c.shear, 1e-4f);
        }
        // The half width is half the size of 30.
        EXPECT_EQ(s.halfWidth, 15);
        EXPECT_EQ(s.halfHeight, kHeight / 2) << "a beam as tall as the scene";
    }
}

TEST_F(SpriteFieldFixture, GodRaysChangeDriftEveryQuarterOfTheirClock) {
    DS_GodRayConstructor ray;
    PlainField(ray, 1, 30);
    auto object = Play(ray);
    Replay replay{kSeed};
    replay.Reset();
    // The god ray draws x, then vx, then the fade; only vx is kept.
    replay.Next();
    const float vx = replay.Unit() * 20 - 10;
    replay.Next();
    Step(*object, 4);  // the clock reaches 0.2
    EXPECT_FLOAT_EQ(object->sprites()[0].velocity.x, vx);
    // The clock goes from 0.2 through 0.25, 0.3 and 0.35, so the check happens at the first frame
    // past 0.25.
    Step(*object, 3);  // one check, once the clock is past 0.25
    // An odd draw gives a new drift in -10 to 10, and an even one keeps the old drift.
    const float expected = replay.Odd() ? replay.Range(-10, 10) : vx;
    EXPECT_FLOAT_EQ(object->sprites()[0].velocity.x, expected);
    EXPECT_GT(object->sprites()[0].markTime, 0.25 - 0.01);
    EXPECT_LT(object->sprites()[0].markTime, 0.3 + 0.01);
}

TEST_F(SpriteFieldFixture, LightningFlashesFlickerDieAndMove) {
    DS_LightingConstructor flash;
    PlainField(flash, 1, 100);
    auto object = Play(flash);
    Sprite& s = object->sprites()[0];
    EXPECT_EQ(s.fade, 0) << "dark until it flashes";
    // Inset by the sprite and tilted by at most an eighth of a turn.
    EXPECT_GE(s.position.x, kLeft + 50);
    EXPECT_LE(s.position.x, kRight - 50);
    // The tilt read from the up axis is at most pi/8 radians, which is 22.5 degrees.
    EXPECT_LE(std::fabs(std::atan2(s.upAxis.x, s.upAxis.y)), kPi / 8 + 1e-5f);
    // The right axis's x equals the cosine of the tilt in magnitude, so the axes stay
    // perpendicular.
    EXPECT_NEAR(std::fabs(s.rightAxis.x), std::cos(std::atan2(s.upAxis.x, s.upAxis.y)), 1e-5f);

    // A lit flash fades by 6 per unit of its clock between flickers.
    s.fade = 1;
    s.markTime = 0;
    Step(*object, 2);
    // Two frames are 0.1 s, and 0.1 times 6 leaves 1 - 0.6 = 0.4.
    EXPECT_NEAR(s.fade, 1 - 2 * kStep * 6, 1e-5f);
    // It dies out, then a second later an odd draw lights it elsewhere.
    const auto& copy = static_cast<const DS_LightingConstructor&>(*object->constructor());
    s.fade = 0.01f;
    // The flash is almost out and its mark is now, so one frame's fall of 0.3 drives it to 0.
    s.markTime = copy.sceneTime;
    Step(*object, 1);
    EXPECT_EQ(s.fade, 0);
    const SceneTime died = s.markTime;
    // Three steps in total, 0.15 s, is the slide time recorded at death.
    EXPECT_NEAR(died, 3 * kStep, 1e-6);
    bool relit = false;
    // The loop waits up to 200 frames, 10 s, for the odd draw; any relight must come more than 1 s
    // after death.
    for (int frame = 0; frame < 200 && !relit; ++frame) {
        Step(*object, 1);
        relit = s.fade == 1;
        if (relit) {
            EXPECT_GT(s.markTime - died, 1);
        }
    }
    EXPECT_TRUE(relit);
}

TEST_F(SpriteFieldFixture, GrassStandsOnTheBottomEdgeAndSwaysAboutItsFoot) {
    DS_GrassConstructor grass;
    PlainField(grass, 2, 60);
    grass.swayAmplitude = 20;
    auto object = Play(grass);
    Replay replay{kSeed};
    // Each blade draws its size factor and fade sign, then its foot x in the area, a phase in 0 to
    // pi/2, and an odd or even draw that mirrors it. The foot and phase are kept in velocity.z and
    // velocity.y.
    for (Sprite& s : object->sprites()) {
        replay.Reset();
        const float foot = replay.Range(kLeft, kRight);
        const float phase = replay.Unit() * kPi / 2;
        const float side = replay.Odd() ? -1.0f : 1.0f;
        EXPECT_FLOAT_EQ(s.velocity.z, foot);
        EXPECT_FLOAT_EQ(s.velocity.y, phase);
        EXPECT_EQ(s.rightAxis.x, side);
        EXPECT_FLOAT_EQ(s.position.y, kBottom - s.halfHeight);
    }
    // The sway of the next frame uses the x positions recorded after this third frame.
    Step(*object, 3);
    std::vector<float> before;
    for (const Sprite& s : object->sprites()) {
        before.push_back(s.position.x);
    }
    Step(*object, 1);
    const auto& copy = static_cast<const DS_GrassConstructor&>(*object->constructor());
    for (std::size_t i = 0; i < before.size(); ++i) {
        const Sprite& s = object->sprites()[i];
        // The sway's phase runs along the scene with the blade's swayed x.
        const float a = std::sin(static_cast<float>(copy.sceneTime) + s.velocity.y +
                                 before[i] / kWidth * 2 * kPi);
        // The sine scales the 20-degree amplitude; for example a = 0.5 gives a 10-degree lean with
        // k about 0.176.
        const float k = std::tan(a * 20 * kPi / 180);
        EXPECT_NEAR(s.upAxis.x, k, 1e-5f);
        EXPECT_EQ(s.upAxis.y, 1);
        // Shifting the blade's centre back by k times its half height keeps its foot at the drawn
        // x.
        EXPECT_NEAR(s.position.x, s.velocity.z - k * s.halfHeight, 1e-3f) << "the foot stays";
    }
}

// A lean of 90 degrees would shear without end: it is held at 89.
TEST_F(SpriteFieldFixture, GrassLeaningNinetyDegreesStaysFinite) {
    // Plus or minus 90 degrees and a huge amplitude must all come out held to kMaxShear.
    for (float amplitude : {90.0f, -90.0f, 1e30f}) {
        DS_GrassConstructor grass;
        PlainField(grass, 4, 60);
        grass.swayAmplitude = amplitude;
        auto object = Play(grass);
        Step(*object, 30);
        for (const Sprite& s : object->sprites()) {
            EXPECT_LE(std::fabs(s.upAxis.x), kMaxShear);
            EXPECT_TRUE(std::isfinite(s.position.x));
        }
    }
}

struct StaticCase {
    std::uint32_t rotation;
    std::int32_t left, right, top, bottom;
};

// A static object sits at the centre of its bounds, turned, and the bounds
// are refitted around the turned sprite: a quarter turn swaps width and height.
TEST_F(SpriteFieldFixture, StaticObjectsSitAtTheCentreAndRefitTheirBounds) {
    // An 80 by 40 sprite centred at (500, 400) fits 460 to 540 by 380 to 420. A quarter turn swaps
    // this to 480 to 520 by 360 to 440, and a half turn gives back the unturned bounds.
    const StaticCase cases[] = {
        {0, 460, 540, 380, 420},
        {90, 480, 520, 360, 440},
        {180, 460, 540, 380, 420},
    };
    for (const StaticCase& c : cases) {
        SCOPED_TRACE("rotation " + std::to_string(c.rotation));
        DS_StatObjConstructor statue;
        PlainField(statue, 1, 80);
        // These two values set the centre, (500, 400), at which the sprite is expected.
        statue.bounds.extraA.Set(500, nullptr);
        statue.bounds.extraB.Set(400, nullptr);
        statue.rotation.Set(c.rotation, nullptr);
        auto object = Play(statue);
        Sprite& s = object->sprites()[0];
        EXPECT_TRUE(Near(s.position, {500, 400, 0}));
        // Without an image the sprite is square: placed again as 80 x 40.
        s.aspect = 0.5f;
        auto& copy = static_cast<DS_StatObjConstructor&>(*object->constructor());
        copy.InitSprite(s);
        EXPECT_EQ(s.halfWidth, 40);
        EXPECT_EQ(s.halfHeight, 20);
        EXPECT_EQ(copy.bounds.left.value, c.left);
        EXPECT_EQ(copy.bounds.right.value, c.right);
        EXPECT_EQ(copy.bounds.top.value, c.top);
        EXPECT_EQ(copy.bounds.bottom.value, c.bottom);
        AreaQuad quad;
        copy.GetAreaQuad(quad);
        EXPECT_EQ(quad[0].x, static_cast<float>(c.left));
        // The first corner of the quad is (left, bottom).
        EXPECT_EQ(quad[0].y, static_cast<float>(c.bottom));
        EXPECT_EQ(object->overlayStyle, 1);
        Step(*object, 3);
        EXPECT_TRUE(Near(s.position, {500, 400, 0})) << "never moves";
    }
}

// Both blades share the sine of the scene time, so they lean together by tan of sin(t) times 10
// degrees, about the centre (300, 200).
TEST_F(SpriteFieldFixture, FlowersSwayInPhaseAboutTheirCentre) {
    DS_FlowerConstructor flower;
    PlainField(flower, 2, 40);
    flower.swayAmplitude = 10;
    flower.bounds.extraA.Set(300, nullptr);
    flower.bounds.extraB.Set(200, nullptr);
    auto object = Play(flower);
    Step(*object, 10);
    const auto& copy = static_cast<const DS_FlowerConstructor&>(*object->constructor());
    const float k = std::tan(std::sin(static_cast<float>(copy.sceneTime)) * 10 * kPi / 180);
    for (const Sprite& s : object->sprites()) {
        EXPECT_NEAR(s.upAxis.x, k, 1e-5f);
        EXPECT_NEAR(s.position.x, 300 - s.rightAxis.x * s.halfHeight * k, 1e-3f);
        EXPECT_NEAR(s.position.y, 200 - k * (s.halfHeight * s.rightAxis.y), 1e-3f);
    }
}

TEST_F(SpriteFieldFixture, DischargeStripsJumpToAnotherFrame) {
    DS_DischargeConstructor discharge;
    // For 2 and 5 frames every result differs from its input and stays below the frame count.
    for (std::uint32_t frames : {2u, 5u}) {
        discharge.frameCount = frames;
        for (std::uint32_t i = 0; i < frames; ++i) {
            const std::uint32_t next = discharge.NextFrame(i);
            EXPECT_NE(next, i);
            EXPECT_LT(next, frames);
        }
    }
    discharge.frameCount = 2;
    EXPECT_EQ(discharge.NextFrame(0), 1u) << "two frames alternate";
    // With zero or one frame NextFrame returns 0 from 0.
    for (std::uint32_t frames : {0u, 1u}) {
        discharge.frameCount = frames;
        EXPECT_EQ(discharge.NextFrame(0), 0u) << "no other frame: it keeps its own";
    }
}

// Twinkling sprites respawn once their fade drops below alphaMin and start
// there, fading in.
TEST_F(SpriteFieldFixture, TwinklersRespawnAtTheLowerBound) {
    // One frame moves the fade from 0.25 by -2 times 0.05 to 0.15, below alphaMin 0.2. The sprite
    // therefore respawns at 0.2, fading in at twinkleSpeed 2.
    DS_SparkleConstructor sparkle;
    PlainField(sparkle, 1, 10);
    sparkle.twinkleSpeed = 2;
    sparkle.alphaMin = 0.2f;
    auto object = Play(sparkle);
    Sprite& s = object->sprites()[0];
    s.fade = 0.25f;
    s.fadeVelocity = -2;
    const Vector3 before = s.position;
    Step(*object, 1);
    EXPECT_EQ(s.fade, 0.2f);
    EXPECT_EQ(s.fadeVelocity, 2);
    EXPECT_FALSE(Near(s.position, before + s.velocity * kStep)) << "placed anew";
}

}  // namespace
}  // namespace lumivane::testing
