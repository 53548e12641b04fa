#pragma once
// The background layer of a slide: its picture, fitted to the screen and
// panned by the camera, with bands around it; the render context that the
// slide's items draw through (DS_ABRender); and the base of the animated
// layers, which override the per-frame hooks. Device and resources come from
// the installed scene services; without them the layer loads and draws
// nothing. Main thread only.

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "document/file_link.h"
#include "document/item.h"
#include "document/stored_item.h"
#include "layers/ab_render.h"
#include "layers/camera.h"
#include "layers/render_target_pair.h"
#include "layers/scene_view.h"
#include "params/control_holder.h"
#include "params/scene_time.h"

namespace lumivane {

class DS_ABObj;

class DS_2D_Light : public DS_ABRender {
  public:
    DS_2D_Light();
    ~DS_2D_Light() override;
    DS_2D_Light(const DS_2D_Light&) = delete;
    DS_2D_Light& operator=(const DS_2D_Light&) = delete;

    SectionTag lightTag{u"DS_2D_Light", 3};

    DS_ImageFileLink picture{u"common_res.dll", 5};
    DSM_Camera camera;

    // The picture quad covers (0, 0)-(pictureWidth, pictureHeight), corners
    // bottom-left, top-left, bottom-right, top-right.
    RenderMesh pictureQuad;
    gfx::Texture pictureTexture;
    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    float pictureAspect = 1;  // height / width
    gfx::Texture sourceTexture;
    // The area overlay's corner handles; the player carries no pictures for
    // them, so they draw untextured.
    std::array<gfx::Texture, 4> handleTextures;
    gfx::Texture areaHandleTexture;
    // This layer's band texture (the camera's border link).
    gfx::Texture borderTexture;
    std::int32_t savedMode = kFit;
    std::int32_t pushedMode = kFit;
    RenderTargetPair targets;
    std::int32_t width = 0;  // scene size in pixels
    std::int32_t height = 0;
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

    // Drawing services.
    void PushTarget(const gfx::Texture& target, std::int32_t mode) override;
    void PopTarget() override;
    void DrawAreaOverlay(const AreaOverlayQuad& quad, bool selected, bool steady) override;
    void DrawIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) override;
    void DrawWithEffect(const RenderMesh& mesh, gfx::Effect& effect) override;
    void DrawColoredIndexed(const RenderMesh& mesh, gfx::Effect* effect,
                            std::uint32_t primitives) override;
    void DrawColoredIndexedWithEffect(const RenderMesh& mesh, gfx::Effect& effect) override;
    void DrawSpriteArray(const RenderMesh& mesh, const gfx::Texture& frame,
                         const gfx::Texture& mask, std::int32_t blendMode) override;
    void DrawMeshInstances(const MeshBatch& batch) override;
    void DrawMesh(const MeshObject& object) override;
    void DrawMeshInstancesTwoSided(const MeshBatch& batch) override;
    void DrawPulsingQuad(const PulsingQuad& quad, const gfx::Texture& source, bool pulse) override;
    void LimitMaskedDraws(const MaskBounds* bounds) override;
    gfx::Texture& GetSourceTexture() override { return sourceTexture; }
    RenderMesh& GetPictureQuad() override { return pictureQuad; }
    std::uint32_t GetPictureWidth() const override { return pictureWidth; }
    std::uint32_t GetPictureHeight() const override { return pictureHeight; }

    // Lifecycle, called by the slide.
    // Once after loading: picture, picture quad, band texture.
    virtual void InitResources();
    // Device defaults and the document's device objects.
    virtual void OnResetDevice();
    virtual void OnLostDevice();
    virtual void DrawBorders();
    // Clears the current target and draws the picture.
    virtual void DrawPicture(std::int32_t pass);
    // Advances the camera to `time` (seconds).
    virtual void Update(SceneTime time);
    virtual void SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight);
    // 0 stretch, 1 fit, 2 fill.
    virtual void SetPicturePosition(std::int32_t mode);
    virtual std::int32_t ReservedA(std::int32_t, std::int32_t, std::int32_t) { return 0; }
    virtual std::int32_t ReservedB(std::int32_t) { return 0; }
    virtual bool ReservedC() { return false; }
    virtual bool ReservedD() { return true; }
    virtual bool IsCameraRunning() const { return camera.state.value == 1; }
    // The slide's black veil, vertex colours with alpha.
    virtual void DrawTransition(const ScreenColorQuad& quad);
    // The desktop-icon overlay over the finished frame: its areas as one triangle list (three
    // vertices a triangle), drawn in one call.
    virtual void DrawIconLayer(std::span<const ScreenTexturedVertex> triangles,
                               const gfx::Texture& icons);
    // Draws the items from the last to the first; `copies` items (and the
    // layer, when it needs off-screen drawing) read the picture drawn so far.
    virtual void DrawItems(const std::vector<std::shared_ptr<DS_ABObj>>& items,
                           std::int32_t copies);
    virtual void BeginOffscreen();
    virtual gfx::Texture SwapTargets();
    virtual RenderTargetPair& EndOffscreen(bool clear);
    virtual bool NeedsOffscreen() const { return false; }
    virtual void ReloadPicture();

    // Makes the camera run from the start of its segment; true when it was
    // running already.
    bool Activate();
    // The size the slide's items place themselves in (published as the
    // current scene size): the picture's, or the scene's while there is no
    // picture.
    SceneSize DesignSize() const;

  protected:
    // Recomputes the scene view for the layer's size (or the pushed
    // target's) in `mode`; rebuilds the screen mapping outside targets.
    void Refit(std::int32_t mode);
    // True while drawing goes to the render targets.
    bool offscreen() const { return offscreen_; }
    // Makes the render targets at the back buffer's size unless they exist;
    // false when the device cannot (then not tried again until a reset).
    bool EnsureTargets();
    // After a reset: a pair of another size than the back buffer is let go,
    // and making the pair may be tried again.
    void RenewTargets(const gfx::Device& device);

  private:
    void WritePictureQuad();
    // For a draw of `mesh` through `effect`: limits the device to the
    // masked draws' rectangle when one applies (undone by EndLimitedDraw);
    // false when the draw would change nothing.
    bool BeginLimitedDraw(gfx::Device& device, const RenderMesh& mesh, const gfx::Effect& effect);
    void EndLimitedDraw(gfx::Device& device);

    ControlHolder holder_;
    bool initialized_ = false;
    bool offscreen_ = false;
    bool targetsFailed_ = false;
    std::optional<MaskBounds> maskedDrawBounds_;
    bool scissoring_ = false;
};

// The base level's section inside a derived layer's Transfer.
template <class Io, class Self>
void TransferLayerBase(Io& io, Self& self) {
    io.Section("base", self.lightTag,
               [&](auto& base) { DS_2D_Light::Transfer(base, AsBase<DS_2D_Light>(self)); });
}

}  // namespace lumivane
