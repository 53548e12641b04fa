#pragma once
// The water ring layer's surface: a height field of (height, velocity)
// cells simulated a few steps per frame, drops that push cells down, the
// triangle strip that covers the grid ring by ring, and the lit, refracting
// vertices built from it. The simulation is plain CPU work; the buffers are
// the device's (dynamic vertices, 16-bit indices, so at most 65 536 cells).
// Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "platform/gfx/resources.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

namespace gfx {
class Device;
}

// Position, normal, colour, texture coordinate: 36 bytes.
struct WaterVertex {
    float x, y, z;
    float nx, ny, nz;
    std::uint32_t colour;
    float u, v;
};
static_assert(sizeof(WaterVertex) == 36);

// Light seen through water at the angle of incidence whose cosine is i / 256:
// the refracted ray is b (a n + w) for the surface normal n and the unit
// vector w towards the eye; colour's alpha darkens grazing views.
struct RefractionEntry {
    float a = 0;
    float b = 0;
    std::uint32_t colour = 0;
};
const std::array<RefractionEntry, 256>& RefractionTable();

// The grid's vertex count limit (16-bit indices) and side limits.
inline constexpr std::uint32_t kMaxWaterCells = 65536;
inline constexpr std::uint32_t kMinWaterSide = 4;

struct WaterGridSize {
    std::uint32_t columns = 4;
    std::uint32_t rows = 4;
};
// Columns and rows for a `resolution` and `rowDensity` on a picture whose
// height / width is `aspect`: both even, at least 4, at most 65 536 cells.
WaterGridSize WaterGrid(std::uint32_t resolution, std::uint32_t rowDensity, float aspect);

// The triangle strip over a grid, ring by ring from the border inward: pairs
// of rows along the top from left to right, pairs of columns down the right
// side, pairs of rows along the bottom from right to left, pairs of columns
// up the left side, then the same one cell further in.
std::vector<std::uint16_t> WaterStrip(std::uint32_t columns, std::uint32_t rows);

class WaterSurface {
  public:
    float width = 0;  // extent in world units along x and z
    float height = 0;
    float invWidth = 0;
    float invHeight = 0;
    float mean = 0;                // of the last simulation step
    std::uint32_t indexCount = 0;  // of the whole strip (about twice the cells)
    std::uint32_t vertexCount = 0;
    std::vector<std::array<float, 2>> cells;  // (height, velocity), row by row
    std::uint32_t columns = 4;
    std::uint32_t rows = 4;
    std::uint32_t count = 16;
    gfx::IndexBuffer indexBuffer;
    gfx::VertexBuffer vertexBuffer;
    float speedFactor = 1.0f;
    float strength = 0.5f;
    float dampingFactor = 0.99f;
    float depthFactor = 0.2f;

    // A grid of `size` over an extent of 30 / aspect x 30, cells zeroed.
    void Resize(WaterGridSize size, float aspect);
    // Makes both buffers on `device` and fills the indices; false when the
    // device cannot.
    bool MakeBuffers(gfx::Device& device);
    void ReleaseBuffers();
    // Pushes the cells around (column, row) down: the cell by strength / 4,
    // its direct neighbours by strength / 8, its diagonal ones by strength / 16.
    void DropAt(std::uint32_t column, std::uint32_t row);
    // A drop at a random inner cell (the scene's random generator).
    void Drop();
    // One simulation step.
    void Step();
    // The vertices for the eye at `eye`, `vertexCount` of them into `out`.
    void BuildVertices(WaterVertex* out, Vector3 eye) const;

    float HeightAt(std::uint32_t column, std::uint32_t row) const {
        return cells[std::size_t{row} * columns + column][0];
    }
};

}  // namespace lumivane
