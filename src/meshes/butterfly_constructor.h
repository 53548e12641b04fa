#pragma once
// Butterflies flying about inside the control's area: a body batch and a wing
// batch (the shared level's texture and mesh).

#include <cstdint>

#include "document/file_link.h"
#include "meshes/object_3d_ctrl.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_ButterflyConstructor : public DS_3D_Obj_Ctrl {
  public:
    SectionTag butterflyTag{u"DS_ButterflyConstructor", 2};

    DS_ImageFileLink bodyTexture{u"common_res.dll", 6};
    DS_MeshFile bodyMesh{u"common_res.dll", 68};
    UINTSclaleTo<float> reservedScaled1{50};  // stored and copied, no effect on playback
    UINTSclaleTo<float> reservedScaled2{50};  // stored and copied, no effect on playback
    float wingScale = 1.0f;                   // uniform scale of each wing node

    // `size` 100 (percent); the shared level's mesh is the wing mesh.
    DS_ButterflyConstructor();

    // Version 1 stores no wing scale. The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("bodyTexture", self.bodyTexture);
        io.Param("bodyMesh", self.bodyMesh);
        io.Param("reservedScaled1", self.reservedScaled1);
        io.Param("reservedScaled2", self.reservedScaled2);
        if (io.version >= 2) {
            io.Float("wingScale", self.wingScale);
        }
        io.Section("base", self.objCtrlTag, [&](auto& base) {
            DS_3D_Obj_Ctrl::Transfer(base, AsBase<DS_3D_Obj_Ctrl>(self));
        });
    }

    // Batch 0 the body (bodyTexture, bodyMesh), batch 1 the wings (texture,
    // mesh), blended.
    void BuildBatches(std::vector<NodeBatch>& batches) override;
    // Each instance's body into batch 0, its wings into batch 1.
    void LinkInstances(const std::vector<std::unique_ptr<FrameNode>>& instances,
                       std::vector<NodeBatch>& batches) override;
    // The body (turned a quarter about y, half size) moved by an AC_Butterfly,
    // with two wing nodes (scaled by wingScale) as its children.
    std::unique_ptr<FrameNode> CreateInstance() override;
    std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
