#pragma once
// Geometry as the background layer's drawing services take it: device
// buffers, the counts to draw them with, a texture and a world transform in
// picture pixels. Scene items keep their meshes in these records.

#include <cstdint>
#include <vector>

#include "platform/gfx/resources.h"
#include "platform/gfx/types.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

struct RenderMesh {
    Matrix world = Matrix::identity();
    gfx::VertexBuffer vertices;
    std::uint32_t vertexCount = 0;
    gfx::PrimitiveType primitiveType = gfx::PrimitiveType::TriangleStrip;
    std::uint32_t primitiveCount = 0;  // for non-indexed drawing
    gfx::IndexBuffer indices;          // 16-bit
    std::uint32_t indexedPrimitiveCount = 0;
    // For quad lists longer than 16-bit indices reach: the index buffer holds
    // the indices of this many triangles, and an indexed draw of more goes
    // in batches of this many, each batch's vertices four per two triangles
    // after the last one's. 0: one draw.
    std::uint32_t batchPrimitives = 0;
    gfx::Texture texture;
};

// One place a mesh batch is drawn at: its combined transform and whether it
// is mirrored (which flips the cull order).
struct MeshInstance {
    const Matrix* world = nullptr;
    bool mirrored = false;
};

// A loaded mesh part (position, normal, texture coordinate vertices) drawn at
// several instances; `blended` draws it alpha blended, back faces first.
struct MeshBatch {
    RenderMesh mesh;
    bool blended = false;
    std::vector<MeshInstance> instances;
};

// A single textured 3D object, optionally with a second texture drawn over
// it. materialMode 1 adds the second pass; normalBlending asks for alpha
// blending instead of additive.
struct MeshObject {
    RenderMesh mesh;
    gfx::Texture secondTexture;
    std::int32_t materialMode = 0;
    bool normalBlending = false;
};

}  // namespace lumivane
