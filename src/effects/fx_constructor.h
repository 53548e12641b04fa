#pragma once
// Screen effects: constructors that change the look of the background inside
// a painted mask. This header holds their common base and the two
// intermediate bases (direction-based and central effects).
//
// Stored form: each class level's fields come first, then its base level's
// whole section ("base"), down to the DS_ABObj_Constructor section that
// carries the item's name.
//
// At run time a slide asks the item for its runtime object (CreateObject):
// a DS_BrushObj owning a copy of the item, which resolves its mask and its
// effect program through the installed scene services. Each frame the object
// advances the copy and draws it through the layer's drawing services:
// values and textures are set on the shared compiled effect by name, then
// the effect's own quad (the brush mesh, in picture pixels) or the layer's
// picture quad is drawn. An effect whose program cannot be resolved makes
// its object draw nothing. Main thread only.

#include <cstdint>
#include <initializer_list>
#include <memory>

#include "document/brush_mask.h"
#include "document/file_link.h"
#include "document/guid.h"
#include "document/stored_item.h"
#include "effects/grid_mesh.h"
#include "objects/ab_obj_constructor.h"
#include "params/control_holder.h"
#include "params/media_param.h"
#include "params/media_quad.h"
#include "params/media_speed_param.h"
#include "params/scaled_integer.h"
#include "params/scene_time.h"
#include "platform/gfx/effect.h"
#include "platform/gfx/resources.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_ABRender;

class DS_FX_Constructor : public DS_ABObj_Constructor {
  public:
    SectionTag fxTag{u"DS_FX_Constructor", 3};

    MediaSpeedParam speed;                        // value, factor and offset set by each effect
    MediaParamT<std::int32_t> fullScreenPass{0};  // 1: "MainFX" as a chained full-screen pass
    DS_HLSLEffectFile effectFile;                 // each effect sets its own default
    UINTSclaleTo<float> scale{50};                // 0.02 per unit: 1.0
    MediaQuad brushQuad;                          // corners in picture pixels
    MediaParamTB<std::int32_t> reservedValue{0};  // stored and copied, no effect on playback
    Guid maskId;                                  // key of the mask in the document's brush table
    ds_string maskName;
    std::uint8_t maskFlag = 1;

    // Run time. Copies share the mask and the compiled effect; the brush
    // mesh is made again by the copy's InitResources.
    gfx::Texture mask;      // empty when the document has no brush for maskId
    MaskBounds maskBounds;  // where the mask is not transparent (all of it without a mask)
    gfx::Effect effect;     // empty when effectFile cannot be resolved
    GridMesh brushMesh;     // corners from brushQuad

    ~DS_FX_Constructor() override;

    // Clones this item, hands the copy to a new DS_BrushObj and initialises
    // the copy's resources with the brush mask of maskId. Null for effects
    // that have no drawing of their own (Clone answers null).
    std::unique_ptr<DS_ABObj> CreateObject() override;
    // A new mask identity: fresh maskId, empty maskName, maskFlag 1, no mask.
    void RenewId() override;

    // Resolves effectFile through the document resources, then takes
    // `maskTexture`. An effect with a program of its own in the shared
    // module uses that one when the link gives none (a diagnostic when
    // neither can be had, and diagnostics are on). Effects add their
    // textures and brush mesh.
    virtual void InitResources(const gfx::Texture& maskTexture);
    // The runtime object's editing overlay; effects draw none.
    virtual void DrawOverlay(DS_ABRender& /*render*/, std::int32_t /*flag*/) {}
    // Refills brushMesh from brushQuad; corner k samples the picture at its
    // own place, (xk / W, yk / H) with W = brushMeshWidth(), H =
    // brushMeshHeight() (1 while they are 0).
    virtual void RebuildBrushMesh();
    const gfx::Texture& GetMask() const { return mask; }
    // Advances `speed` to `time` (seconds of the slide clock).
    virtual void Advance(SceneTime time);
    // Sets the effect's values and draws; called only while `effect` exists.
    virtual void Render(DS_ABRender& render);
    void SetMask(const gfx::Texture& maskTexture) { mask = maskTexture; }
    // A copy of the whole item (the brush mesh without its buffers). Null at
    // this level: an effect without drawing makes no runtime object.
    virtual std::unique_ptr<DS_FX_Constructor> Clone() const;

    // The picture size that screen texture coordinates divide by. Brush
    // quads are in picture pixels (the layer fits them with the picture),
    // so this is the size of the picture the effect is drawn over; 0 x 0
    // until known. When `render`'s picture has another size, the brush mesh
    // is refilled for it.
    void FollowPictureSize(const DS_ABRender& render);
    std::uint32_t brushMeshWidth() const { return meshWidth_; }
    std::uint32_t brushMeshHeight() const { return meshHeight_; }

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("speed", self.speed);
        io.Param("fullScreenPass", self.fullScreenPass);
        io.GuidValue("maskId", self.maskId);
        io.String("maskName", self.maskName);
        io.Byte("maskFlag", self.maskFlag);
        io.Param("effectFile", self.effectFile);
        if (io.version >= 2) {
            io.Param("scale", self.scale);
        }
        if (io.version >= 3) {
            io.Param("brushQuad", self.brushQuad);
            io.Param("reservedValue", self.reservedValue);
        }
        io.Section("base", self.abobjTag, [&](auto& base) {
            DS_ABObj_Constructor::Transfer(base, AsBase<DS_ABObj_Constructor>(self));
        });
    }

  protected:
    DS_FX_Constructor();
    DS_FX_Constructor(const DS_FX_Constructor&) = default;
    DS_FX_Constructor& operator=(const DS_FX_Constructor&) = default;

    // The speed an effect starts with: stored value and factor (offset 0).
    void SetDefaultSpeed(std::uint32_t stored, float factor);
    void SetDefaultEffect(std::int64_t id);
    // The shared module's program that this effect draws with when its link
    // resolves to nothing or to a file that is not a program of ours.
    void SetFallbackEffect(std::int64_t id) { fallbackEffect_ = id; }

    // Sets a float vector value of the effect.
    void SetValue(const char* valueName, std::initializer_list<float> values) {
        effect.setFloatArray(valueName, values.begin(), static_cast<std::uint32_t>(values.size()));
    }
    // An angle in radians for a periodic function, with whole turns dropped
    // so that it keeps its precision as a float however long the scene runs.
    static float WithoutWholeTurns(double radians);

    // The first texture of the link's texture set; empty when the document
    // resources cannot resolve it.
    static gfx::Texture FirstTexture(const DS_ImageFileLink& link);

    // Makes the brush mesh's buffers for a grid of `columns` x `rows` cells
    // (with the installed device) and fills it.
    void MakeBrushMesh(std::uint32_t columns, std::uint32_t rows);

    // Shared render steps.
    // "Scale" = (aspect / s, 1 / s), "Mask", "Background", technique "MainFX"
    // or "Main" by fullScreenPass, then the picture quad.
    void DrawOverScreen(DS_ABRender& render);
    // "Main" over the brush mesh, or "MainFX" over the picture quad; sets no
    // values.
    void DrawBrushOrScreen(DS_ABRender& render);
    // The brush mesh's world, composed with the scene view, as the device's
    // world transform (for passes that the fixed pipeline transforms).
    void UseBrushMeshWorld() const;
    // Picture width / height; a picture of zero height counts as 1 high.
    static float PictureAspect(const DS_ABRender& render);
    const char* TechniqueByPass() const { return fullScreenPass.value != 0 ? "MainFX" : "Main"; }

  private:
    std::uint32_t meshWidth_ = 0;
    std::uint32_t meshHeight_ = 0;
    std::int64_t fallbackEffect_ = 0;  // 0: none
};

// Effects that displace the picture along a direction (drift, stream).
class DS_DirectionBased : public DS_FX_Constructor {
  public:
    SectionTag directionTag{u"DS_DirectionBased", 1};

    UINTSclaleTo<float> amplitude{0};     // texture units; each effect sets value and factor
    MediaParamT<std::uint32_t> angle{0};  // degrees, counter-clockwise on screen
    Vector4 direction{1, 0, 0, 0};        // unit vector for `angle`; follows every change

    // `direction` = (1, 0, 0, 0) turned about z by (360 - angle) degrees,
    // that is (cos angle, -sin angle): y grows downwards on screen.
    void UpdateDirection();

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("amplitude", self.amplitude);
        io.Param("angle", self.angle);
        if constexpr (Io::kReading) {
            self.UpdateDirection();
        }
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

  protected:
    DS_DirectionBased();
    DS_DirectionBased(const DS_DirectionBased& other);
    DS_DirectionBased& operator=(const DS_DirectionBased& other);

  private:
    ControlHolder directionControl_;  // calls UpdateDirection when `angle` changes
};

// Effects built around a centre point (expand, radial wave, rotation, bend).
class DS_CentralBased : public DS_FX_Constructor {
  public:
    SectionTag centralTag{u"DS_CentralBased", 1};

    // Picture pixels, like the brush quad. The middle is the authoring default;
    // a new item starts at (0, 0, 0) until its creator places it, because the
    // scene size is only known once a background layer has been sized.
    MediaParamT<Vector3> center;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("center", self.center);
        io.Section("base", self.fxTag, [&](auto& base) {
            DS_FX_Constructor::Transfer(base, AsBase<DS_FX_Constructor>(self));
        });
    }

  protected:
    // The shared step of central effects: "Scale" = (aspect / s, 1 / s,
    // s / aspect, s), "Mask", "Background", technique by fullScreenPass and
    // "Center" = CenterInPicture. Draws nothing.
    void SetCentralParameters(DS_ABRender& render);
    // `center` divided by the picture's size (a side of 0 counts as 1).
    Vector2 CenterInPicture(const DS_ABRender& render) const;

    DS_CentralBased() = default;
    DS_CentralBased(const DS_CentralBased&) = default;
    DS_CentralBased& operator=(const DS_CentralBased&) = default;
};

}  // namespace lumivane
