#pragma once
// The runtime object of the drifting 3D object array: one loaded model and
// texture drawn two-sided at `count` copies, each moved by its own
// DS_LeafFallAnim over the whole scene. The count is taken once, when the
// object is made. Main thread only.

#include <cstdint>
#include <memory>

#include "meshes/drifting_array.h"
#include "meshes/frame_node.h"
#include "objects/ab_obj.h"

namespace lumivane {

class DS_3D_in_2D_array final : public DS_ABObj {
  public:
    // Loads the model and its texture through the current resource cache and
    // makes the copies (at most kMaxMeshInstances).
    explicit DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> constructor);
    ~DS_3D_in_2D_array() override;

    void Draw(DS_ABRender& render) override;
    void DrawOverlay(DS_ABRender& render, std::int32_t flag) override;
    void Update(SceneTime time) override;
    void OnResize() override;

    DS_3D_in_2D_array_Constructor& owner() const;
    // The model's node; its children are the copies, oldest first.
    const FrameNode& node() const { return part_; }
    const MeshBatch& batch() const { return batch_.batch; }

  private:
    void Resize(std::uint32_t n);

    SceneTime driftTime_ = 0;  // the time the copies' animations read
    FrameNode part_;
    NodeBatch batch_;
};

}  // namespace lumivane
