// The sample scene of the animated layers, built from resources/scenes/layers
// by the scene tool and played on the headless OpenGL device: each slide's
// layer is the class it is meant to show, draws and moves.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "app/scene_playback.h"
#include "layers/fake_lake.h"
#include "layers/fake_underwater.h"
#include "layers/glass_ball_light.h"
#include "layers/matrix_code_light.h"
#include "layers/water_ring_light.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace lumivane {
namespace {

std::vector<std::uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Pixels whose colour differs; the back buffer's alpha is not part of the
// picture (a window without alpha reads it as opaque).
std::size_t Differing(const gfx::Image& a, const gfx::Image& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        count += ((a.pixels[i] ^ b.pixels[i]) & 0xFFFFFFu) != 0 ? 1 : 0;
    }
    return count;
}

TEST(LayersScene, EveryLayerDrawsAndMoves) {
    ::setenv("LP_NUM_THREADS", "2", 1);
    const SceneDocument whole = LoadSceneDocument(ReadBytes(LUMIVANE_LAYERS_SCENE)).document;
    const std::vector<const std::type_info*> classes = {
        &typeid(DS_WaterRingLight), &typeid(DS_MatrixCodeLight), &typeid(FakeUndervater),
        &typeid(FakeLake2D), &typeid(DS_GlassBallLight)};
    ASSERT_EQ(whole.root.slides.size(), classes.size());
    for (std::size_t s = 0; s < classes.size(); ++s) {
        SCOPED_TRACE(s);
        SceneDocument document = LoadSceneDocument(ReadBytes(LUMIVANE_LAYERS_SCENE)).document;
        document.root.slides = {document.root.slides[s]};
        const DS_2D_Light& stored = *document.root.slides[0]->layer;
        EXPECT_EQ(typeid(stored), *classes[s]);

        CurrentSceneView() = SceneView{};
        auto context = gfx::createHeadlessContext(320, 180);
        ASSERT_TRUE(context) << "no headless OpenGL 3.3 context";
        auto device = gfx::createGlDevice(*context);
        ASSERT_TRUE(device);
        gfx::Image black;
        std::vector<gfx::Image> frames;
        {
            ScenePlayback playback(*device, std::move(document));
            // Past the fade-in, a frame every 0.1 s (the code rain steps once
            // a frame).
            for (int frame = 0; frame <= 30; ++frame) {
                playback.FrameMove(1.0 + frame * 0.1);
                ASSERT_TRUE(playback.FrameRender());
                if (frame % 10 == 0) {
                    frames.push_back(device->readBack(device->backBuffer()));
                }
            }
        }
        black = frames[0];
        std::fill(black.pixels.begin(), black.pixels.end(), 0xFF000000u);
        // The code rain leaves most of a black picture black.
        EXPECT_GT(Differing(frames[3], black), 320u * 180 / 100) << "it draws";
        EXPECT_GT(Differing(frames[2], frames[3]), 300u) << "it moves";
    }
}

}  // namespace
}  // namespace lumivane
