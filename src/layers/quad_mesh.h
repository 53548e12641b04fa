#pragma once
// Four-corner meshes that a layer rewrites when its picture changes (the fire
// band, the heat haze's quad): a two-triangle strip of position and texture
// coordinate vertices in a managed buffer, so it survives device resets.

#include "layers/render_mesh.h"
#include "layers/render_vertices.h"

namespace lumivane {

// Writes `corners` into `mesh` (strip order), making its vertex buffer with
// the installed device the first time. Without a device, or when the buffer
// cannot be made or locked, the mesh keeps what it had.
void WriteQuadMesh(RenderMesh& mesh, const TexturedQuad& corners);

}  // namespace lumivane
