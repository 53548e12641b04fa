/*
 * Builds and refills an indexed triangle-list grid. SetGridSize resets the mesh, creates managed
 * vertex and index buffers for C x R cells and writes the 16-bit indices once. Fill later locks
 * the vertex buffer and writes (C + 1)(R + 1) vertices, each blended from four corners. Fill walks
 * the column and row counts that the last SetGridSize stored. A failed SetGridSize leaves those
 * counts at zero. Copies carry only the world and second transforms.
 */
#include "effects/grid_mesh.h"

#include <cstdint>

#include "platform/gfx/device.h"

namespace lumivane {

namespace {

// Blends all five components linearly: t = 0 gives a and t = 1 gives b, e.g. x from 2 to 6 at t =
// 0.25 gives 3.
TexturedVertex Lerp(const TexturedVertex& a, const TexturedVertex& b, float t) {
    return TexturedVertex{a.x + t * (b.x - a.x), a.y + t * (b.y - a.y), a.z + t * (b.z - a.z),
                          a.u + t * (b.u - a.u), a.v + t * (b.v - a.v)};
}

}  // namespace

GridMesh::GridMesh() {
    mesh.primitiveType = gfx::PrimitiveType::TriangleList;
}

// Delegates to the default constructor, so the copy starts as an empty triangle-list mesh with
// zero counts and takes none of other's buffers.
GridMesh::GridMesh(const GridMesh& other) : GridMesh() {
    mesh.world = other.mesh.world;
    secondTransform = other.secondTransform;
}

GridMesh& GridMesh::operator=(const GridMesh& other) {
    if (this != &other) {
        // Drops this object's buffers and counts before taking other's transforms, so an assigned
        // grid needs SetGridSize again before Fill.
        mesh = RenderMesh{};
        mesh.primitiveType = gfx::PrimitiveType::TriangleList;
        mesh.world = other.mesh.world;
        secondTransform = other.secondTransform;
        columns_ = rows_ = 0;
    }
    return *this;
}

bool GridMesh::SetGridSize(gfx::Device& device, std::uint32_t columns, std::uint32_t rows) {
    // Keeps the world transform across the reset. Everything else, old buffers included, is
    // discarded before any check, so every early return leaves no buffers and zero counts.
    const Matrix world = mesh.world;
    mesh = RenderMesh{};
    mesh.world = world;
    mesh.primitiveType = gfx::PrimitiveType::TriangleList;
    columns_ = rows_ = 0;
    // Computed in 64 bits so large sizes cannot wrap. 255 x 255 cells gives 256 x 256 = 65536
    // vertices, the most 16-bit indices reach, while 256 x 255 gives 65792 and is rejected.
    const std::uint64_t vertexCount = (std::uint64_t{columns} + 1) * (std::uint64_t{rows} + 1);
    if (columns == 0 || rows == 0 || vertexCount > 0x10000) {
        return false;
    }
    const auto vertices = static_cast<std::uint32_t>(vertexCount);
    // Two triangles per cell. This fits 32 bits because the cell count is below the vertex count,
    // which is capped at 65536.
    const std::uint32_t triangles = 2 * columns * rows;
    gfx::VertexBuffer vertexBuffer = device.createVertexBuffer(
        vertices * sizeof(TexturedVertex), 0, TexturedVertex::kFvf, gfx::Pool::Managed);
    gfx::IndexBuffer indexBuffer =
        device.createIndexBuffer(triangles * 3 * sizeof(std::uint16_t), 0, gfx::Pool::Managed);
    // A false vertex buffer and a null index lock both end in false, and the mesh was already
    // reset above.
    auto* index = static_cast<std::uint16_t*>(indexBuffer.lock());
    if (!vertexBuffer || index == nullptr) {
        return false;
    }
    // Vertices run row by row, C + 1 per row. With 2 columns, cell (1, 0) has c = 1 and d = 4 and
    // emits 1, 2, 4, 4, 2, 5.
    const std::uint32_t stride = columns + 1;
    for (std::uint32_t j = 0; j < rows; ++j) {
        for (std::uint32_t i = 0; i < columns; ++i) {
            const std::uint32_t c = i + stride * j;
            const std::uint32_t d = c + stride;
            for (const std::uint32_t v : {c, c + 1, d, d, c + 1, d + 1}) {
                *index++ = static_cast<std::uint16_t>(v);
            }
        }
    }
    // Unlocked before the buffers move into the mesh. The counts are stored only after this point,
    // so columns() and rows() stay 0 on every failure above.
    indexBuffer.unlock();
    mesh.vertices = std::move(vertexBuffer);
    mesh.indices = std::move(indexBuffer);
    mesh.vertexCount = vertices;
    mesh.primitiveCount = triangles;
    mesh.indexedPrimitiveCount = triangles;
    columns_ = columns;
    rows_ = rows;
    return true;
}

bool GridMesh::Fill(const GridCorners& corners) {
    auto* vertex = static_cast<TexturedVertex*>(mesh.vertices.lock());
    if (vertex == nullptr) {
        return false;
    }
    // These are the counts stored by the last successful SetGridSize, so the loops below write
    // exactly the vertex count that was allocated.
    const float C = static_cast<float>(columns_);
    const float R = static_cast<float>(rows_);
    for (std::uint32_t j = 0; j <= rows_; ++j) {
        const float s = static_cast<float>(j) / R;
        // Each row's ends slide down the corner 0 to 2 edge and the corner 1 to 3 edge. With R =
        // 4, row 1 starts a quarter of the way from corner 0 to corner 2, and its C + 1 vertices
        // then span from start to end.
        const TexturedVertex start = Lerp(corners[0], corners[2], s);
        const TexturedVertex end = Lerp(corners[1], corners[3], s);
        for (std::uint32_t i = 0; i <= columns_; ++i) {
            *vertex++ = Lerp(start, end, static_cast<float>(i) / C);
        }
    }
    mesh.vertices.unlock();
    return true;
}

}  // namespace lumivane
