// The layer camera: idle while disabled, a cosine-eased pan between random
// positions while enabled, at most one new segment per frame.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>

#include "layers/background_layer.h"
#include "params/scene_random.h"

namespace lumivane {
namespace {

// The C run time's generator, kept apart from the scene's so the test checks
// which draws the camera makes.
struct Lcg {
    std::uint32_t state;
    int Next() {
        state = state * 214013u + 2531011u;
        return static_cast<int>((state >> 16) & 0x7FFF);
    }
};

class Camera : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view is process-wide: start every test from a fresh one.
        CurrentSceneView() = SceneView{};
        FitSceneView(CurrentSceneView(), FitInput{1600, 1000, 1280, 1024, 1280, 1024, kFit, false});
        layer.pictureWidth = 1600;
        layer.pictureHeight = 1000;
    }
    DS_2D_Light layer;
};

TEST_F(Camera, DisabledStaysIdleWhileItsPhaseAdvances) {
    layer.Activate();
    for (int frame = 0; frame <= 10; ++frame) {
        layer.Update(frame * 0.1f);
        EXPECT_EQ(CurrentSceneView().cameraMatrix, Matrix::identity()) << frame;
    }
    EXPECT_NEAR(layer.camera.speed.phase, 1.0f, 1e-5);
}

TEST_F(Camera, NotRunningBeforeTheSlideActivatesIt) {
    layer.camera.enabled.Set(1, nullptr);
    EXPECT_FALSE(layer.IsCameraRunning());
    layer.Update(0.1f);
    EXPECT_EQ(CurrentSceneView().cameraMatrix, Matrix::identity());
    EXPECT_FALSE(layer.Activate());
    EXPECT_TRUE(layer.Activate());
}

// Every frame's matrix against the segments computed from the same seed:
// an even draw holds for half a phase unit, an odd one moves to (r1, r2)
// over 5 to 7 units with a cosine ease.
TEST_F(Camera, PansBetweenSeededSegmentsWithACosineEase) {
    layer.camera.enabled.Set(1, nullptr);
    layer.Activate();
    SceneSrand(12345);
    Lcg lcg{12345};
    float start = 0, end = 0, fromX = 0, fromY = 0, toX = 0, toY = 0;
    int moves = 0;
    for (int frame = 1; frame <= 1200; ++frame) {
        const float t = frame * 0.05f;
        layer.Update(t);
        const float d = layer.camera.speed.phase;
        if (d >= end) {
            start = d;
            fromX = toX;
            fromY = toY;
            if (lcg.Next() % 2 == 0) {
                end = d + 0.5f;
            } else {
                toX = lcg.Next() / 32767.0f * 2 - 1;
                toY = lcg.Next() / 32767.0f * 2 - 1;
                end = d + (lcg.Next() / 32767.0f * 2 + 5);
                ++moves;
            }
        }
        const float f = (1 - std::cos((d - start) * std::numbers::pi_v<float> / (end - start))) / 2;
        const Matrix expected = CameraMatrix(CurrentSceneView(), 1.2f, fromX + f * (toX - fromX),
                                             fromY + f * (toY - fromY));
        for (int i = 0; i < 4; ++i) {
            for (int j = 0; j < 4; ++j) {
                ASSERT_NEAR(CurrentSceneView().cameraMatrix.m[i][j], expected.m[i][j], 1e-3)
                    << "frame " << frame;
            }
        }
    }
    EXPECT_GT(moves, 3);
    EXPECT_EQ(SceneRand(), lcg.Next()) << "the camera drew a different number of values";
}

// A phase step that passes several segment lengths still starts only one
// segment: one draw for a hold, four for a move.
TEST_F(Camera, OneNewSegmentPerFrameAtMost) {
    layer.camera.enabled.Set(1, nullptr);
    layer.camera.speed.Set(5000, nullptr);  // 100 phase units per second
    layer.Activate();
    layer.Update(0);
    for (int frame = 1; frame <= 20; ++frame) {
        SceneSrand(static_cast<std::uint32_t>(frame));
        Lcg lcg{static_cast<std::uint32_t>(frame)};
        layer.Update(frame * 0.2f);  // 20 phase units
        const int draws = lcg.Next() % 2 == 0 ? 1 : 4;
        for (int i = 1; i < draws; ++i) {
            lcg.Next();
        }
        EXPECT_EQ(SceneRand(), lcg.Next()) << frame;
        EXPECT_FLOAT_EQ(layer.camera.segmentStart, layer.camera.speed.phase);
    }
}

}  // namespace
}  // namespace lumivane
