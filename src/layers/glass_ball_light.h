#pragma once
// The glass ball layer: the slide seen through a glass ball in front of a
// backdrop (a two-colour gradient or a second picture), with highlight,
// reflection and shadow pictures over and under the ball. The slide is drawn
// off-screen; the ball's lens shows it through an environment-mapped bump map
// shaped like a hemisphere. Main thread only.

#include <array>
#include <cstdint>

#include "document/file_link.h"
#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "layers/render_vertices.h"
#include "params/media_color.h"
#include "params/media_param.h"
#include "params/point.h"
#include "params/scaled_integer.h"

namespace lumivane {

class DS_GlassBallLight : public DS_2D_Light {
  public:
    DS_GlassBallLight();

    SectionTag glassBallTag{u"DS_GlassBallLight", 1};

    DS_ImageFileLink highlightLink{u"common_res.dll", 58};
    DS_ImageFileLink reflectionLink{u"common_res.dll", 59};
    DS_ImageFileLink shadowLink{u"common_res.dll", 60};
    DS_ImageFileLink backdropLink{u"common_res.dll", 5};
    UINTSclaleTo<float> scrollSpeed{0};        // 1 + 0.02 per unit
    MediaParamTB<Point> ballPosition;          // offset of the ball in pixels
    MediaParamT<std::uint32_t> ballSize{100};  // percent
    MediaParamT<std::uint32_t> refractionAmount{0};
    MediaParamT<std::int32_t> plainDraw{0};  // not stored; non-zero draws like the plain layer
    MediaParamT<std::int32_t> showHighlight{1};
    MediaParamT<std::int32_t> showReflection{1};
    MediaParamT<std::int32_t> showShadow{0};
    MediaParamT<std::int32_t> backdropMode{0};  // 1: the backdrop picture, otherwise the gradient
    MediaParamT<std::int32_t> scrollMode{3};    // 0 none, 1 and 2 scroll, 3 pulse
    MediaColor topColour{0};
    MediaColor bottomColour{0};

    // Run time.
    gfx::Texture bumpTexture;      // 256 x 256 (du, dv), a hemisphere's slopes
    gfx::Texture maskTexture;      // 1024 x 1024 alpha, opaque outside the lens circle
    gfx::Texture gradientTexture;  // 256 x 256 with every mip level
    gfx::Texture highlightTexture;
    gfx::Texture reflectionTexture;
    gfx::Texture shadowTexture;
    gfx::Texture backdropPicture;  // the backdrop link's picture
    std::uint32_t backdropWidth = 0;
    std::uint32_t backdropHeight = 0;
    gfx::Texture backdropTexture;  // drawn as backdrop: the picture or the gradient
    std::array<ScreenColorQuad, 4> bands{};
    ScreenTexturedQuad backdropQuad{};
    ScreenTexturedQuad scrollQuadA{};
    ScreenTexturedQuad scrollQuadB{};
    gfx::VertexBuffer ballQuad;  // 4 two-textured vertices, a strip
    gfx::VertexBuffer shadowQuad;
    float pulse = 0;  // -1 ... 1
    std::int32_t backdropModeInForce = 2;
    std::int32_t savedModeInForce = 2;
    bool inOwnTarget = false;
    std::int32_t savedWidth = 0;
    std::int32_t savedHeight = 0;
    float backdropScaleX = 1;
    float backdropScaleY = 1;
    float backdropOffsetX = 0;
    float backdropOffsetY = 0;
    float lensFractionX = 1;
    float lensFractionY = 1;
    float cameraDistance = -600;
    float lensMagnification = 1;
    float pulseAmount = 0.125f;
    Matrix lensTransform = Matrix::identity();
    // The scroll phase, kept within one period (it only feeds fractions),
    // and the time of the last update (negative before the first).
    double scrollPhase = 0;
    SceneTime scrollLastTime = -1;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("highlightLink", self.highlightLink);
        io.Param("reflectionLink", self.reflectionLink);
        io.Param("shadowLink", self.shadowLink);
        io.Param("backdropLink", self.backdropLink);
        io.Param("scrollSpeed", self.scrollSpeed);
        io.Param("ballPosition", self.ballPosition);
        io.Param("ballSize", self.ballSize);
        io.Param("refractionAmount", self.refractionAmount);
        io.Param("showHighlight", self.showHighlight);
        io.Param("showReflection", self.showReflection);
        io.Param("showShadow", self.showShadow);
        io.Param("backdropMode", self.backdropMode);
        io.Param("scrollMode", self.scrollMode);
        io.Param("topColour", self.topColour);
        io.Param("bottomColour", self.bottomColour);
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

    void PushTarget(const gfx::Texture& target, std::int32_t mode) override;
    void PopTarget() override;
    // The plain layer's resources, the ball's maps and quads, the overlays
    // and the backdrop.
    void InitResources() override;
    void OnResetDevice() override;
    // The backdrop, the lens over the slide drawn off-screen, the overlays
    // and the bands; with plainDraw only the plain layer's bands.
    void DrawBorders() override;
    void DrawPicture(std::int32_t pass) override;
    // The camera, the geometry and the backdrop's scroll or pulse.
    void Update(SceneTime time) override;
    void SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight) override;
    void SetPicturePosition(std::int32_t mode) override;
    bool NeedsOffscreen() const override { return plainDraw.value == 0; }

    // Which lens pass SetBallTransforms prepares.
    enum class BallPass { Lens, Overlay };
    // World, view and projection of the ball and the lens texture transform
    // of stage 1 (set on the device too).
    void SetBallTransforms(gfx::Device& device, BallPass pass);

  private:
    // Backdrop placement, lens fractions, bands and ball parameters for a
    // scene of w x h.
    void Geometry(std::int32_t w, std::int32_t h);
    void BallParameters();
    // The back buffer's size, or the scene's while drawing into a target.
    float BufferWidth() const;
    float BufferHeight() const;
    void DrawScreenQuad(gfx::Device& device, const ScreenTexturedQuad& quad,
                        const gfx::Texture& texture);
    void DrawBall(gfx::Device& device, const gfx::VertexBuffer& quad, const gfx::Texture& texture);
    bool ready_ = false;
};

}  // namespace lumivane
