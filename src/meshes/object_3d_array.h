#pragma once
// The runtime object of the 3D object controls (butterflies, clock): `count`
// instance trees, oldest first, moved by their animations every frame and
// drawn batch by batch at the nodes linked to each batch. Instances are
// added at the end and dropped from the front when `count` changes; a
// dropped tree takes its animations and their controls with it. Main thread
// only.

#include <cstdint>
#include <memory>
#include <vector>

#include "meshes/frame_node.h"
#include "meshes/object_3d_ctrl.h"
#include "objects/ab_obj.h"
#include "params/control_holder.h"

namespace lumivane {

class DS_3DObjArray final : public DS_ABObj {
  public:
    // Works on `control` (a copy made for this array): builds its batches,
    // then as many instances as its count asks for.
    explicit DS_3DObjArray(std::unique_ptr<DS_3D_Obj_Ctrl> control);
    ~DS_3DObjArray() override;

    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender& render, std::int32_t flag) override;
    void Update(SceneTime time) override;
    void OnResize() override;
    bool HitTest(std::int32_t x, std::int32_t y) const override;

    // Instances at the end or from the front until there are n (at most
    // kMaxMeshInstances), then the batches are linked again.
    void Resize(std::uint32_t n);

    DS_3D_Obj_Ctrl& control() const;
    const std::vector<std::unique_ptr<FrameNode>>& instances() const { return instances_; }
    const std::vector<NodeBatch>& batches() const { return batches_; }

  private:
    // Declared before the instances: the batches hold references into them.
    std::vector<NodeBatch> batches_;
    std::vector<std::unique_ptr<FrameNode>> instances_;
    ControlHolder countControl_;
};

}  // namespace lumivane
