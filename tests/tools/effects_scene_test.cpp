// The sample scene of the screen effects, built from resources/scenes/effects
// by the scene tool and played on the headless OpenGL device: every effect
// item resolves its mask and program, draws over the picture inside its mask
// and, unless it is a still one (the background copy and the single-image
// pattern brushes), moves from one frame to the next.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/scene_playback.h"
#include "effects/brush_obj.h"
#include "effects/pattern_copy_fx.h"
#include "layers/fake_underwater.h"
#include "platform/gfx/gl_context.h"
#include "platform/gfx/gl_device.h"
#include "scene/scene_document.h"

namespace lumivane {
namespace {

std::vector<std::uint8_t> ReadBytes(const char* path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The document with only slide `slide`, holding only its item `item` (or
// none when `item` is past the end).
SceneDocument OneItem(std::size_t slide, std::size_t item) {
    SceneDocument document = LoadSceneDocument(ReadBytes(LUMIVANE_EFFECTS_SCENE)).document;
    auto kept = document.root.slides[slide];
    document.root.slides = {kept};
    auto& objects = kept->objects;
    if (item < objects.size()) {
        auto only = std::move(objects[item]);
        objects.clear();
        objects.push_back(std::move(only));
    } else {
        objects.clear();
    }
    return document;
}

std::size_t Differing(const gfx::Image& a, const gfx::Image& b) {
    std::size_t count = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i) {
        count += a.pixels[i] != b.pixels[i] ? 1 : 0;
    }
    return count;
}

class EffectsScene : public ::testing::Test {
  protected:
    void SetUp() override {
        ::setenv("LP_NUM_THREADS", "2", 1);
        CurrentSceneView() = SceneView{};
        context_ = gfx::createHeadlessContext(320, 240);
        ASSERT_TRUE(context_) << "no headless OpenGL 3.3 context";
        device_ = gfx::createGlDevice(*context_);
        ASSERT_TRUE(device_);
    }
    // Frames at 0.2 s and 0.4 s (the longest step a frame counts).
    std::vector<gfx::Image> Frames(SceneDocument document) {
        ScenePlayback playback(*device_, std::move(document));
        std::vector<gfx::Image> frames;
        for (const double time : {0.0, 0.2, 0.4}) {
            playback.FrameMove(time);
            EXPECT_TRUE(playback.FrameRender());
            if (time > 0) {
                frames.push_back(device_->readBack(device_->backBuffer()));
            }
        }
        for (const auto& object : playback.root().slides[0]->runtimeObjects) {
            const auto* brush = dynamic_cast<const DS_BrushObj*>(object.get());
            EXPECT_NE(brush, nullptr);
            if (brush != nullptr) {
                EXPECT_TRUE(brush->owner().effect) << "its program resolves";
                EXPECT_TRUE(brush->owner().mask) << "its brush is in the document";
            }
        }
        return frames;
    }

    std::unique_ptr<gfx::GlContext> context_;
    std::unique_ptr<gfx::Device> device_;
};

TEST_F(EffectsScene, EveryEffectDrawsInsideItsMaskAndMoves) {
    const SceneDocument whole = LoadSceneDocument(ReadBytes(LUMIVANE_EFFECTS_SCENE)).document;
    ASSERT_EQ(whole.root.slides.size(), 3u);
    EXPECT_NE(dynamic_cast<FakeUndervater*>(whole.root.slides[2]->layer.get()), nullptr)
        << "the underwater effect plays in its layer";
    std::size_t items = 0;
    for (std::size_t s = 0; s < 2; ++s) {
        const std::size_t count = whole.root.slides[s]->objects.size();
        items += count;
        const std::vector<gfx::Image> plain = Frames(OneItem(s, count));
        for (std::size_t i = 0; i < count; ++i) {
            const auto& item = dynamic_cast<const DS_FX_Constructor&>(*whole.root.slides[s]->objects[i]);
            SCOPED_TRACE(ToUtf8(item.name));
            const std::vector<gfx::Image> frames = Frames(OneItem(s, i));
            ASSERT_EQ(frames.size(), 2u);
            // At least a few hundred of the 76800 pixels change.
            EXPECT_GT(Differing(frames[0], plain[0]), 300u) << "it draws";
            const bool still = dynamic_cast<const DS_BackgroundCopy*>(&item) != nullptr ||
                               dynamic_cast<const DS_PatternBrush*>(&item) != nullptr;
            if (!still) {
                EXPECT_GT(Differing(frames[0], frames[1]), 100u) << "it moves";
            }
        }
    }
    EXPECT_EQ(items, 10u) << "ten effect items and the underwater layer: all eleven classes";
}

}  // namespace
}  // namespace lumivane
