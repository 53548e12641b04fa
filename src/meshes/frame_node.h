#pragma once
// The node trees of 3D objects and the mesh batches drawn at their nodes.
// A node is a DS_Frame (local transform, mirror flag, bounding sphere) whose
// mesh world matrix is its combined transform, with an owned animation that
// sets that transform every frame and owned children. A batch is one loaded
// mesh with one texture, drawn at every node linked to it; the links are
// rebuilt whenever the trees change. Main thread only.

#include <memory>
#include <vector>

#include "document/file_link_key.h"
#include "document/resource_cache.h"
#include "layers/render_mesh.h"
#include "objects/sprite_geometry.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

struct FrameNode;

// What moves a node: sets its combined transform from its local one.
class DS_AnimationBase {
  public:
    virtual ~DS_AnimationBase() = default;
    virtual void Animate(FrameNode& node) = 0;
    void SetTime(float t) { time = t; }

    float time = 0;
};

struct FrameNode : DS_Frame {
    Matrix& combined() { return mesh.world; }
    const Matrix& combined() const { return mesh.world; }

    std::unique_ptr<DS_AnimationBase> animation;
    std::vector<std::unique_ptr<FrameNode>> children;
};

// The node's animation (or, without one, its local transform) gives its
// combined transform, then the parent's transform applies after it; the
// children follow in list order.
void UpdateNode(FrameNode& node, const Matrix* parent);

// A batch and the nodes it is drawn at; the layer reads the instances.
struct NodeBatch {
    MeshBatch batch;
    std::vector<const FrameNode*> nodes;

    void ClearNodes();
    void AddNode(const FrameNode& node);
    // The instances' mirror flags as their nodes now have them.
    void SyncMirrorFlags();
};

// Clears the node lists of batches 0 and 1, then links each instance's root
// into batch 0 and its children into batch 1.
void LinkRootsAndChildren(const std::vector<std::unique_ptr<FrameNode>>& instances,
                          std::vector<NodeBatch>& batches);

// Puts a loaded mesh and a texture into a batch: buffers, counts, triangle
// list, texture. An empty mesh leaves the batch without buffers (it draws
// nothing); an empty texture draws the mesh untextured.
void SetBatchMesh(MeshBatch& batch, const LoadedMesh& mesh, gfx::Texture texture);

// Loads a batch from an image link (its first texture) and a mesh link,
// through the installed document resources, and returns the mesh (for its
// bounding sphere). A link that gives no mesh is named in a diagnostic.
LoadedMesh LoadBatch(MeshBatch& batch, const FileLinkKey& image, const FileLinkKey& mesh);

}  // namespace lumivane
