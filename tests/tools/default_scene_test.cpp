// The player's built-in scene, built from resources/scenes/default by the
// scene tool and played on the headless OpenGL device: three flame slides of
// three minutes without fades, each showing its picture with the heat haze,
// its streams and drifts resolving their masks and programs, and flames
// burning low in the picture.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "app/scene_playback.h"
#include "effects/brush_obj.h"
#include "layers/flame_light.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace lumivane {
namespace {

std::vector<std::uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The share of pixels in rows [top, bottom) that look like flames: bright,
// red well above blue.
double FireShare(const gfx::Image& image, std::uint32_t top, std::uint32_t bottom) {
    std::uint32_t count = 0;
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            const int r = static_cast<int>((p >> 16) & 0xFF);
            const int b = static_cast<int>(p & 0xFF);
            count += r > 200 && r - b > 120 ? 1 : 0;
        }
    }
    return static_cast<double>(count) / (image.width * (bottom - top));
}

double MeanBrightness(const gfx::Image& image, std::uint32_t top, std::uint32_t bottom) {
    double sum = 0;
    for (std::uint32_t y = top; y < bottom; ++y) {
        for (std::uint32_t x = 0; x < image.width; ++x) {
            const std::uint32_t p = image.at(x, y);
            sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
        }
    }
    return sum / (3.0 * image.width * (bottom - top));
}

TEST(DefaultScene, EverySlidePlaysItsPictureFireAndEffects) {
    SceneDocument document = LoadSceneDocument(ReadBytes(LUMIVANE_DEFAULT_SCENE)).document;
    ASSERT_EQ(document.root.slides.size(), 3u);
    for (const auto& slide : document.root.slides) {
        EXPECT_NE(dynamic_cast<DS_FlameLight*>(slide->layer.get()), nullptr);
        EXPECT_EQ(slide->fadeIn.value, 0u);
        EXPECT_EQ(slide->fadeOut.value, 0u);
        EXPECT_EQ(slide->showTime.value, 180u);
    }

    ::setenv("LP_NUM_THREADS", "2", 1);
    CurrentSceneView() = SceneView{};
    auto context = gfx::createHeadlessContext(320, 180);
    ASSERT_TRUE(context) << "no headless OpenGL 3.3 context";
    auto device = gfx::createGlDevice(*context);
    ASSERT_TRUE(device);
    ScenePlayback playback(*device, std::move(document));

    const double times[] = {1, 182, 363};  // one frame into each slide
    for (std::size_t i = 0; i < 3; ++i) {
        SCOPED_TRACE("slide " + std::to_string(i + 1));
        const DS_SlideContainer& slide = *playback.root().slides[i];
        const auto& layer = static_cast<const DS_FlameLight&>(*slide.layer);
        EXPECT_EQ(layer.pictureWidth, 1920u);
        EXPECT_EQ(layer.pictureHeight, 1080u);
        EXPECT_EQ(layer.postProcess.value, 1) << "the haze's program resolves";
        EXPECT_TRUE(layer.fire.effect);
        EXPECT_TRUE(layer.fire.patternTexture);
        EXPECT_GE(slide.runtimeObjects.size(), 3u);
        for (const auto& object : slide.runtimeObjects) {
            const auto* brush = dynamic_cast<const DS_BrushObj*>(object.get());
            ASSERT_NE(brush, nullptr);
            EXPECT_TRUE(brush->owner().effect);
            EXPECT_TRUE(brush->owner().mask) << "its brush is in the document";
        }

        playback.FrameMove(times[i]);
        ASSERT_TRUE(playback.FrameRender());
        EXPECT_EQ(playback.root().currentSlide.get(), &slide);
        const gfx::Image frame = device->readBack(device->backBuffer());
        EXPECT_GT(MeanBrightness(frame, 0, 90), 20) << "the picture above the fire";
        EXPECT_GT(FireShare(frame, 126, 180), 0.03) << "flames in the lowest rows";
    }
}

}  // namespace
}  // namespace lumivane
