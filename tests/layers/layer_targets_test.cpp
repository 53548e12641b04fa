// The layer's scene size and pushed targets: sizes nest and come back in
// reverse order, a scene size set inside a target waits, and picture
// positions and scene sizes reach the process-wide view, mapping and size.

#include <gtest/gtest.h>

#include <string>

#include "document/scene_services.h"
#include "layers/background_layer.h"
#include "platform/gfx/null_device.h"

namespace lumivane {
namespace {

class LayerTargets : public ::testing::Test {
  protected:
    void SetUp() override {
        // The view is process-wide: start every test from a fresh one.
        CurrentSceneView() = SceneView{};
        layer.pictureWidth = 1600;
        layer.pictureHeight = 1000;
        layer.SetPicturePosition(kFit);
        layer.SetSceneSize(1280, 1024);
    }
    gfx::Texture Target(std::uint32_t w, std::uint32_t h) {
        return device.createTexture(w, h, 1, gfx::usage::RenderTarget, gfx::Format::A8R8G8B8,
                                    gfx::Pool::Default);
    }

    gfx::NullDevice device{1280, 1024};
    ScopedSceneServices services{SceneServices{&device, nullptr}};
    DS_2D_Light layer;
};

TEST_F(LayerTargets, PushedSizesNestAndComeBackInReverse) {
    const gfx::Texture outer = Target(512, 256);
    const gfx::Texture inner = Target(64, 64);
    layer.PushTarget(outer, kOffscreen);
    EXPECT_TRUE(layer.inTarget);
    EXPECT_EQ(layer.width, 512);
    EXPECT_EQ(CurrentSceneView().mode, kOffscreen);
    // The view covers the target: the picture's corner is the target's.
    Vector3 corner = transformCoord({1600, 1000, 0}, CurrentSceneView().World(Matrix::identity()));
    EXPECT_NEAR(corner.x, 512, 1e-3);
    EXPECT_NEAR(corner.y, 256, 1e-3);

    layer.PushTarget(inner, kFit);
    EXPECT_EQ(layer.width, 64);
    layer.PopTarget();
    EXPECT_TRUE(layer.inTarget);
    EXPECT_EQ(layer.width, 512);
    EXPECT_EQ(layer.height, 256);
    layer.PopTarget();
    EXPECT_FALSE(layer.inTarget);
    EXPECT_EQ(layer.width, 1280);
    EXPECT_EQ(layer.height, 1024);
    EXPECT_TRUE(CurrentTargetStack().empty());
}

TEST_F(LayerTargets, SceneSizeSetInsideATargetWaits) {
    layer.PushTarget(Target(256, 128), kFit);
    layer.SetSceneSize(800, 600);
    EXPECT_EQ(layer.width, 256);
    EXPECT_EQ(CurrentSceneSize().width, 1600);
    // The view is fitted to the target: a 204.8 x 128 picture, centred.
    const Vector3 corner = transformCoord({0, 0, 0}, CurrentSceneView().World(Matrix::identity()));
    EXPECT_NEAR(corner.x, 25.6, 1e-3);
    EXPECT_NEAR(corner.y, 0, 1e-3);
    layer.PopTarget();
    EXPECT_EQ(layer.width, 1280);
}

// The screen mapping and the scene size follow the layer, so hit tests and
// emission areas see the fitted picture. Items are drawn in picture pixels,
// so the size they place themselves in is the picture's, whatever the
// screen's; without a picture it is the screen's.
TEST_F(LayerTargets, SceneSizeAndPicturePositionReachTheMapping) {
    layer.SetSceneSize(640, 512);
    EXPECT_EQ(CurrentSceneSize().width, 1600);
    EXPECT_EQ(CurrentSceneSize().height, 1000);
    DS_2D_Light empty;
    empty.SetSceneSize(640, 512);
    EXPECT_EQ(CurrentSceneSize().width, 640);
    EXPECT_EQ(CurrentSceneSize().height, 512);
    layer.SetSceneSize(640, 512);
    const ScreenMapping& mapping = CurrentScreenMapping();
    EXPECT_FLOAT_EQ(mapping.bufferScaleX, 2);
    EXPECT_FLOAT_EQ(mapping.fitQuad.top, 112);
    PicturePoint p = mapping.MapToPicture(320, 256);
    EXPECT_NEAR(p.x, 800, 1e-2);
    EXPECT_NEAR(p.y, 500, 1e-2);

    layer.SetPicturePosition(kFill);
    EXPECT_EQ(layer.savedMode, kFill);
    EXPECT_EQ(CurrentSceneView().mode, kFill);
    p = CurrentScreenMapping().MapToPicture(0, 0);
    EXPECT_NEAR(p.x, 800 - 640 / 1.024f, 1e-2);
    EXPECT_NEAR(p.y, 0, 1e-2);
    layer.SetPicturePosition(kFit);
}

// A device that cannot make the targets: off-screen drawing stays on the
// back buffer, effects read the picture, and the targets are not asked for
// again until the next reset.
TEST_F(LayerTargets, OffscreenWithoutTargetsDrawsToTheBackBuffer) {
    gfx::NullDevice tiny(0, 0);
    ScopedSceneServices only{SceneServices{&tiny, nullptr}};
    for (int frame = 0; frame < 2; ++frame) {
        layer.BeginOffscreen();
        EXPECT_EQ(CurrentSceneView().mode, kFit);
        EXPECT_FALSE(layer.SwapTargets());
        layer.EndOffscreen(false);
    }
    int attempts = 0;
    for (const std::string& call : tiny.calls()) {
        EXPECT_EQ(call.find("setRenderTarget"), std::string::npos) << call;
        attempts += call.rfind("createTexture", 0) == 0 ? 1 : 0;
    }
    EXPECT_EQ(attempts, 2) << "one try at the pair";
    EXPECT_EQ(CurrentSceneView().mode, kFit);
}

// The targets are made by the first off-screen frame after a reset, at the
// back buffer's size, and kept when the slide starts again.
TEST_F(LayerTargets, OffscreenBindsTheTargetsAndRestoresTheMode) {
    layer.OnResetDevice();
    EXPECT_FALSE(layer.targets.valid());
    layer.BeginOffscreen();
    ASSERT_TRUE(layer.targets.valid());
    EXPECT_EQ(layer.targets.width, 1280u);
    layer.EndOffscreen(false);
    const gfx::Texture first = layer.targets.targets[0];
    layer.OnResetDevice();
    EXPECT_TRUE(layer.targets.targets[0] == first);
    layer.BeginOffscreen();
    EXPECT_EQ(CurrentSceneView().mode, kOffscreen);
    EXPECT_TRUE(device.renderTarget() == layer.targets.targets[0].surface(0));
    const gfx::Texture finished = layer.SwapTargets();
    EXPECT_TRUE(finished == layer.targets.targets[0]);
    EXPECT_TRUE(device.renderTarget() == layer.targets.targets[1].surface(0));
    EXPECT_TRUE(layer.EndOffscreen(false).current == layer.targets.targets[1]);
    EXPECT_TRUE(device.renderTarget() == device.backBuffer());
    EXPECT_EQ(CurrentSceneView().mode, kFit);
    layer.OnLostDevice();
    EXPECT_FALSE(layer.targets.valid());
}

}  // namespace
}  // namespace lumivane
