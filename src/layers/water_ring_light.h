#pragma once
// The water ring layer: the picture, or the whole slide (mode 1, drawn
// off-screen first), seen through a rippling height-field water surface hit
// by raindrops at a steady rate. Four simulation steps run per frame,
// whatever the frame rate; the surface is lit by one directional light with
// a specular highlight. Main thread only.

#include <cstdint>

#include "document/stored_item.h"
#include "layers/background_layer.h"
#include "layers/water_surface.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"
#include "platform/gfxutil/vector.h"

namespace lumivane {

class DS_WaterRingLight : public DS_2D_Light {
  public:
    DS_WaterRingLight();

    SectionTag waterRingTag{u"DS_WaterRingLight", 2};

    MediaParamT<std::int32_t> mode{0};  // 1: the whole slide under water, otherwise the picture
    MediaParamT<std::uint32_t> waveSpeed{0};
    MediaParamT<std::uint32_t> rowDensity{0};
    MediaParamT<std::uint32_t> resolution{0};
    MediaParamT<std::uint32_t> dropStrength{50};
    MediaParamT<std::uint32_t> damping{50};
    MediaParamT<std::uint32_t> depth{20};
    UINTSclaleTo<float> dropRate{30};   // 1/60 per unit: drops per second
    UINTSclaleTo<float> specular{90};   // 0.01 per unit
    UINTSclaleTo<float> shininess{50};  // 0.8 per unit

    // Run time: the light of the surface, the camera over it, the surface
    // and the time of the last drop.
    Vector3 lightDirection{0.5f, -1.0f, 1.0f};
    Vector4 lightColour{1.0f, 1.0f, 1.0f, 1.0f};
    Matrix world = Matrix::identity();
    Matrix waterView = Matrix::identity();
    Matrix eyeMatrix = Matrix::identity();  // its translation row is the eye point
    Matrix waterProjection = Matrix::identity();
    WaterSurface surface;
    SceneTime lastDrop = 0;
    std::int32_t storedWidth = 0;  // the size last given to SetSceneSize
    std::int32_t storedHeight = 0;

    // Version 1 stores only `mode`.
    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        if (io.version >= 2) {
            io.Param("waveSpeed", self.waveSpeed);
            io.Param("rowDensity", self.rowDensity);
            io.Param("resolution", self.resolution);
            io.Param("dropStrength", self.dropStrength);
            io.Param("damping", self.damping);
            io.Param("depth", self.depth);
            io.Param("dropRate", self.dropRate);
            io.Param("specular", self.specular);
            io.Param("shininess", self.shininess);
        }
        io.Param("mode", self.mode);
        TransferLayerBase(io, self);
    }

    void Read(DS_IOF_Virtual& ar, std::uint32_t version);
    void Save(DS_IOF_Virtual& ar) const override;
    void VisitFields(FieldVisitor& visitor, const char* key) override;

    // The plain layer's resources, the surface's factors, the eye and the grid.
    void InitResources() override;
    // Light, material and states; the grid's buffers; the targets for mode 1.
    void OnResetDevice() override;
    void OnLostDevice() override;
    // Mode 1: ends the off-screen drawing through the water; then the bands.
    void DrawBorders() override;
    // Mode 1: the picture off-screen; otherwise the picture through the water.
    void DrawPicture(std::int32_t pass) override;
    // The camera, the drops due, four simulation steps and the vertices.
    void Update(SceneTime time) override;
    // Also sets the water's projection for the size (a zero side only records it).
    void SetSceneSize(std::int32_t sceneWidth, std::int32_t sceneHeight) override;
    void SetPicturePosition(std::int32_t mode) override;
    bool NeedsOffscreen() const override { return mode.value == 1; }

    // The water's projection for a scene of sceneWidth x sceneHeight.
    Matrix WaterProjection(std::int32_t sceneWidth, std::int32_t sceneHeight) const;
    // The view that lays the surface over the fitted picture.
    Matrix WaterViewForScene() const;

  private:
    void RebuildGrid();
    void DrawWater(gfx::Device& device, const gfx::Texture& texture);
    float PictureAspectOrOne() const;
};

}  // namespace lumivane
