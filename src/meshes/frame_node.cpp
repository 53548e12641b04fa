/*
 * Walks node trees to set each node's combined transform, keeps each batch's node list and
 * instance list in step, and fills batches from loaded meshes. UpdateNode must run before
 * SyncMirrorFlags and drawing, since instances point at the matrices it writes. Links must be
 * cleared before the nodes they point at go.
 */
#include "meshes/frame_node.h"

#include <string>
#include <utility>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

void UpdateNode(FrameNode& node, const Matrix* parent) {
    if (node.animation) {
        node.animation->Animate(node);
    } else {
        node.combined() = node.local;
    }
    if (parent != nullptr) {
        // The parent applies after the node's own transform; a root (null parent) keeps what its
        // animation or local transform gave.
        node.combined() = node.combined() * *parent;
    }
    for (const std::unique_ptr<FrameNode>& child : node.children) {
        // Each child is updated only after its parent's combined transform is final, and takes it
        // as its parent.
        UpdateNode(*child, &node.combined());
    }
}

void NodeBatch::ClearNodes() {
    nodes.clear();
    batch.instances.clear();
}

void NodeBatch::AddNode(const FrameNode& node) {
    nodes.push_back(&node);
    // The instance keeps a pointer to the node's matrix, so the node must outlive this link.
    batch.instances.push_back({&node.combined(), node.mirror != 0});
}

void NodeBatch::SyncMirrorFlags() {
    for (std::size_t i = 0; i < nodes.size(); ++i) {
        // Relies on nodes and instances staying parallel, index for index, as AddNode and
        // ClearNodes keep them.
        batch.instances[i].mirrored = nodes[i]->mirror != 0;
    }
}

void LinkRootsAndChildren(const std::vector<std::unique_ptr<FrameNode>>& instances,
                          std::vector<NodeBatch>& batches) {
    for (NodeBatch& batch : batches) {
        batch.ClearNodes();
    }
    // With fewer than two batches every node list stays empty.
    if (batches.size() < 2) {
        return;
    }
    for (const std::unique_ptr<FrameNode>& root : instances) {
        batches[0].AddNode(*root);
        for (const std::unique_ptr<FrameNode>& child : root->children) {
            // Only direct children are linked; deeper nodes are in no batch.
            batches[1].AddNode(*child);
        }
    }
}

void SetBatchMesh(MeshBatch& batch, const LoadedMesh& mesh, gfx::Texture texture) {
    RenderMesh& m = batch.mesh;
    m.vertices = mesh.vertexBuffer;
    m.vertexCount = mesh.vertexCount;
    m.indices = mesh.indexBuffer;
    // Without both buffers the count is 0, so the indexed draw has no primitives.
    m.indexedPrimitiveCount = mesh.vertexBuffer && mesh.indexBuffer ? mesh.faceCount : 0;
    m.primitiveType = gfx::PrimitiveType::TriangleList;
    m.texture = std::move(texture);
}

LoadedMesh LoadBatch(MeshBatch& batch, const FileLinkKey& image, const FileLinkKey& mesh) {
    DocumentResources* resources = CurrentSceneServices().resources;
    if (resources == nullptr) {
        SetBatchMesh(batch, {}, {});
        return {};
    }
    const TextureSet& set = resources->GetTextureSet(image);
    LoadedMesh loaded = resources->GetMesh(mesh);
    if (!loaded.vertexBuffer && DiagnosticsEnabled()) {
        Diagnose("3D object: the mesh link (" + ToUtf8(mesh.path) + ", " +
                 std::to_string(mesh.number) + ") gives no mesh; its batch draws nothing");
    }
    SetBatchMesh(batch, loaded, set.empty() ? gfx::Texture{} : set.textures.front());
    return loaded;
}

}  // namespace lumivane
