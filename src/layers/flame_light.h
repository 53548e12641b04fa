#pragma once
// The flame layer: a band of animated fire over the lower part of the picture,
// drawn by an embedded fire effect constructor, and a heat-haze distortion of
// the whole slide. With the post-process on (postProcess 1) the picture, the
// fire and the slide's items are drawn off-screen, and DrawBorders ends that
// drawing by putting the frame on the screen through the haze; with it off
// (0, or any other value) the slide is drawn directly and undistorted. A
// distortion effect that cannot be resolved turns the post-process off for
// good. Main thread only.

#include <cstdint>

#include "document/file_link_key.h"
#include "document/stored_item.h"
#include "effects/fire_fx.h"
#include "layers/background_layer.h"
#include "layers/distortion_pass.h"
#include "layers/render_mesh.h"
#include "params/media_param.h"

namespace lumivane {

class DS_FlameLight : public DS_2D_Light {
  public:
    SectionTag flameTag{u"DS_FlameLight", 2};

    MediaParamT<std::int32_t> flameOn{1};
    MediaParamT<std::int32_t> postProcess{1};
    MediaParamT<std::uint32_t> fireOffset{
        0};  // moves the band down by 0.5 % of the picture height per unit
    DS_FireFX fire;
    DistortionPass distortion;
    // Run time: the quad the fire is drawn on, in picture pixels; corners
    // top-left, top-right, bottom-left, bottom-right with texture coordinates
    // (0, 0), (1, 0), (0, 0.95), (1, 0.95).
    RenderMesh fireQuad;
    // Version 1 stores two links where the fire item now is. They are not
    // used; they are kept so that such a layer is written back unchanged.
    FileLinkKey legacyLinkA;
    FileLinkKey legacyLinkB;

    // Version 1 stores the fire's speed among the layer's own fields and no
    // fire item.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("flameOn", self.flameOn);
        io.Param("postProcess", self.postProcess);
        io.Param("fireOffset", self.fireOffset);
        if (io.version < 2) {
            io.Param("legacyFireSpeed", self.fire.speed);
        }
        io.Param("bumpMap", self.distortion.bumpMap);
        io.Param("effectFile", self.distortion.effectFile);
        io.Param("speed", self.distortion.speed);
        io.Param("strength", self.distortion.strength);
        io.Param("bumpScale", self.distortion.bumpScale);
        if (io.version >= 2) {
            io.Section("fire", self.fire.fireTag,
                       [&](auto& inner) { DS_FireFX::Transfer(inner, self.fire); });
        } else {
            io.Link("legacyLinkA", self.legacyLinkA);
            io.Link("legacyLinkB", self.legacyLinkB);
        }
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

    // The plain layer's resources, the distortion (postProcess goes to 0 when
    // its effect is missing), the band and the fire's program and pictures.
    void InitResources() override;
    // This layer's device defaults, the document's device objects and, with
    // the post-process on, the render targets.
    void OnResetDevice() override;
    void OnLostDevice() override;
    // Ends the layer's own off-screen drawing through the haze, then the bands.
    void DrawBorders() override;
    // The picture, then the fire band unless flameOn is 0.
    void DrawPicture(std::int32_t pass) override;
    // The fire's time, the camera, the haze's drift.
    void Update(SceneTime time) override;
    bool NeedsOffscreen() const override { return postProcess.value == 1; }
    // The picture, the haze's quad and the band: 65 % of the picture height
    // tall, its bottom edge 0.5 % of the height lower per fireOffset unit.
    void ReloadPicture() override;

  private:
    void DrawFire();
    bool ready_ = false;  // InitResources has run
};

}  // namespace lumivane
