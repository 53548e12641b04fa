// The effect sprites played on a null device: the explosion's cycle and the
// values its program gets, the static text's fade and format flags, the
// discharge's paths, and the lightning's bolt, strike cycle and quads,
// including documents that ask for too much or for nothing.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "objects/discharge_fx.h"
#include "objects/explosion.h"
#include "objects/fx_obj.h"
#include "objects/glowing_obj.h"
#include "objects/lightning.h"
#include "objects/particles_obj.h"
#include "objects/static_text.h"
#include "params/noise_value.h"
#include "params/scene_random.h"
#include "sprite_field.h"

namespace lumivane::testing {
namespace {

class EffectSprites : public NullSceneFixture {
  protected:
    // The item's runtime object, restarted as a slide does at its start.
    template <class Object>
    std::unique_ptr<Object> Make(DS_ABObj_Constructor& item) {
        std::unique_ptr<Object> object = Play<Object>(item);
        if (object) {
            object->constructor()->Restart();
        }
        return object;
    }
    // Plays to `seconds` of the slide clock in 0.05 s frames.
    void PlayTo(DS_ABObj& object, double seconds) {
        while (clock_ + kStep / 2 < seconds) {
            clock_ += kStep;
            object.Update(clock_);
        }
    }
};

bool Finite(const Sprite& s) {
    return std::isfinite(s.position.x) && std::isfinite(s.position.y) &&
           std::isfinite(s.halfWidth) && std::isfinite(s.halfHeight) &&
           std::isfinite(s.rightAxis.x) && std::isfinite(s.upAxis.y) && std::isfinite(s.fade);
}

// ---- Explosion -----------------------------------------------------------

struct ExplosionMoment {
    double ms;  // into the cycle
    float half;
    std::uint32_t alpha;  // of the sprite's colour
    float fading;         // "phase_3rd"
    float growth;         // "phase_1st"
};

// Start delay 500, growth 1000, hold 500, fading 1000, pause 500: the half
// size is (200 / 2) * (0.25 + 0.75 g) while growing, with fade min(5 g, 1).
TEST_F(EffectSprites, ExplosionGrowsFadesAndPausesOverItsCycle) {
    DS_ExplosionConstructor item;
    item.spriteSize.Set(200, nullptr);
    item.startDelay.Set(500, nullptr);
    item.growTime.Set(1000, nullptr);
    item.holdTime.Set(500, nullptr);
    item.fadeTime.Set(1000, nullptr);
    item.pauseTime.Set(500, nullptr);
    item.center.Set(Vector3{300, 200, 0}, nullptr);
    item.speed.Set(25, nullptr);  // half speed: the cycle runs in real time all the same
    auto object = Make<DS_FXObj>(item);
    ASSERT_TRUE(object);
    auto& explosion = static_cast<DS_ExplosionConstructor&>(object->owner());
    const ExplosionMoment moments[] = {
        {250, 0, 0, 0, 2.5f},         // start delay: hidden
        {600, 32.5f, 127, 0, 1.8f},   // g 0.1
        {700, 40, 255, 0, 1.6f},      // g 0.2: full opacity
        {1200, 77.5f, 255, 0, 0.6f},  // g 0.7
        {1750, 100, 255, 0, 0},       // hold
        {2500, 100, 255, 0.5f, 0},    // fading (in the program)
        {3250, 0, 255, 1.25f, 0},     // pause
    };
    for (const ExplosionMoment& m : moments) {
        SCOPED_TRACE(m.ms);
        PlayTo(*object, m.ms / 1000);
        ASSERT_NEAR(explosion.timer, m.ms, 0.5);
        const Sprite& s = object->sprites()[0];
        EXPECT_NEAR(s.halfWidth, m.half, 0.05f);
        EXPECT_EQ(s.halfHeight, s.halfWidth);
        EXPECT_EQ(s.position, (Vector3{300, 200, 0}));
        EXPECT_NEAR(static_cast<double>(s.colorARGB >> 24), m.alpha, 1);
        EXPECT_NEAR(explosion.Phases().fading, m.fading, 1e-3);
        EXPECT_NEAR(explosion.Phases().growth, m.growth, 1e-3);
    }
    PlayTo(*object, 3.55);  // past the 3500 ms cycle: a new one starts
    EXPECT_LT(explosion.timer, 60);
}

TEST_F(EffectSprites, ExplosionNoiseOffsetsRepeatForASeed) {
    const auto offsets = [this](std::uint32_t seed, std::int32_t randomEachCycle) {
        DS_ExplosionConstructor item;
        item.seed.Set(seed, nullptr);
        item.randomEachCycle.Set(randomEachCycle, nullptr);
        item.growTime.Set(100000, nullptr);
        auto object = Make<DS_FXObj>(item);
        auto& explosion = static_cast<DS_ExplosionConstructor&>(object->owner());
        std::vector<float> seen;
        for (int second = 1; second <= 4; ++second) {
            PlayTo(*object, second + 0.01);
            explosion.StepNoiseOffsets();
            seen.insert(seen.end(), explosion.noiseOffset.begin(), explosion.noiseOffset.end());
            seen.insert(seen.end(), explosion.nextNoiseOffset.begin(),
                        explosion.nextNoiseOffset.end());
            SceneRand();  // other users of the generator in between
        }
        return seen;
    };
    // Seeded: the k-th offset is the k-th pair after seeding, on every run.
    Replay replay{42};
    std::vector<float> pairs;
    for (int i = 0; i < 10; ++i) {
        pairs.push_back(replay.Unit());
        pairs.push_back(replay.Unit());
    }
    const std::vector<float> seeded = offsets(42, 0);
    EXPECT_EQ(seeded, offsets(42, 0));
    EXPECT_NE(seeded, offsets(43, 0));
    // A cycle starts at (0, 0) with the first pair next; each unit of time
    // moves on by one pair.
    EXPECT_EQ((std::vector<float>(seeded.begin(), seeded.begin() + 8)),
              (std::vector<float>{0, 0, pairs[0], pairs[1], pairs[0], pairs[1], pairs[2], pairs[3]}));
    EXPECT_EQ(seeded[15], pairs[7]);
    EXPECT_NE(offsets(42, 1), offsets(42, 1)) << "randomEachCycle draws from the running generator";
}

// Zero or huge durations: every value the object and its program get stays
// finite, and the sprite shows or hides as the cycle says.
TEST_F(EffectSprites, ExplosionDurationsOfZeroOrTheLargestStayFinite) {
    struct Case {
        const char* name;
        std::uint32_t delay, grow, hold, fade, pause;
        float half;  // at 0.3 s
    };
    const Case cases[] = {
        {"all zero: full size at once", 0, 0, 0, 0, 0, 125},
        {"no growth time after a delay", 100, 0, 1000, 0, 0, 125},
        {"no growth time within the delay", 1000, 0, 1000, 0, 0, 0},
        {"no fading time, in the pause", 0, 0, 100, 0, 1000, 0},
        {"largest", 4294967295u, 4294967295u, 4294967295u, 4294967295u, 4294967295u, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DS_ExplosionConstructor item;
        item.startDelay.Set(c.delay, nullptr);
        item.growTime.Set(c.grow, nullptr);
        item.holdTime.Set(c.hold, nullptr);
        item.fadeTime.Set(c.fade, nullptr);
        item.pauseTime.Set(c.pause, nullptr);
        auto object = Make<DS_FXObj>(item);
        auto& explosion = static_cast<DS_ExplosionConstructor&>(object->owner());
        PlayTo(*object, 0.3);
        const Sprite& s = object->sprites()[0];
        EXPECT_TRUE(Finite(s));
        EXPECT_NEAR(s.halfWidth, c.half, 0.01f);
        const ExplosionPhases phases = explosion.Phases();
        EXPECT_TRUE(std::isfinite(phases.fading) && std::isfinite(phases.growth));
    }
}

// ---- Static text -----------------------------------------------------------

TEST(StaticTextFormat, AlignmentsGiveTheTextFormatFlags) {
    struct Case {
        std::int32_t vertical, horizontal;
        std::uint32_t flags;
    };
    const Case cases[] = {{0, 0, 0}, {0, 1, 1}, {0, 2, 2}, {1, 0, 4},  {2, 0, 8},
                          {2, 1, 9}, {1, 2, 6}, {7, 9, 0}, {-1, -1, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(TextDrawFormat(c.vertical, c.horizontal), c.flags)
            << c.vertical << ", " << c.horizontal;
    }
}

// Delay 1000, in 500, hold 2000, out 500: the text's alpha at sample times,
// and the sprite's alpha weighed by it.
TEST_F(EffectSprites, StaticTextFadesInHoldsAndFadesOut) {
    DS_StaticTextConstructor item;
    item.delayMs.Set(1000, nullptr);
    item.fadeInMs.Set(500, nullptr);
    item.holdMs.Set(2000, nullptr);
    item.fadeOutMs.Set(500, nullptr);
    item.imageWidth.Set(64, nullptr);
    item.imageHeight.Set(16, nullptr);
    item.transparency.Set(50, nullptr);  // the sprite's own alpha: 127
    auto object = Make<DS_FXObj>(item);
    auto& text = static_cast<DS_StaticTextConstructor&>(object->owner());
    struct Moment {
        double ms;
        std::uint32_t alpha;  // the text's
    };
    const Moment moments[] = {{500, 0},    {1250, 128}, {1500, 255}, {3000, 255},
                              {3750, 128}, {3950, 26},  {4050, 0}};
    for (const Moment& m : moments) {
        SCOPED_TRACE(m.ms);
        PlayTo(*object, m.ms / 1000);
        EXPECT_EQ(TextAlphaByte(text.textAlpha), m.alpha);
        EXPECT_EQ(object->sprites()[0].colorARGB >> 24, (127 * m.alpha + 127) / 255);
        EXPECT_EQ(object->sprites()[0].halfWidth, 32);
    }
    EXPECT_LT(text.timer, 100) << "the cycle starts again after 4000 ms";
}

// ---- Discharge -------------------------------------------------------------

TEST_F(EffectSprites, DischargePathRunsFromStartToEnd) {
    DS_DischargeFXConstructor item;
    item.boltStart.Set(Vector3{100, 100, 0}, nullptr);
    item.boltEnd.Set(Vector3{500, 400, 0}, nullptr);
    for (std::uint32_t jitter : {0u, 50u, 200u}) {
        SCOPED_TRACE(jitter);
        item.jitterAmplitude.Set(jitter, nullptr);
        std::vector<DischargeSegment> path(6);
        item.GeneratePath(path);
        Vector3 at{100, 100, 0};
        for (const DischargeSegment& s : path) {
            const Vector3 next = at + s.direction * s.length;
            EXPECT_NEAR(length(s.position - (at + next) * 0.5f), 0, 1e-3);
            EXPECT_NEAR(length(s.direction), 1, 1e-5);
            EXPECT_NEAR(s.normal.x, 0.6f, 1e-6);  // (D.y, -D.x) normalised: (300, -400) / 500
            EXPECT_NEAR(s.normal.y, -0.8f, 1e-6);
            at = next;
        }
        EXPECT_NEAR(length(at - Vector3{500, 400, 0}), 0, 1e-3) << "the last segment ends on E";
        if (jitter == 0) {
            for (const DischargeSegment& s : path) {
                EXPECT_NEAR(s.length, 500.0f / 6, 1e-3) << "a straight line of equal segments";
            }
        }
    }
    // Start and end the same: zero vectors, not NaN.
    item.boltEnd.Set(Vector3{100, 100, 0}, nullptr);
    std::vector<DischargeSegment> path(3);
    item.GeneratePath(path);
    for (const DischargeSegment& s : path) {
        EXPECT_EQ(s.direction, Vector3{});
        EXPECT_EQ(s.normal, Vector3{});
        EXPECT_EQ(s.length, 0);
    }
}

TEST_F(EffectSprites, DischargeSwapsItsPathsOnItsPeriodAndShowsTheTextureEnds) {
    DS_DischargeFXConstructor item;
    item.boltStart.Set(Vector3{100, 400, 0}, nullptr);
    item.boltEnd.Set(Vector3{900, 400, 0}, nullptr);
    item.count.Set(4, nullptr);
    item.speed.Set(50, nullptr);
    auto object = Make<DS_GlowingObj>(item);
    ASSERT_TRUE(object);
    auto& discharge = static_cast<DS_DischargeFXConstructor&>(object->owner());
    ASSERT_EQ(discharge.newPath.size(), 4u);
    int regenerations = 0;
    for (int frame = 0; frame < 20; ++frame) {
        const DischargeSegment* before[2] = {discharge.oldPath.data(), discharge.newPath.data()};
        const std::vector<DischargeSegment> approached = discharge.newPath;
        PlayTo(*object, clock_ + kStep);
        if (discharge.regenerated != 0) {
            ++regenerations;
            // Swapped, not copied: the buffers trade places, nothing is made.
            EXPECT_EQ(discharge.oldPath.data(), before[1]);
            EXPECT_EQ(discharge.newPath.data(), before[0]);
            EXPECT_EQ(discharge.oldPath[2].position, approached[2].position);
        } else {
            EXPECT_EQ(discharge.oldPath.data(), before[0]);
        }
    }
    // Frames 0.05 apart, a new path more than 0.1 after the last: every
    // second or third frame.
    EXPECT_GE(regenerations, 6);
    EXPECT_LE(regenerations, 10);
    const float expected[4][2] = {{0, 0.805f}, {0.195f, 0.805f}, {0.195f, 0.805f}, {0.195f, 1}};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(object->sprites()[k].uRange[0], expected[k][0]) << k;
        EXPECT_EQ(object->sprites()[k].uRange[1], expected[k][1]) << k;
        EXPECT_EQ(object->sprites()[k].halfHeight, 25) << "half the sprite size";
    }
}

TEST_F(EffectSprites, DischargeTextureChoicePicksTheArcPictureWhateverWasStored) {
    for (const auto& [choice, picture] : {std::pair{1, kArcPicture}, std::pair{0, kArcPictureAlternate},
                                          std::pair{-3, kArcPicture}}) {
        DS_DischargeFXConstructor item;
        item.textureChoice.Set(choice, nullptr);
        item.texture.Set(FileLinkKey{u"elsewhere.png", 3}, nullptr);
        auto object = Make<DS_GlowingObj>(item);
        const auto& owner = static_cast<DS_DischargeFXConstructor&>(object->owner());
        EXPECT_EQ(owner.texture.key(), (FileLinkKey{kCommonResources, picture})) << choice;
        EXPECT_TRUE(owner.spriteTexture) << "the shared module has picture " << picture;
    }
}

// ---- Lightning -------------------------------------------------------------

DS_LightningGN Bolt() {
    DS_LightningGN bolt;
    bolt.stringStart.Set(Vector3{100, 50, 0}, nullptr);
    bolt.stringEnd.Set(Vector3{140, 650, 0}, nullptr);
    bolt.jaggedness.Set(60, nullptr);
    bolt.taper.Set(70, nullptr);
    bolt.branchLength.Set(40, nullptr);
    bolt.branchAngle.Set(30, nullptr);
    bolt.coreWidth.Set(4, nullptr);
    bolt.glowWidth.Set(30, nullptr);
    bolt.seed.Set(9, nullptr);
    return bolt;
}

std::size_t Chains(const std::vector<LightningNode>& chain) {
    std::size_t n = chain.empty() ? 0 : 1;
    for (const LightningNode& node : chain) {
        n += Chains(node.branch);
    }
    return n;
}

TEST(LightningBolt, MainChainHasTwoToTheSubdivisionsPlusOneNodesFromStart) {
    for (std::uint32_t g : {0u, 1u, 3u, 6u}) {
        SCOPED_TRACE(g);
        DS_LightningGN bolt = Bolt();
        bolt.subdivisions.Set(g, nullptr);
        bolt.GenerateBolt();
        const auto& tree = bolt.tree;
        ASSERT_EQ(tree.size(), std::size_t{2} << g);
        EXPECT_EQ(tree.front().position, (Vector3{100, 50, 0})) << "the start stays";
        EXPECT_EQ(tree.front().strike, 1);
        EXPECT_EQ(tree.back().strike, 0);
        EXPECT_NEAR(tree.back().width, 0.3f, 1e-6) << "taper result times h";
        EXPECT_LE(tree.front().width, 1);
        // The end is pulled back towards its predecessor by the corner cut;
        // without subdivisions to 0.67 of the way.
        const float toEnd = length(tree.back().position - Vector3{140, 650, 0});
        if (g == 0) {
            EXPECT_NEAR(toEnd, 0.33f * length(Vector3{40, 600, 0}), 1e-2);
        } else {
            EXPECT_LT(toEnd, 0.34f * 2 * 601.4f / static_cast<float>(1u << g));
        }
    }
}

TEST(LightningBolt, BranchScheduleAndSeed) {
    struct Case {
        const char* name;
        std::uint32_t b1, b2, b3;
        std::size_t minChains, maxChains;
    };
    const Case cases[] = {
        {"no first level: no branches at all", 0, 5, 5, 1, 1},
        {"three first-level branches (some may share a node)", 3, 0, 0, 2, 4},
        {"two levels", 2, 3, 0, 2, 6},
        {"three levels", 2, 2, 4, 2, 9},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DS_LightningGN bolt = Bolt();
        bolt.subdivisions.Set(4, nullptr);
        bolt.branches1.Set(c.b1, nullptr);
        bolt.branches2.Set(c.b2, nullptr);
        bolt.branches3.Set(c.b3, nullptr);
        bolt.GenerateBolt();
        const std::size_t chains = Chains(bolt.tree);
        EXPECT_GE(chains, c.minChains);
        EXPECT_LE(chains, c.maxChains);
        for (const LightningNode& node : bolt.tree) {
            if (!node.branch.empty()) {
                // A branch starts at its node with the node's strike parameter,
                // and has one midpoint pass fewer.
                EXPECT_EQ(node.branch.front().position, node.position);
                EXPECT_EQ(node.branch.front().strike, node.strike);
                EXPECT_EQ(node.branch.size(), 16u);
            }
        }
        // The same bolt from the same seed, every strike.
        std::vector<LightningNode> first = bolt.tree;
        SceneRand();
        bolt.GenerateBolt();
        ASSERT_EQ(bolt.tree.size(), first.size());
        for (std::size_t i = 0; i < first.size(); ++i) {
            EXPECT_EQ(bolt.tree[i].position, first[i].position);
        }
    }
    DS_LightningGN a = Bolt();
    DS_LightningGN b = Bolt();
    a.subdivisions.Set(4, nullptr);
    b.subdivisions.Set(4, nullptr);
    b.seed.Set(10, nullptr);
    a.GenerateBolt();
    b.GenerateBolt();
    EXPECT_NE(a.tree[5].position, b.tree[5].position) << "another seed, another bolt";
}

// Delay 100, strike 200, flicker 300, fade 400: dark, a front running from
// x = 1 to 0, the flicker, the fade, dark again.
TEST(LightningBolt, VisibilityFollowsTheStrikeCycle) {
    DS_LightningGN bolt = Bolt();
    bolt.strikeMs.Set(200, nullptr);
    bolt.flickerMs.Set(300, nullptr);
    bolt.fadeMs.Set(400, nullptr);
    bolt.delay = 100;
    struct Case {
        float timer, x, alpha;
    };
    const Case cases[] = {
        {50, 1, 0},                         // delay
        {150, 1, 1},                        // p 0.25: x 1 is lit
        {150, 0.5f, (0.5f - 0.666f + 0.25f) * 3},  // the soft front
        {200, 0, (0 - 0.666f + 0.5f) * 3},  // ahead of the front: below 0
        {700, 0.5f, 0.5625f},               // fading: (1 - 100 / 400)^2
        {650, 0, 0.765625f},                // (1 - 50 / 400)^2
        {1050, 1, 0},                       // pause
    };
    for (const Case& c : cases) {
        bolt.timer = c.timer;
        EXPECT_NEAR(bolt.Alpha(c.x), c.alpha, 1e-5) << c.timer << " ms, x " << c.x;
    }
    bolt.flickerAmount.Set(40, nullptr);
    bolt.timer = 450;
    bolt.lastTime = 0.321;
    EXPECT_FLOAT_EQ(bolt.Alpha(0.3f), 1 - (NoiseOctaves(321, 75, 0.5f, 4) + 1) * 0.4f * 0.5f)
        << "flickering: the same for every point";
    // No strike or fade time: no division by zero.
    bolt.strikeMs.Set(0, nullptr);
    bolt.fadeMs.Set(0, nullptr);
    for (float timer : {100.0f, 100.5f, 400.0f, 401.0f}) {
        bolt.timer = timer;
        EXPECT_TRUE(std::isfinite(bolt.Alpha(0.5f))) << timer;
    }
}

struct LightningPlay : EffectSprites {
    // Plays a bolt from stringStart to stringEnd and returns its object.
    std::unique_ptr<DS_ParticlesObj> Strike(DS_LightningGN& bolt, double seconds) {
        auto object = Make<DS_ParticlesObj>(bolt);
        if (object) {
            PlayTo(*object, seconds);
        }
        return object;
    }
    static std::vector<PCT> Vertices(GeneratorMesh& mesh, std::uint32_t quads) {
        const auto* data = static_cast<const PCT*>(mesh.mesh.vertices.lock());
        std::vector<PCT> out(data, data + 4 * quads);
        mesh.mesh.vertices.unlock();
        return out;
    }
};

// Segments and caps in their meshes: the core holds every segment plus two
// caps per chain, the glow the segments, the glow caps two per chain.
TEST_F(LightningPlay, QuadsCoverEverySegmentAndCap) {
    DS_LightningGN bolt = Bolt();
    bolt.subdivisions.Set(3, nullptr);
    bolt.branches1.Set(2, nullptr);
    bolt.strikeMs.Set(100, nullptr);
    bolt.flickerMs.Set(5000, nullptr);
    bolt.colorA.Set(0x00FFCC88, nullptr);
    auto object = Strike(bolt, 0.5);
    ASSERT_TRUE(object);
    const auto& tree = static_cast<DS_LightningGN&>(*object->constructor()).tree;
    std::uint32_t segments = 0;
    std::uint32_t chains = 0;
    std::function<void(const std::vector<LightningNode>&)> count = [&](const auto& chain) {
        if (chain.empty()) {
            return;
        }
        ++chains;
        segments += static_cast<std::uint32_t>(chain.size() - 1);
        for (const LightningNode& node : chain) {
            count(node.branch);
        }
    };
    count(tree);
    ASSERT_EQ(object->quadCounts, (std::vector<std::uint32_t>{segments + 2 * chains, segments,
                                                              2 * chains}));
    const std::vector<PCT> core = Vertices(object->meshes[0], object->quadCounts[0]);
    // The first segment starts at the bolt's start, 4 pixels thick (width
    // factor below 1 at the start), lit (flickering with no flicker depth).
    const Vector3 p{core[0].x, core[0].y, 0};
    const Vector3 q{core[1].x, core[1].y, 0};
    EXPECT_NEAR(length((p + q) * 0.5f - tree[0].position), 0, 1e-3);
    EXPECT_NEAR(length(p - q), 4 * tree[0].width, 1e-3);
    EXPECT_EQ(core[0].color, 0xFF88CCFFu) << "colour A with alpha 255";
    for (const PCT& v : core) {
        ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u));
    }
}

// What a stored bolt may ask for without bounds: capped, played without
// NaN, hang or runaway memory.
TEST_F(LightningPlay, OversizedOrDegenerateBoltsAreCappedAndStayFinite) {
    struct Case {
        const char* name;
        std::function<void(DS_LightningGN&)> set;
    };
    const Case cases[] = {
        {"subdivisions 2^32 - 1", [](auto& b) { b.subdivisions.Set(4294967295u, nullptr); }},
        {"branches of every level 2^32 - 1",
         [](auto& b) {
             b.subdivisions.Set(12, nullptr);
             b.branches1.Set(4294967295u, nullptr);
             b.branches2.Set(4294967295u, nullptr);
             b.branches3.Set(4294967295u, nullptr);
         }},
        {"no core width", [](auto& b) { b.coreWidth.Set(0, nullptr); }},
        {"start on the end", [](auto& b) { b.stringEnd.Set(b.stringStart.value, nullptr); }},
        {"largest times",
         [](auto& b) {
             b.pauseMinMs.Set(4294967295u, nullptr);
             b.pauseMaxMs.Set(0, nullptr);
             b.delayMaxMs.Set(4294967295u, nullptr);
             b.strikeMs.Set(4294967295u, nullptr);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DS_LightningGN bolt = Bolt();
        bolt.branches1.Set(3, nullptr);
        bolt.subdivisions.Set(4, nullptr);
        c.set(bolt);
        auto object = Strike(bolt, 0.3);
        ASSERT_TRUE(object);
        for (std::size_t k = 0; k < 3; ++k) {
            EXPECT_LE(object->quadCounts[k], kMaxBoltQuads);
            if (object->quadCounts[k] == 0) {
                continue;
            }
            for (const PCT& v : Vertices(object->meshes[k], object->quadCounts[k])) {
                ASSERT_TRUE(std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.u) &&
                            std::isfinite(v.v));
            }
        }
    }
}

}  // namespace
}  // namespace lumivane::testing
