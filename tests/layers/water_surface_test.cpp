// The water ring layer's surface: grid sizes, the index strip, one drop's
// rings after N simulation steps, and the refracting vertices.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "layers/water_surface.h"

namespace lumivane {
namespace {

TEST(WaterGrid, SizesFollowResolutionRowDensityAndAspect) {
    struct Case {
        const char* name;
        std::uint32_t resolution, rowDensity;
        float aspect;
        std::uint32_t columns, rows;
    };
    const Case cases[] = {
        {"defaults on 4:3", 0, 0, 0.75f, 128, 96},
        {"resolution 200 on 1:1 is cut to 65 536 cells", 200, 0, 1.0f, 170, 384},
        {"row density 100 doubles the rows", 0, 100, 0.75f, 128, 192},
        {"huge values stay within 65 536 cells", 0xFFFFFFFF, 0xFFFFFFFF, 1.0f, 4, 16384},
        {"a very wide picture keeps 4 rows", 0, 0, 1.0f / 16384, 128, 4},
        {"a very tall picture keeps 4 columns", 0, 0, 16384.0f, 4, 16384},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const WaterGridSize size = WaterGrid(c.resolution, c.rowDensity, c.aspect);
        EXPECT_EQ(size.columns, c.columns);
        EXPECT_EQ(size.rows, c.rows);
        EXPECT_LE(size.columns * size.rows, kMaxWaterCells);
    }
}

// Every triangle of the strip joins cells next to each other, and the strip
// reaches every cell.
TEST(WaterSurface, IndexStripCoversTheGridRingByRing) {
    for (const auto& [columns, rows] :
         {std::pair{8u, 6u}, std::pair{128u, 96u}, std::pair{4u, 4u}}) {
        SCOPED_TRACE(testing::Message() << columns << " x " << rows);
        const std::vector<std::uint16_t> indices = WaterStrip(columns, rows);
        const std::set<std::uint16_t> seen(indices.begin(), indices.end());
        EXPECT_EQ(seen.size(), columns * rows);
        // The first ring's top edge: rows 0 and 1 from the left.
        EXPECT_EQ(indices[0], 0);
        EXPECT_EQ(indices[1], columns);
        EXPECT_EQ(indices[2], 1);
        EXPECT_EQ(indices[3], columns + 1);
        for (std::size_t k = 0; k + 1 < indices.size(); k += 2) {
            const int a = indices[k], b = indices[k + 1];
            const int dr = std::abs(a / static_cast<int>(columns) - b / static_cast<int>(columns));
            const int dc = std::abs(a % static_cast<int>(columns) - b % static_cast<int>(columns));
            EXPECT_EQ(dr + dc, 1) << "pair " << k / 2 << ": " << a << ", " << b;
        }
    }
}

// One drop in the middle of a 32 x 32 grid (strength 0.8, damping 0.99,
// speed 1). After the first step every height is velocity + the drop's
// total push / cell count; later steps spread it as rings: the heights stay
// symmetric about the drop, and the first, first-column and last rows stay
// at the mean's offset.
TEST(WaterSurface, OneDropSpreadsAsRings) {
    WaterSurface surface;
    surface.Resize({32, 32}, 1.0f);
    surface.strength = 0.8f;
    surface.dampingFactor = 0.99f;
    surface.speedFactor = 1.0f;
    surface.DropAt(16, 16);
    EXPECT_FLOAT_EQ(surface.cells[16 * 32 + 16][1], -0.2f);
    EXPECT_FLOAT_EQ(surface.cells[16 * 32 + 17][1], -0.1f);
    EXPECT_FLOAT_EQ(surface.cells[17 * 32 + 17][1], -0.05f);

    surface.Step();
    const float mean = -0.8f * 0.99f / 1024;  // the push of all nine cells, damped, spread
    EXPECT_NEAR(surface.mean, mean, 1e-7);
    EXPECT_NEAR(surface.HeightAt(16, 16), -0.2f * 0.99f - mean, 1e-6);
    EXPECT_NEAR(surface.HeightAt(17, 16), -0.1f * 0.99f - mean, 1e-6);
    EXPECT_NEAR(surface.HeightAt(17, 17), -0.05f * 0.99f - mean, 1e-6);
    EXPECT_NEAR(surface.HeightAt(3, 3), -mean, 1e-7);

    for (int step = 1; step < 8; ++step) {
        surface.Step();
    }
    for (std::uint32_t d = 1; d <= 4; ++d) {
        SCOPED_TRACE(testing::Message() << "distance " << d);
        const float right = surface.HeightAt(16 + d, 16);
        EXPECT_NEAR(surface.HeightAt(16 - d, 16), right, 1e-5);
        EXPECT_NEAR(surface.HeightAt(16, 16 - d), right, 1e-5);
        EXPECT_NEAR(surface.HeightAt(16, 16 + d), right, 1e-5);
    }
    EXPECT_NEAR(surface.HeightAt(5, 0), -surface.mean, 1e-6);
    EXPECT_NEAR(surface.HeightAt(0, 5), -surface.mean, 1e-6);
    EXPECT_NEAR(surface.HeightAt(5, 31), -surface.mean, 1e-6);
    // The wave has left the middle: it is no longer the lowest point.
    float lowest = 0;
    for (const auto& cell : surface.cells) {
        lowest = std::min(lowest, cell[0]);
    }
    EXPECT_LT(lowest, surface.HeightAt(16, 16) - 1e-3);
}

// A flat surface: the normal is up, the middle vertex looks straight up at
// the eye (table entry 255) and samples the picture's middle; a vertex
// beside a step in the heights tilts its normal away from the higher side.
TEST(WaterSurface, VerticesRefractTowardsTheBowl) {
    WaterSurface surface;
    surface.Resize({5, 5}, 1.0f);
    surface.depthFactor = 0.2f;
    std::vector<WaterVertex> vertices(surface.vertexCount);
    surface.BuildVertices(vertices.data(), {0, 120, 0});
    const WaterVertex& middle = vertices[2 * 5 + 2];
    EXPECT_FLOAT_EQ(middle.x, 0);
    EXPECT_FLOAT_EQ(middle.z, 0);
    EXPECT_FLOAT_EQ(middle.ny, 1);
    EXPECT_FLOAT_EQ(middle.u, 0.5f);
    EXPECT_FLOAT_EQ(middle.v, 0.5f);
    EXPECT_EQ(middle.colour, RefractionTable()[255].colour);
    EXPECT_EQ(RefractionTable()[0].colour, 253u << 24);  // 255^3 / 65536
    EXPECT_EQ(RefractionTable()[255].colour, 0u);

    // The corner vertex (x = z = -15) sees the eye at a slant and its ray
    // bends back towards the middle, so it samples inside the picture.
    const WaterVertex& corner = vertices[0];
    EXPECT_FLOAT_EQ(corner.x, -15);
    EXPECT_GT(corner.u, 0.0f);
    EXPECT_LT(corner.u, 0.5f);

    surface.cells[2 * 5 + 3][0] = 1.0f;  // right of the middle raised by 1
    surface.BuildVertices(vertices.data(), {0, 120, 0});
    const float expected = -1 / std::sqrt(2.0f);  // normalise(-1, 1, 0)
    EXPECT_FLOAT_EQ(vertices[2 * 5 + 2].nx, expected);
    EXPECT_FLOAT_EQ(vertices[2 * 5 + 2].ny, -expected);
    EXPECT_NE(vertices[2 * 5 + 2].u, 0.5f);
}

}  // namespace
}  // namespace lumivane
