#pragma once
// An analogue clock on the picture: a dial batch (the shared level's texture
// and mesh) and a hands batch on the same mesh.

#include <cstdint>

#include "document/file_link.h"
#include "meshes/object_3d_ctrl.h"
#include "params/control_holder.h"
#include "params/media_rectangle.h"

namespace lumivane {

class DS_ClockConstructor : public DS_3D_Obj_Ctrl {
  public:
    SectionTag clockTag{u"DS_ClockConstructor", 1};

    // The clock's square in pixels; extraA, extraB hold its centre, and the
    // four edges follow the centre +- size / 2 while the clock runs.
    MediaRectangle clockRect;
    DS_ImageFileLink handsTexture{u"common_res.dll", 72};

    // `size` 400 (the clock's width in pixels), the dial texture and the flat
    // mesh shared by dial and hands. The centre belongs at the middle of the
    // scene, (W / 2, H / 2); no scene size reaches constructors yet, so it
    // starts at (0, 0).
    DS_ClockConstructor();
    // A copy takes the stored values; its batches are its own.
    DS_ClockConstructor(const DS_ClockConstructor& other);

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("clockRect", self.clockRect);
        io.Param("handsTexture", self.handsTexture);
        io.Section("base", self.objCtrlTag, [&](auto& base) {
            DS_3D_Obj_Ctrl::Transfer(base, AsBase<DS_3D_Obj_Ctrl>(self));
        });
    }

    // Corners (left, bottom), (left, top), (right, bottom), (right, top) of clockRect.
    void GetAreaQuad(AreaQuad& out) const override;
    bool HitTest(float x, float y) const override;
    // Batch 0 the dial (texture, mesh), batch 1 the hands (handsTexture, mesh),
    // both blended. The dial's batch is loaded again whenever `texture` changes.
    void BuildBatches(std::vector<NodeBatch>& batches) override;
    // Each clock's root into batch 0, its hands into batch 1.
    void LinkInstances(const std::vector<std::unique_ptr<FrameNode>>& instances,
                       std::vector<NodeBatch>& batches) override;
    // The dial (a hundredth of the piece, laid flat on the picture) placed by
    // an AC_Static, with the hour and the minute hand as its children.
    std::unique_ptr<FrameNode> CreateInstance() override;
    bool OverlayFlag(std::int32_t flag) const override;
    std::unique_ptr<DS_3D_Obj_Ctrl> Clone() const override;

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

  private:
    void ReloadDial();

    std::vector<NodeBatch>* batches_ = nullptr;  // the runtime array's, once built
    ControlHolder textureControl_;
};

}  // namespace lumivane
