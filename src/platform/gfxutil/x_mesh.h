#pragma once
// DirectX .x meshes (text, binary and their compressed forms) turned into one
// indexed triangle mesh on the CPU: every mesh of the file placed by its
// frame's combined transform, 32-byte vertices (position, normal, one texture
// coordinate), 16-bit indices ordered for the vertex cache, and the bounding
// sphere of the positions. createMeshBuffers() moves the result into device
// buffers.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/gfx/device.h"
#include "platform/gfxutil/matrix.h"
#include "platform/gfxutil/vector.h"

namespace lumivane::gfx {

struct MeshVertex {
    Vector3 position;
    Vector3 normal;
    Vector2 texCoord;
    static constexpr uint32_t kFvf = fvf::XYZ | fvf::Normal | fvf::Tex1;
};
static_assert(sizeof(MeshVertex) == 32);

// Meshes are drawn with 16-bit indices: more vertices or faces than this and
// the mesh is refused.
inline constexpr uint32_t kMaxMeshVertices = 65535;
inline constexpr uint32_t kMaxMeshFaces = 65535;

// A frame of the file's hierarchy, in depth-first file order.
struct MeshFrame {
    std::string name;
    int32_t parent = -1;  // index into XMesh::frames; -1 at the top
    Matrix local = Matrix::identity();
    Matrix combined = Matrix::identity();  // local × the parent's combined
    // The faces of this frame's own meshes: a contiguous run of the merged mesh.
    uint32_t firstFace = 0;
    uint32_t faceCount = 0;
};

struct BoundingSphere {
    Vector3 centre;
    float radius = 0;
};

struct XMesh {
    std::vector<MeshVertex> vertices;
    std::vector<uint16_t> indices;  // three per face, triangle list
    BoundingSphere sphere;
    std::vector<MeshFrame> frames;

    uint32_t vertexCount() const { return static_cast<uint32_t>(vertices.size()); }
    uint32_t faceCount() const { return static_cast<uint32_t>(indices.size() / 3); }
};

// Loads the mesh in an .x file's bytes. Every normal is computed from the
// faces (weighted by the corner angles) over the vertices as the file splits
// them, so edges the file makes hard stay hard. Empty for data that is not a
// usable mesh: unreadable or damaged data, no triangles, or more than
// kMaxMeshVertices vertices or kMaxMeshFaces faces; error then says why.
std::optional<XMesh> loadXMesh(std::span<const uint8_t> bytes, std::string* error = nullptr);
// The same from a file: only regular files of at most 256 MiB are read.
std::optional<XMesh> loadXMeshFile(const std::string& path, std::string* error = nullptr);

// The sphere around the positions' mean that holds every position.
BoundingSphere computeBoundingSphere(std::span<const MeshVertex> vertices);

// Reorders the triangles (three indices each) so that consecutive triangles
// share vertices, for a post-transform vertex cache of 32 entries.
void optimizeVertexCache(std::span<uint32_t> triangleIndices, uint32_t vertexCount);

struct MeshBuffers {
    VertexBuffer vertexBuffer;  // vertexCount × 32 bytes
    IndexBuffer indexBuffer;    // faceCount × 6 bytes
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
};

// Managed-pool buffers holding the mesh; all empty when the mesh is empty or a
// buffer cannot be made or filled.
MeshBuffers createMeshBuffers(Device& device, const XMesh& mesh);

}  // namespace lumivane::gfx
