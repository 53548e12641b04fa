// The water ring layer on the OpenGL device (headless): the specular light of
// a flat and of a tilted surface over a black picture (the picture adds
// nothing, so each pixel is the highlight alone), and the whole slide seen
// through the water in mode 1.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <memory>

#include "layers/water_ring_light.h"
#include "slideshow/playback_gl_fixture.h"
#include "slideshow/scene_fixture.h"

namespace lumivane {
namespace {

using test::AddPicture;
using test::MakeImage;

class WaterRingFrames : public test::PlaybackGlFixture {
  protected:
    DS_WaterRingLight& Start(std::uint32_t picture) {
        Open(64, 64);
        SceneDocument document;
        auto slide = test::MakeSlide(0, 10, 0);
        auto layer = std::make_shared<DS_WaterRingLight>();
        layer->picture.Set(
            AddPicture(document, u"p.png", MakeImage(64, 64, [=](auto, auto) { return picture; })),
            nullptr);
        layer->dropRate.Set(0, nullptr);  // only the grid's own drop
        slide->layer = layer;
        document.root.slides.push_back(slide);
        Play(std::move(document));
        Frame(0);
        return static_cast<DS_WaterRingLight&>(*playback_->root().slides[0]->layer);
    }
    // Draws the surface with heights gx (i - middle) + gz (j - middle).
    gfx::Image DrawSlope(DS_WaterRingLight& layer, float gx, float gz) {
        WaterSurface& s = layer.surface;
        for (std::uint32_t j = 0; j < s.rows; ++j) {
            for (std::uint32_t i = 0; i < s.columns; ++i) {
                s.cells[j * s.columns + i] = {gx * (static_cast<float>(i) - s.columns / 2.0f) +
                                                  gz * (static_cast<float>(j) - s.rows / 2.0f),
                                              0.0f};
            }
        }
        auto* vertices = static_cast<WaterVertex*>(s.vertexBuffer.lock());
        EXPECT_NE(vertices, nullptr);
        s.BuildVertices(vertices, {0, 120, 0});
        s.vertexBuffer.unlock();
        EXPECT_TRUE(playback_->FrameRender());
        return last_ = device_->readBack(device_->backBuffer());
    }
};

int Grey(std::uint32_t pixel) {
    return static_cast<int>((pixel >> 8) & 0xFF);
}

// The light shines along (0.5, -1, 1), the eye is straight above the
// middle: the half vector is normalise(-1, 5, -2). A flat surface (normal
// up) gets specular 0.9 x (5 / sqrt 30)^40 = 0.0235 (6 of 255); a surface
// tilted to face the half vector (normal along (-1, 5, -2): heights rising
// by 1/30 per column and 1/15 per row, whose normals are
// normalise(-6 gx, 1, -6 gz)) gets the whole 0.9 (230).
TEST_F(WaterRingFrames, SpecularLightOfAFlatAndATiltedCell) {
    DS_WaterRingLight& layer = Start(0xFF000000);
    const double flat = 0.9 * std::pow(5 / std::sqrt(30.0), 40);
    const gfx::Image level = DrawSlope(layer, 0, 0);
    EXPECT_NEAR(Grey(level.at(32, 32)), 255 * flat, 2);
    const gfx::Image tilted = DrawSlope(layer, 1.0f / 30, 1.0f / 15);
    EXPECT_NEAR(Grey(tilted.at(32, 32)), 255 * 0.9, 4);
    // Away from the middle the eye sees the surface at a slant: less light.
    EXPECT_LT(Grey(tilted.at(4, 4)), Grey(tilted.at(32, 32)) - 10);
}

// A flat surface in the middle looks straight down: the picture shows there
// undisplaced; mode 1 shows the whole slide the same way.
TEST_F(WaterRingFrames, FlatWaterShowsThePictureInBothModes) {
    for (std::int32_t mode : {0, 1}) {
        SCOPED_TRACE(mode);
        DS_WaterRingLight& layer = Start(0xFF3060C0);
        layer.mode.Set(mode, nullptr);
        layer.specular.Set(0, nullptr);
        const gfx::Image image = DrawSlope(layer, 0, 0);
        for (std::uint32_t x : {16u, 32u, 48u}) {
            EXPECT_NEAR(Grey(image.at(x, 32)), 0x60, 2) << x;
            EXPECT_NEAR(static_cast<int>(image.at(x, 32) & 0xFF), 0xC0, 2) << x;
        }
    }
}

}  // namespace
}  // namespace lumivane
