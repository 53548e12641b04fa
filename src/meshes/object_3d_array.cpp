/*
 * Turns a 3D object control into its runtime array and runs it. CreateObject clones the control;
 * the array builds its batches, then Resize makes the instance trees and asks the control to link
 * them. Every Update advances the control's clock, moves each tree and refreshes mirror flags
 * before Draw sends each batch to the layer. Batch links are cleared before any tree is dropped.
 */
#include "meshes/object_3d_array.h"

#include <algorithm>
#include <string>
#include <utility>

#include "layers/ab_render.h"
#include "params/function_controls.h"
#include "platform/system/diagnostics.h"

namespace lumivane {

std::unique_ptr<DS_ABObj> DS_3D_Obj_Ctrl::CreateObject() {
    std::unique_ptr<DS_3D_Obj_Ctrl> copy = Clone();
    if (!copy) {
        return nullptr;
    }
    return std::make_unique<DS_3DObjArray>(std::move(copy));
}

// By default the batches stay unlinked after every resize.
void DS_3D_Obj_Ctrl::LinkInstances(const std::vector<std::unique_ptr<FrameNode>>&,
                                   std::vector<NodeBatch>&) {}

bool DS_3D_Obj_Ctrl::OverlayFlag(std::int32_t) const {
    return false;
}

std::uint32_t CapMeshInstances(std::uint32_t n, const ds_string& itemName) {
    if (n > kMaxMeshInstances && DiagnosticsEnabled()) {
        Diagnose("3D object \"" + ToUtf8(itemName) + "\": " + std::to_string(n) + " asked for, " +
                 std::to_string(kMaxMeshInstances) + " shown");
    }
    // E.g. 12000 asked for gives 10000, with a diagnostic when diagnostics are on.
    return std::min(n, kMaxMeshInstances);
}

DS_3DObjArray::DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> control)
    : DS_ABObj(std::move(control)) {
    DS_3D_Obj_Ctrl& c = this->control();
    // The batches come first so that Resize, run for the bound count, can link the new instances
    // into them.
    c.BuildBatches(batches_);
    BindValue(
        c.count, [](DS_3DObjArray& self, std::uint32_t n) { self.Resize(n); }, *this,
        countControl_);
}

DS_3DObjArray::~DS_3DObjArray() {
    // The batches point into the trees; let go of them first.
    for (NodeBatch& batch : batches_) {
        batch.ClearNodes();
    }
    instances_.clear();
}

DS_3D_Obj_Ctrl& DS_3DObjArray::control() const {
    return static_cast<DS_3D_Obj_Ctrl&>(*constructor());
}

void DS_3DObjArray::Resize(std::uint32_t n) {
    n = CapMeshInstances(n, control().name);
    // The batches' links may point into trees about to go.
    for (NodeBatch& batch : batches_) {
        batch.ClearNodes();
    }
    DS_3D_Obj_Ctrl& c = control();
    while (instances_.size() < n) {
        instances_.push_back(c.CreateInstance());
    }
    if (instances_.size() > n) {
        // Drops the oldest from the front: 5 instances and n = 3 erase the first two.
        instances_.erase(instances_.begin(),
                         instances_.begin() + static_cast<std::ptrdiff_t>(instances_.size() - n));
    }
    c.LinkInstances(instances_, batches_);
}

void DS_3DObjArray::Draw(DS_ABRender& render) {
    for (const NodeBatch& batch : batches_) {
        render.DrawMeshInstances(batch.batch);
    }
}

void DS_3DObjArray::DrawOverlay(DS_ABRender& render, std::int32_t flag) {
    AreaQuad area;
    control().GetAreaQuad(area);
    const AreaOverlayQuad quad = OverlayQuadOf(area);
    // The clock's square is drawn with steady handles.
    render.DrawAreaOverlay(quad, flag != 0, control().OverlayFlag(flag));
}

void DS_3DObjArray::Update(SceneTime time) {
    control().AdvanceTime(time);
    for (const std::unique_ptr<FrameNode>& root : instances_) {
        // Roots get no parent matrix; their animations run inside UpdateNode.
        UpdateNode(*root, nullptr);
    }
    for (NodeBatch& batch : batches_) {
        // After the trees move, so any mirror change an animation made this frame is the one
        // drawn.
        batch.SyncMirrorFlags();
    }
}

void DS_3DObjArray::OnResize() {
    control().SyncAreaPixels();
}

bool DS_3DObjArray::HitTest(std::int32_t x, std::int32_t y) const {
    return control().HitTest(static_cast<float>(x), static_cast<float>(y));
}

}  // namespace lumivane
