#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "params/scene_random.h"

namespace lumivane {
namespace {

// The C run time's recurrence, written out independently of the generator.
class Recurrence {
  public:
    explicit Recurrence(std::uint32_t seed) : state_(seed) {}
    int Next() {
        state_ = state_ * 214013u + 2531011u;
        return static_cast<int>((state_ >> 16) & 0x7FFFu);
    }

  private:
    std::uint32_t state_;
};

TEST(ParamsSceneRandom, ValuesAfterSeedingFollowTheRecurrence) {
    for (std::uint32_t seed : {1u, 12345u, 0u, 0xFFFFFFFFu}) {
        SCOPED_TRACE(seed);
        SceneSrand(seed);
        Recurrence expected(seed);
        for (int i = 0; i < 1000; ++i) {
            ASSERT_EQ(SceneRand(), expected.Next()) << "draw " << i;
        }
    }
}

TEST(ParamsSceneRandom, SeedOneStartsLikeTheCRunTime) {
    SceneSrand(1);
    EXPECT_EQ(SceneRand(), 41);
    EXPECT_EQ(SceneRand(), 18467);
    EXPECT_EQ(SceneRand(), 6334);
    // Seeding again restarts the sequence.
    SceneSrand(1);
    EXPECT_EQ(SceneRand(), 41);
}

TEST(ParamsSceneRandom, UnitAndRangeTakeOneDrawEachInOrder) {
    SceneSrand(1);  // draws 41, 18467, 6334, ...
    EXPECT_FLOAT_EQ(SceneRandUnit(), 41.0f / 32767.0f);
    EXPECT_FLOAT_EQ(SceneRandRange(10.0f, 20.0f), 10.0f + 18467.0f / 32767.0f * 10.0f);
    // A reversed interval runs from a towards b.
    EXPECT_FLOAT_EQ(SceneRandRange(5.0f, -5.0f), 5.0f + 6334.0f / 32767.0f * -10.0f);
    // The next plain draw is the fourth value of the sequence.
    Recurrence expected(1);
    for (int i = 0; i < 3; ++i) {
        expected.Next();
    }
    EXPECT_EQ(SceneRand(), expected.Next());
}

TEST(ParamsSceneRandom, RangeEndsAreReachedExactly) {
    // u is 0 for a draw of 0 and 1 for a draw of 32767; find both in the sequence.
    Recurrence probe(1);
    int zeroAt = -1;
    int maxAt = -1;
    for (int i = 0; (zeroAt < 0 || maxAt < 0) && i < 1000000; ++i) {
        const int v = probe.Next();
        if (v == 0 && zeroAt < 0) {
            zeroAt = i;
        }
        if (v == kSceneRandMax && maxAt < 0) {
            maxAt = i;
        }
    }
    ASSERT_GE(zeroAt, 0);
    ASSERT_GE(maxAt, 0);
    for (const auto& [at, expected] : {std::pair{zeroAt, 3.0f}, std::pair{maxAt, 7.0f}}) {
        SceneSrand(1);
        for (int i = 0; i < at; ++i) {
            SceneRand();
        }
        EXPECT_EQ(SceneRandRange(3.0f, 7.0f), expected);
    }
}

}  // namespace
}  // namespace lumivane
