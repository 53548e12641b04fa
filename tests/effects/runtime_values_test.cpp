// What the effects compute on the CPU each frame and when they are set up:
// the value noise, the drift's offset, the stream's bands, the direction
// that follows the angle, and the brush grid's vertices and indices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <numbers>
#include <vector>

#include "document/scene_services.h"
#include "effects/directional_fx.h"
#include "effects/fire_fx.h"
#include "params/noise_value.h"
#include "layers/background_layer.h"
#include "platform/gfx/null_device.h"

namespace lumivane {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// Lattice values worked out by hand from the integer formula.
constexpr float kR0 = -0.28179098f;
constexpr float kR1 = -0.22637305f;
constexpr float kR2 = 0.29363288f;

TEST(NoiseValue, LatticeValuesAtIntegersAndCosineBlendBetween) {
    const struct {
        float x;
        float expected;
    } cases[] = {
        {0.0f, kR0},
        {1.0f, kR1},
        {2.0f, kR2},
        {0.5f, (kR0 + kR1) / 2},
        {1.25f, kR1 + (kR2 - kR1) * (1 - std::cos(kPi / 4)) / 2},
    };
    for (const auto& c : cases) {
        EXPECT_NEAR(NoiseValue(c.x), c.expected, 1e-6f) << c.x;
    }
    // One octave is the plain noise of a / b; a second adds half the noise at twice the rate.
    EXPECT_NEAR(NoiseOctaves(50, 75, 0.5f, 1), NoiseValue(50.0f / 75.0f), 1e-6f);
    EXPECT_NEAR(NoiseOctaves(75, 75, 0.5f, 2), kR1 + 0.5f * kR2, 1e-6f);
}

// The drift's phase is held by a rate of 0, so Advance computes at phase t.
struct DriftCase {
    const char* name;
    std::int32_t mode;
    std::uint32_t amplitude;   // 0.0002 per unit
    std::uint32_t amplitude2;  // 0.0002 per unit
    std::uint32_t angle;
    float phase;
    Vector2 offset;
};

TEST(DriftAdvance, OffsetSwingsBetweenTheTwoReachesAlongTheDirection) {
    const DriftCase cases[] = {
        {"both reaches 0.01 at t = pi / 2", 0, 50, 50, 0, kPi / 2, {-0.01f, 0}},
        {"the same turned by 90 degrees", 0, 50, 50, 90, kPi / 2, {0, 0.01f}},
        {"far reach 0: the near end", 0, 50, 0, 0, kPi / 2, {-0.01f, 0}},
        {"far reach 0: the far end", 0, 50, 0, 0, 3 * kPi / 2, {0, 0}},
        {"half way with a far reach of 0.03", 0, 50, 150, 0, 0, {0.01f, 0}},
        {"noise drift at t = 1.5 reads the lattice at 1", 1, 50, 50, 0, 1.5f, {-0.01f * kR1, 0}},
    };
    for (const DriftCase& c : cases) {
        SCOPED_TRACE(c.name);
        DS_MoveFX drift;
        drift.mode.Set(c.mode, nullptr);
        drift.amplitude.Set(c.amplitude, nullptr);
        drift.amplitude2.Set(c.amplitude2, nullptr);
        drift.angle.Set(c.angle, nullptr);
        drift.speed.Set(0, nullptr);
        drift.speed.phase = c.phase;
        drift.Advance(0);
        EXPECT_NEAR(drift.offset.x, c.offset.x, 1e-7f);
        EXPECT_NEAR(drift.offset.y, c.offset.y, 1e-7f);
    }
}

struct StreamCase {
    const char* name;
    std::uint32_t angle;
    float phase;
    std::vector<float> fractions;  // of each band, in order
};

// Amplitude 0.2, peak alpha 0.7, scale 1: band b has the fraction of
// t + b / 3, is shifted by -0.2 f along the direction and fades in and out
// with a triangle; the noise scrolls by -0.1 t along the direction.
TEST(StreamAdvance, BandsSpreadEvenlyOverTheCycle) {
    const StreamCase cases[] = {
        {"phase 0: alphas 0, 2/3 and 2/3 of the peak", 0, 0.0f, {0.0f, 1 / 3.0f, 2 / 3.0f}},
        {"phase 0.5, turned by 90 degrees", 90, 0.5f, {0.5f, 5 / 6.0f, 1 / 6.0f}},
    };
    for (const StreamCase& c : cases) {
        SCOPED_TRACE(c.name);
        DS_WaterfallFX stream;
        stream.waveCount.Set(3, nullptr);
        stream.amplitude.Set(50, nullptr);
        stream.waveAlpha.Set(30, nullptr);
        stream.angle.Set(c.angle, nullptr);
        stream.InitResources(gfx::Texture{});
        stream.speed.phase = c.phase;
        stream.Advance(0);
        ASSERT_EQ(stream.waves.size(), 3u);
        const Vector4 d = stream.direction;
        for (std::size_t b = 0; b < 3; ++b) {
            const float f = c.fractions[b];
            EXPECT_NEAR(stream.waves[b].shift.x, -0.2f * f * d.x, 1e-6f) << b;
            EXPECT_NEAR(stream.waves[b].shift.y, -0.2f * f * d.y, 1e-6f) << b;
            EXPECT_NEAR(stream.waves[b].alpha, 0.7f * (1 - std::fabs(2 * f - 1)), 1e-6f) << b;
        }
        EXPECT_NEAR(stream.noiseShift.x, -0.1f * c.phase * d.x, 1e-6f);
        EXPECT_NEAR(stream.noiseShift.y, -0.1f * c.phase * d.y, 1e-6f);
    }
}

TEST(StreamAdvance, BandListIsSizedOnceAndBounded) {
    DS_WaterfallFX stream;
    stream.waveCount.Set(0xFFFFFFFF, nullptr);
    stream.InitResources(gfx::Texture{});
    EXPECT_EQ(stream.waves.size(), DS_WaterfallFX::kMaxBands);
    stream.waveCount.Set(2, nullptr);
    stream.Advance(0);
    EXPECT_EQ(stream.waves.size(), DS_WaterfallFX::kMaxBands) << "until resources are made again";
}

// The direction follows every change of the angle, in copies too, each
// copy following its own angle.
TEST(DirectionBased, DirectionFollowsTheAngle) {
    DS_MoveFX drift;
    drift.angle.Set(90, nullptr);
    EXPECT_NEAR(drift.direction.x, 0.0f, 1e-6f);
    EXPECT_NEAR(drift.direction.y, -1.0f, 1e-6f);

    DS_MoveFX copy(drift);
    EXPECT_NEAR(copy.direction.y, -1.0f, 1e-6f);
    copy.angle.Set(180, nullptr);
    EXPECT_NEAR(copy.direction.x, -1.0f, 1e-6f);
    EXPECT_NEAR(drift.direction.y, -1.0f, 1e-6f) << "the original keeps its own";

    drift = copy;
    EXPECT_NEAR(drift.direction.x, -1.0f, 1e-6f);
    drift.angle.Set(0, nullptr);
    EXPECT_NEAR(drift.direction.x, 1.0f, 1e-6f);
    EXPECT_NEAR(copy.direction.x, -1.0f, 1e-6f);
}

// ---- The brush grid ----------------------------------------------------------

std::vector<TexturedVertex> Vertices(RenderMesh& mesh) {
    std::vector<TexturedVertex> out(mesh.vertexCount);
    if (const void* data = mesh.vertices.lock()) {
        std::memcpy(out.data(), data, out.size() * sizeof(TexturedVertex));
        mesh.vertices.unlock();
    }
    return out;
}

std::vector<std::uint16_t> Indices(RenderMesh& mesh) {
    std::vector<std::uint16_t> out(mesh.indexedPrimitiveCount * 3);
    if (const void* data = mesh.indices.lock()) {
        std::memcpy(out.data(), data, out.size() * sizeof(std::uint16_t));
        mesh.indices.unlock();
    }
    return out;
}

void ExpectVertex(const TexturedVertex& v, float x, float y, float u, float tv) {
    EXPECT_FLOAT_EQ(v.x, x);
    EXPECT_FLOAT_EQ(v.y, y);
    EXPECT_FLOAT_EQ(v.z, 0);
    EXPECT_FLOAT_EQ(v.u, u);
    EXPECT_FLOAT_EQ(v.v, tv);
}

class BrushGrid : public ::testing::Test {
  protected:
    gfx::NullDevice device{64, 64};
    ScopedSceneServices services{SceneServices{&device, nullptr}};
};

// Vertex (i, j) is i + (C + 1) j; rows run from corner 0 towards corner 2,
// columns from the top edge towards the bottom edge; two triangles a cell.
TEST_F(BrushGrid, GridIndicesAndCornersOfTheStream) {
    DS_WaterfallFX stream;
    stream.brushQuad.corner0.Set({10, 20, 0}, nullptr);
    stream.brushQuad.corner1.Set({10, 60, 0}, nullptr);
    stream.brushQuad.corner2.Set({50, 20, 0}, nullptr);
    stream.brushQuad.corner3.Set({50, 60, 0}, nullptr);
    stream.InitResources(gfx::Texture{});
    RenderMesh& mesh = stream.brushMesh.mesh;
    ASSERT_EQ(mesh.vertexCount, 9u);
    ASSERT_EQ(mesh.indexedPrimitiveCount, 8u);
    EXPECT_EQ(Indices(mesh), (std::vector<std::uint16_t>{0, 1, 3, 3, 1, 4, 1, 2, 4, 4, 2, 5,
                                                         3, 4, 6, 6, 4, 7, 4, 5, 7, 7, 5, 8}));

    // Screen texture coordinates divide by the size of the picture drawn under it.
    DS_2D_Light layer;
    layer.pictureWidth = 100;
    layer.pictureHeight = 80;
    stream.FollowPictureSize(layer);
    const std::vector<TexturedVertex> v = Vertices(mesh);
    ExpectVertex(v[0], 10, 20, 0.1f, 0.25f);
    ExpectVertex(v[1], 10, 40, 0.1f, 0.5f);   // half way down the left edge
    ExpectVertex(v[2], 10, 60, 0.1f, 0.75f);  // corner 1
    ExpectVertex(v[6], 50, 20, 0.5f, 0.25f);  // corner 2
    ExpectVertex(v[8], 50, 60, 0.5f, 0.75f);  // corner 3
}

// The fire's grid is 8 x 8 with the pattern repeated 1 / p times across:
// stored 50 gives u from 0 to 2.
TEST_F(BrushGrid, FireRepeatsThePatternAcrossItsQuad) {
    DS_FireFX fire;
    fire.brushQuad.corner0.Set({0, 0, 0}, nullptr);
    fire.brushQuad.corner1.Set({0, 40, 0}, nullptr);
    fire.brushQuad.corner2.Set({80, 0, 0}, nullptr);
    fire.brushQuad.corner3.Set({80, 40, 0}, nullptr);
    fire.patternScale.Set(50, nullptr);
    fire.InitResources(gfx::Texture{});
    RenderMesh& mesh = fire.brushMesh.mesh;
    ASSERT_EQ(mesh.vertexCount, 81u);
    ASSERT_EQ(mesh.indexedPrimitiveCount, 128u);
    const std::vector<TexturedVertex> v = Vertices(mesh);
    ExpectVertex(v[0], 0, 0, 0, 0);
    ExpectVertex(v[8], 0, 40, 0, 1);
    ExpectVertex(v[36 + 4], 40, 20, 1, 0.5f);  // the middle: (i, j) = (4, 4)
    ExpectVertex(v[72], 80, 0, 2, 0);
    ExpectVertex(v[80], 80, 40, 2, 1);
}

}  // namespace
}  // namespace lumivane
