#pragma once
// The drawing services that scene items draw through: the background layer
// sets transforms and device state and keeps the chain of off-screen
// textures that screen effects read and write. Meshes are in picture pixels;
// the layer composes them with the scene view. Main thread only; an empty
// mesh, texture or effect draws nothing.

#include <array>
#include <cstdint>

#include "document/brush_mask.h"
#include "document/item.h"
#include "layers/render_mesh.h"
#include "layers/render_vertices.h"
#include "platform/gfx/effect.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

// An emission area's outline: four coloured corners in strip order (left
// bottom, left top, right bottom, right top) and the area's transform.
struct AreaOverlayQuad {
    Matrix world = Matrix::identity();
    std::array<ColoredVertex, 4> corners{};
};

// The overlay of an area's corners (in strip order, as TexturedQuad holds
// them), in 0x88000000.
inline AreaOverlayQuad OverlayQuadOf(const TexturedQuad& area) {
    AreaOverlayQuad quad;
    for (std::size_t i = 0; i < quad.corners.size(); ++i) {
        quad.corners[i] = ColoredVertex{area[i].x, area[i].y, area[i].z, 0x88000000};
    }
    return quad;
}

// A textured quad drawn with a texture-factor alpha.
struct PulsingQuad {
    Matrix world = Matrix::identity();
    TexturedQuad corners{};
};

class DS_ABRender : public DS_IOF_Item {
  public:
    // Drawing into `target` (a render-target texture the caller has bound):
    // the scene view is fitted to the target's size in `mode` until PopTarget.
    virtual void PushTarget(const gfx::Texture& target, std::int32_t mode) = 0;
    virtual void PopTarget() = 0;
    // An emission area with corner handles; `selected` draws the handles only.
    virtual void DrawAreaOverlay(const AreaOverlayQuad& quad, bool selected, bool steady) = 0;
    // Indexed triangles (position + texture coordinate), once per pass of the
    // effect's current technique; the world transform is left as it is.
    virtual void DrawIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) = 0;
    // Non-indexed, once per pass, world = the mesh's composed with the view.
    virtual void DrawWithEffect(const RenderMesh& mesh, gfx::Effect& effect) = 0;
    // PCT quads: `primitives` indexed triangles once per pass, or without an
    // effect alpha blended with colour and alpha from the texture.
    virtual void DrawColoredIndexed(const RenderMesh& mesh, gfx::Effect* effect,
                                    std::uint32_t primitives) = 0;
    virtual void DrawColoredIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) = 0;
    // A sprite field's PCT quads (world = the mesh's composed with the view):
    // texture times vertex colour, alpha blended when `blendMode` is 0 or
    // there is a mask, else additive; a mask texture draws the quads again
    // with the mask's colours (additive when `blendMode` is 1). An empty
    // frame texture draws nothing.
    virtual void DrawSpriteArray(const RenderMesh& mesh, const gfx::Texture& frame,
                                 const gfx::Texture& mask, std::int32_t blendMode) = 0;
    virtual void DrawMeshInstances(const MeshBatch& batch) = 0;
    virtual void DrawMesh(const MeshObject& object) = 0;
    virtual void DrawMeshInstancesTwoSided(const MeshBatch& batch) = 0;
    // With `pulse` the quad's alpha pulses over time; else it is drawn opaque.
    virtual void DrawPulsingQuad(const PulsingQuad& quad, const gfx::Texture& source,
                                 bool pulse) = 0;
    // Until called again with null: draws through an effect whose current
    // technique is masked change only the screen rectangle over `bounds` of
    // the picture (fractions of its size), and nothing when they are empty.
    // The effect's mask must be read at the picture fraction of each point.
    virtual void LimitMaskedDraws(const MaskBounds* bounds) = 0;
    // What the next screen effect reads as its background.
    virtual gfx::Texture& GetSourceTexture() = 0;
    virtual RenderMesh& GetPictureQuad() = 0;
    virtual std::uint32_t GetPictureWidth() const = 0;
    virtual std::uint32_t GetPictureHeight() const = 0;
};

}  // namespace lumivane
