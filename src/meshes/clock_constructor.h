#pragma once
// An analogue clock on the picture: a dial batch (the shared level's texture
// and mesh) and a hands batch on the same mesh.

#include <cstdint>

#include "document/file_link.h"
#include "meshes/object_3d_ctrl.h"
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

    // The base level's section comes last.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("clockRect", self.clockRect);
        io.Param("handsTexture", self.handsTexture);
        io.Section("base", self.objCtrlTag, [&](auto& base) {
            DS_3D_Obj_Ctrl::Transfer(base, AsBase<DS_3D_Obj_Ctrl>(self));
        });
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

}  // namespace lumivane
