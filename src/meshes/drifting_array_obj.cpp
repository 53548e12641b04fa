/*
 * Runs a drifting array during playback. The object owns its own copy of the constructor. It loads
 * one mesh and texture into a single batch and keeps a part node whose children are the copies.
 * Each copy is animated by a DS_LeafFallAnim that reads the shared drift settings and driftTime_.
 * Update stores the scene time first, then updates the whole part tree, so every copy moves with
 * the same time.
 */
#include "meshes/drifting_array_obj.h"

#include <string>
#include <utility>

#include "document/resource_cache.h"
#include "layers/ab_render.h"
#include "meshes/leaf_fall_animation.h"
#include "meshes/object_3d_ctrl.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

namespace {

// Passed to LoadMesh as the vertex size.
constexpr std::uint32_t kMeshVertexSize = 32;

}  // namespace

std::unique_ptr<DS_ABObj> DS_3D_in_2D_array_Constructor::CreateObject() {
    // A deep copy, so later edits to the editor's constructor do not reach a running object.
    return std::make_unique<DS_3D_in_2D_array>(
        std::make_unique<DS_3D_in_2D_array_Constructor>(*this));
}

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> constructor)
    : DS_ABObj(std::move(constructor)) {
    const DS_3D_in_2D_array_Constructor& c = owner();
    LoadedMesh mesh;
    gfx::Texture texture;
    // With no current cache, the mesh and texture stay empty and the diagnostics report nothing to
    // draw.
    if (ResourceCache* cache = ResourceCache::Current()) {
        texture = cache->LoadTexture(c.texture).texture;
        mesh = cache->LoadMesh(c.mesh, kMeshVertexSize);
    }
    if (DiagnosticsEnabled()) {
        const std::string name = "drifting array \"" + ToUtf8(c.name) + "\": ";
        if (!mesh.vertexBuffer) {
            Diagnose(name + "its mesh gives nothing to draw");
        } else if (!(mesh.radius > 0)) {
            Diagnose(name +
                     "its mesh has no extent; the copies are scaled as if its radius were 1");
        }
    }
    SetBatchMesh(batch_.batch, mesh, std::move(texture));
    part_.radius = mesh.radius;
    part_.centre = mesh.centre;
    // Runs after the part's radius and centre are set, because each new copy copies them.
    Resize(c.count.value);
}

DS_3D_in_2D_array::~DS_3D_in_2D_array() {
    // The batch's node list is emptied before the part and its children go.
    batch_.ClearNodes();
}

DS_3D_in_2D_array_Constructor& DS_3D_in_2D_array::owner() const {
    return static_cast<DS_3D_in_2D_array_Constructor&>(*constructor());
}

void DS_3D_in_2D_array::Resize(std::uint32_t n) {
    // The requested count may be lowered here, with the name passed along.
    n = CapMeshInstances(n, owner().name);
    // All nodes are cleared and added again because growing or erasing children invalidates the
    // batch's earlier entries.
    batch_.ClearNodes();
    auto& children = part_.children;
    while (children.size() < n) {
        auto copy = std::make_unique<FrameNode>();
        copy->radius = part_.radius;
        copy->centre = part_.centre;
        // Moves the mesh centre to the copy's origin, so the animation positions the centre
        // itself.
        copy->local = translation(-part_.centre.x, -part_.centre.y, -part_.centre.z);
        // Every copy refers to the same drift settings and time, both members of this object, so
        // one change reaches them all.
        copy->animation = std::make_unique<DS_LeafFallAnim>(owner().drift, driftTime_);
        children.push_back(std::move(copy));
    }
    if (children.size() > n) {
        // Shrinking removes from the front, so the copies kept are the most recently added ones.
        children.erase(children.begin(),
                       children.begin() + static_cast<std::ptrdiff_t>(children.size() - n));
    }
    for (const std::unique_ptr<FrameNode>& copy : children) {
        batch_.AddNode(*copy);
    }
}

void DS_3D_in_2D_array::Draw(DS_ABRender& render) {
    render.DrawMeshInstancesTwoSided(batch_.batch);
}

void DS_3D_in_2D_array::DrawOverlay(DS_ABRender&, std::int32_t) {}

void DS_3D_in_2D_array::Update(SceneTime time) {
    // The time is stored before the tree update, because the animations read it during UpdateNode.
    driftTime_ = time;
    UpdateNode(part_, nullptr);
}

void DS_3D_in_2D_array::OnResize() {}

}  // namespace lumivane
