#pragma once
// The background layer of a slide: its picture and camera. Also the plain
// picture layer of its own and the base of the animated layers. The drawing
// services and the per-frame lifecycle come with the device work.

#include <cstdint>

#include "document/file_link.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "layers/camera.h"

namespace lumivane {

class DS_2D_Light : public DS_IOF_Item {
public:
    SectionTag lightTag{u"DS_2D_Light", 3};

    DS_ImageFileLink picture{u"common_res.dll", 5};
    DSM_Camera camera;

    // Run-time state: the loaded picture's size, the scene size, the picture
    // positions saved around off-screen and pushed-target drawing.
    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t savedMode = 1;
    std::int32_t pushedMode = 1;
    bool inTarget = false;

    // Version 1 stores neither picture nor camera; version 2 no camera.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version >= 2) {
            io.Param("picture", self.picture);
        }
        if (io.version >= 3) {
            io.Section("camera", self.camera.cameraTag,
                       [&](auto& inner) { DSM_Camera::Transfer(inner, self.camera); });
        }
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;
};

// The base level's section inside a derived layer's Transfer.
template <class Io, class Self>
void TransferLayerBase(Io& io, Self& self) {
    io.Section("base", self.lightTag,
               [&](auto& base) { DS_2D_Light::Transfer(base, AsBase<DS_2D_Light>(self)); });
}

}  // namespace lumivane
