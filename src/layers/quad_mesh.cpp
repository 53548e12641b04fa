/*
 * Writes a four-corner textured quad into a RenderMesh as a two-triangle strip, making its managed
 * vertex buffer from the current scene's device on first use.
 */
#include "layers/quad_mesh.h"

#include <cstring>

#include "document/scene_services.h"
#include "platform/gfx/device.h"

namespace lumivane {

void WriteQuadMesh(RenderMesh& mesh, const TexturedQuad& corners) {
    mesh.vertexCount = 4;
    mesh.primitiveType = gfx::PrimitiveType::TriangleStrip;
    mesh.primitiveCount = 2;
    // The buffer is sized for exactly four vertices, so it is made once and then overwritten in
    // place on later calls.
    if (!mesh.vertices) {
        gfx::Device* device = CurrentSceneServices().device;
        if (device == nullptr) {
            return;
        }
        mesh.vertices = device->createVertexBuffer(sizeof(corners), 0, TexturedVertex::kFvf,
                                                   gfx::Pool::Managed);
    }
    // The counts are already set for four vertices even when the lock yields nothing.
    if (void* data = mesh.vertices.lock()) {
        std::memcpy(data, corners.data(), sizeof(corners));
        mesh.vertices.unlock();
    }
}

}  // namespace lumivane
