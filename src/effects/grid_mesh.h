#pragma once
// The brush mesh of a screen effect: a grid of C columns and R rows of
// textured vertices (position and one texture coordinate) spanning four
// corners, drawn as indexed triangles through the layer's drawing services.
//
// The buffers live in the managed pool, so they survive a device reset; they
// are made when the grid size is set and only rewritten afterwards. A copy
// takes the transforms only and starts without buffers. Main thread only.

#include <array>
#include <cstdint>

#include "layers/render_mesh.h"
#include "layers/render_vertices.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

namespace gfx {
class Device;
}

// Corner 0 top-left, 1 bottom-left, 2 top-right, 3 bottom-right.
using GridCorners = std::array<TexturedVertex, 4>;

class GridMesh {
  public:
    GridMesh();
    GridMesh(const GridMesh& other);
    GridMesh& operator=(const GridMesh& other);

    // Makes buffers for `columns` x `rows` cells and writes the indices:
    // vertex (i, j) is i + (C + 1) j, and each cell with top-left vertex c
    // and d = c + C + 1 gives the triangles (c, c + 1, d), (d, c + 1, d + 1).
    // False, and no buffers, when the device cannot make them or the grid
    // has no cells or more vertices than 16-bit indices reach.
    bool SetGridSize(gfx::Device& device, std::uint32_t columns, std::uint32_t rows);

    // Rewrites the vertices: row j runs from corner 0 towards corner 2,
    // column i from the corner 0/2 edge towards the corner 1/3 edge; all
    // five components are interpolated. False when there are no buffers.
    bool Fill(const GridCorners& corners);

    std::uint32_t columns() const { return columns_; }
    std::uint32_t rows() const { return rows_; }

    // World transform, buffers and counts, as the drawing services take them.
    RenderMesh mesh;
    Matrix secondTransform = Matrix::identity();  // kept with the mesh; effects do not use it

  private:
    std::uint32_t columns_ = 0;
    std::uint32_t rows_ = 0;
};

}  // namespace lumivane
