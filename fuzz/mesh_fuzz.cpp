// Feeds arbitrary bytes to the mesh loader, as a scene document may embed any
// bytes as a mesh: the pre-scan (header, MSZIP inflation, counts against the
// data) and then Assimp's .x reader. A mesh it accepts must stay within the
// limits, with whole triangles whose indices name its vertices; anything else
// must be refused with a reason. A crash, a sanitizer report or an
// inconsistent mesh is a finding.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "platform/gfxutil/x_mesh.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace lumivane::gfx;
    std::string error;
    const auto mesh = loadXMesh(std::span(data, size), &error);
    if (!mesh) {
        if (error.empty()) {
            std::abort();
        }
        return 0;
    }
    if (mesh->vertices.empty() || mesh->vertexCount() > kMaxMeshVertices ||
        mesh->faceCount() > kMaxMeshFaces || mesh->indices.size() % 3 != 0) {
        std::abort();
    }
    for (const std::uint16_t index : mesh->indices) {
        if (index >= mesh->vertexCount()) {
            std::abort();
        }
    }
    return 0;
}
