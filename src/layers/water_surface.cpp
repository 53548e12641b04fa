/*
 * Simulates and meshes the water surface. Resize sets the extent and zeroed cells and takes
 * indexCount from WaterStrip, which MakeBuffers calls again to fill the index buffer, so both must
 * see the same columns and rows; Resize therefore comes before MakeBuffers, Drop and Step. Drops
 * lower cell velocities, Step spreads heights to neighbours and removes the mean, and
 * BuildVertices turns the heights into positions, normals and texture coordinates bent through the
 * shared refraction table.
 */
#include "layers/water_surface.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

#include "params/scene_random.h"
#include "platform/gfx/device.h"

namespace lumivane {

const std::array<RefractionEntry, 256>& RefractionTable() {
    // Built once, on the first call. With cosine i / 256, c stays below 1, so s and t never reach
    // 0. Worked: i = 0 gives s = 1, t = 0.75, k = 0.66, so a = 0.88, b = -0.75 and alpha 255³ /
    // 65536 = 253; i = 255 gives alpha 0. With b = -t / s and a = (s / t) k - c, b (a n + w) is
    // Snell's refraction into water of index 1.333.
    static const std::array<RefractionEntry, 256> table = [] {
        std::array<RefractionEntry, 256> entries{};
        for (std::uint32_t i = 0; i < 256; ++i) {
            const float c = static_cast<float>(i) / 256;  // cosine of the angle of incidence
            const float s = std::sin(std::acos(c));
            const float t = s / 1.333f;  // sine of the refracted angle
            const float k = std::cos(std::asin(t));
            const std::uint32_t dark = 255 - i;
            entries[i] = {(s / t) * k - c, -t / s, (dark * dark * dark / 65536) << 24};
        }
        return entries;
    }();
    return table;
}

WaterGridSize WaterGrid(std::uint32_t resolution, std::uint32_t rowDensity, float aspect) {
    const float d = static_cast<float>(resolution) * 0.01f + 1;
    const float c = static_cast<float>(rowDensity) * 0.01f + 1;
    // Clamped before the conversion: large stored values or extreme pictures
    // would overflow it, and a side under 4 leaves no inner cell for drops.
    const auto side = [](float cells) {
        const float limited =
            std::clamp(cells, float{kMinWaterSide}, float{kMaxWaterCells / kMinWaterSide});
        return static_cast<std::uint32_t>(limited) & ~1u;
    };
    // Worked: resolution 0 and rowDensity 0 on a 0.5625 picture give 128 columns and 72 rows; each
    // side is clamped to 4 ... 16 384 and made even by clearing its low bit.
    WaterGridSize size{side(128 * d), side(128 * d * aspect * c)};
    // Worked: resolution 300 gives 512 x 288 = 147 456 cells, so the columns drop to 65 536 / 288
    // = 227, made even 226, for 65 088 cells; rows are at most 16 384, so the columns stay at
    // least 4.
    if (size.columns * size.rows > kMaxWaterCells) {
        size.columns = (kMaxWaterCells / size.rows) & ~1u;
    }
    return size;
}

void WaterSurface::Resize(WaterGridSize size, float aspect) {
    // A 0.5625 picture gives a 53.3 x 30 surface, so world units keep the picture's shape.
    width = 30 / aspect;
    height = 30;
    columns = size.columns;
    rows = size.rows;
    count = columns * rows;
    vertexCount = count;
    indexCount = static_cast<std::uint32_t>(WaterStrip(columns, rows).size());
    invWidth = 1 / width;
    invHeight = 1 / height;
    mean = 0;
    cells.assign(count, {0.0f, 0.0f});
}

std::vector<std::uint16_t> WaterStrip(std::uint32_t columns, std::uint32_t rows) {
    // Signed: cols - 2e and the downward loops ending at e would wrap with unsigned values. The
    // indices fit 16 bits while the cells are at most 65 536.
    const auto cols = static_cast<std::int64_t>(columns);
    const auto rws = static_cast<std::int64_t>(rows);
    std::vector<std::uint16_t> indices;
    const auto pair = [&](std::int64_t rowA, std::int64_t colA, std::int64_t rowB,
                          std::int64_t colB) {
        indices.push_back(static_cast<std::uint16_t>(rowA * cols + colA));
        indices.push_back(static_cast<std::uint16_t>(rowB * cols + colB));
    };
    // Each ring is two cells wide and the next starts one cell further in,
    // until a ring two cells across covers the middle.
    for (std::int64_t e = 0; cols - 2 * e >= 2 && rws - 2 * e >= 2; ++e) {
        for (std::int64_t i = e; i < cols - e; ++i) {  // top, left to right
            pair(e, i, e + 1, i);
        }
        for (std::int64_t j = e; j < rws - e; ++j) {  // right side, down
            pair(j, cols - 1 - e, j, cols - 2 - e);
        }
        for (std::int64_t i = cols - 1 - e; i >= e; --i) {  // bottom, right to left
            pair(rws - 1 - e, i, rws - 2 - e, i);
        }
        for (std::int64_t j = rws - 1 - e; j >= e; --j) {  // left side, up
            pair(j, e, j, e + 1);
        }
    }
    return indices;
}

bool WaterSurface::MakeBuffers(gfx::Device& device) {
    // Releasing first lets a rebuild replace the old buffers.
    ReleaseBuffers();
    constexpr std::uint32_t kFvf =
        gfx::fvf::XYZ | gfx::fvf::Normal | gfx::fvf::Diffuse | gfx::fvf::Tex1;
    vertexBuffer = device.createVertexBuffer(vertexCount * sizeof(WaterVertex),
                                             gfx::usage::Dynamic | gfx::usage::WriteOnly, kFvf,
                                             gfx::Pool::Default);
    indexBuffer = device.createIndexBuffer(indexCount * sizeof(std::uint16_t),
                                           gfx::usage::WriteOnly, gfx::Pool::Default);
    void* indices = indexBuffer.lock();
    // On any failure both go, so DrawWater's null test skips drawing.
    if (!vertexBuffer || indices == nullptr) {
        ReleaseBuffers();
        return false;
    }
    const std::vector<std::uint16_t> strip = WaterStrip(columns, rows);
    std::memcpy(indices, strip.data(), strip.size() * sizeof(std::uint16_t));
    indexBuffer.unlock();
    return true;
}

void WaterSurface::ReleaseBuffers() {
    indexBuffer.reset();
    vertexBuffer.reset();
}

void WaterSurface::DropAt(std::uint32_t column, std::uint32_t row) {
    for (int dy = -1; dy <= 1; ++dy) {
        for (int dx = -1; dx <= 1; ++dx) {
            // The nine shares add to 1, so a drop takes `strength` of velocity in all; at the
            // default 0.45 the centre loses 0.1125.
            const float share =
                dx == 0 && dy == 0 ? 0.25f : (dx == 0 || dy == 0 ? 0.125f : 0.0625f);
            // Needs column in 1 ... columns - 2 and row in 1 ... rows - 2 so the 3 x 3 block stays
            // on the grid; a dx or dy of -1 wraps as size_t and wraps back in the sum.
            const std::size_t index = (std::size_t{row} + static_cast<std::size_t>(dy)) * columns +
                                      column + static_cast<std::size_t>(dx);
            cells[index][1] -= strength * share;
        }
    }
}

void WaterSurface::Drop() {
    const auto r1 = static_cast<std::uint32_t>(SceneRand());
    const auto r2 = static_cast<std::uint32_t>(SceneRand());
    // Picks exactly the range DropAt needs; sides of at least 4 keep the modulus above 0.
    DropAt(r1 % (columns - 2) + 1, r2 % (rows - 2) + 1);
}

void WaterSurface::Step() {
    float sum = 0;
    const std::size_t cols = columns;
    for (std::size_t j = 0; j < rows; ++j) {
        for (std::size_t i = 0; i < cols; ++i) {
            auto& [h, v] = cells[j * cols + i];
            float n = 0;
            // The top and bottom rows and the first column are held at zero.
            if (j == 0 || i == 0 || j == rows - 1) {
                h = 0;
                v = 0;
            } else {
                // Inner cells; the last column's right-hand neighbours are
                // those of the first column.
                const std::size_t pc = i - 1;
                const std::size_t nc = i + 1 == cols ? 0 : i + 1;
                const auto at = [&](std::size_t row, std::size_t col) {
                    return cells[row * cols + col][0];
                };
                // Four diagonal weights of 1/12 and four direct ones of 1/6 sum to 1, so n is a
                // weighted mean of the neighbours' heights.
                n = (at(j - 1, pc) + at(j - 1, nc) + at(j + 1, pc) + at(j + 1, nc)) * 0.083333336f +
                    (at(j - 1, i) + at(j + 1, i) + at(j, pc) + at(j, nc)) * 0.16666667f;
            }
            // Velocity moves a quarter of the way toward that mean, on top of the damped old
            // velocity: h = 0, v = 0 with every neighbour at 1 gives v = 0.25.
            v = (n - h) * 0.25f + v * dampingFactor;
            sum += v + h;
        }
    }
    mean = sum / static_cast<float>(vertexCount);
    // Heights change only after every velocity is known, so each cell reads its neighbours' old
    // heights; subtracting the mean pulls the average height back toward zero.
    for (auto& [h, v] : cells) {
        h = h + v * speedFactor - mean;
    }
}

void WaterSurface::BuildVertices(WaterVertex* out, Vector3 eye) const {
    const auto& table = RefractionTable();
    // The default depth 0.2 gives 0.99, shrinking the texture coordinates slightly about the
    // centre.
    const float scale = 1 - depthFactor * 0.05f;
    const float stepX = width / static_cast<float>(columns - 1);
    const float stepZ = height / static_cast<float>(rows - 1);
    for (std::uint32_t j = 0; j < rows; ++j) {
        // Neighbours wrap on both axes here, which only the border vertices' normals feel.
        const std::uint32_t pr = j == 0 ? rows - 1 : j - 1;
        const std::uint32_t nr = j + 1 == rows ? 0 : j + 1;
        for (std::uint32_t i = 0; i < columns; ++i) {
            const std::uint32_t pc = i == 0 ? columns - 1 : i - 1;
            const std::uint32_t nc = i + 1 == columns ? 0 : i + 1;
            const Vector3 position{-width / 2 + static_cast<float>(i) * stepX, HeightAt(i, j),
                                   -height / 2 + static_cast<float>(j) * stepZ};
            // Differences of the 3 x 3 neighbours across x and across z; with y fixed at 1, a flat
            // patch gives the normal (0, 1, 0).
            const float nx = (HeightAt(pc, pr) + HeightAt(pc, j) + HeightAt(pc, nr)) -
                             (HeightAt(nc, pr) + HeightAt(nc, j) + HeightAt(nc, nr));
            const float nz = (HeightAt(pc, pr) + HeightAt(i, pr) + HeightAt(nc, pr)) -
                             (HeightAt(pc, nr) + HeightAt(i, nr) + HeightAt(nc, nr));
            const Vector3 normal = normalize(Vector3{nx, 1, nz});
            const Vector3 w = normalize(eye - position);
            // A view from beyond a steep normal falls outside the table.
            const long nearest = std::lround(255 * dot(w, normal));
            const RefractionEntry& entry =
                table[static_cast<std::size_t>(std::clamp(nearest, 0L, 255L))];
            const Vector3 ray = entry.b * (entry.a * normal + w);
            // Where the ray meets a bowl of radius 35 about the origin; a ray
            // that misses it (negative discriminant) takes the closest point.
            const Vector3 p{position.x, position.y - 20, position.z};
            const float b = 2 * dot(ray, p);
            const float c = dot(p, p) - 1225;
            const float t = (std::sqrt(std::max(b * b - 4 * c, 0.0f)) - b) * 0.5f * depthFactor;
            out->x = position.x;
            out->y = position.y;
            out->z = position.z;
            out->nx = normal.x;
            out->ny = normal.y;
            out->nz = normal.z;
            out->colour = entry.colour;
            // At t = 0 and scale 1, x from -width / 2 to width / 2 maps to u from 0 to 1.
            out->u = scale * (position.x + t * ray.x) * invWidth + 0.5f;
            out->v = scale * (position.z + t * ray.z) * invHeight + 0.5f;
            ++out;
        }
    }
}

}  // namespace lumivane
