// The fit of the picture on the scene for each picture position, the
// mapping of window points back to picture pixels, and the camera matrix.

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <string>

#include "layers/scene_view.h"

namespace lumivane {
namespace {

// A picture point through the view's world transform (camera idle), in
// scene pixels.
Vector3 OnScreen(const SceneView& view, float x, float y) {
    return transformCoord({x, y, 0}, view.World(Matrix::identity()));
}

struct FitCase {
    const char* name;
    std::int32_t mode;
    float zoomX;
    float zoomY;
};

class PictureOnScreen : public ::testing::TestWithParam<FitCase> {};

// A 1600 x 1000 picture on 1280 x 1024: the fitted picture is 1280 x 800 at
// row 112; stretch zooms it to the full height, fill zooms both axes.
TEST_P(PictureOnScreen, WideMediaOnSquarishScreen) {
    const FitCase& c = GetParam();
    SceneView view;
    const FitRectangle fitted =
        FitSceneView(view, FitInput{1600, 1000, 1280, 1024, 1280, 1024, c.mode, false});
    EXPECT_FLOAT_EQ(fitted.left, 0);
    EXPECT_FLOAT_EQ(fitted.top, 112);
    EXPECT_FLOAT_EQ(fitted.right, 1280);
    EXPECT_FLOAT_EQ(fitted.bottom, 912);
    EXPECT_FLOAT_EQ(view.pictureUnitsPerPixel, 1.25f);
    EXPECT_FLOAT_EQ(1 / view.invZoomX, c.zoomX);
    EXPECT_FLOAT_EQ(1 / view.invZoomY, c.zoomY);

    // The picture centre stays at the screen centre; the corners go where
    // the zoom puts them.
    const Vector3 centre = OnScreen(view, 800, 500);
    EXPECT_NEAR(centre.x, 640, 1e-3);
    EXPECT_NEAR(centre.y, 512, 1e-3);
    const Vector3 topLeft = OnScreen(view, 0, 0);
    EXPECT_NEAR(topLeft.x, 640 - 640 * c.zoomX, 1e-3);
    EXPECT_NEAR(topLeft.y, 512 - 400 * c.zoomY, 1e-3);

    // A window point maps back to the picture point drawn there.
    const PicturePoint back =
        MakeScreenMapping(view, FitInput{1600, 1000, 1280, 1024, 1280, 1024, c.mode, false}, fitted)
            .MapToPicture(topLeft.x + 64, topLeft.y + 64);
    EXPECT_NEAR(back.x, 64 / (0.8f * c.zoomX), 1e-2);
    EXPECT_NEAR(back.y, 64 / (0.8f * c.zoomY), 1e-2);
}

INSTANTIATE_TEST_SUITE_P(Modes, PictureOnScreen,
                         ::testing::Values(FitCase{"Stretch", kStretch, 1, 1.28f},
                                           FitCase{"Fit", kFit, 1, 1},
                                           FitCase{"Fill", kFill, 1.28f, 1.28f}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SceneView, PictureWithTheScreensAspectLooksTheSameInEveryMode) {
    SceneView fit;
    FitSceneView(fit, FitInput{320, 200, 1920, 1200, 1920, 1200, kFit, false});
    for (const std::int32_t mode : {kStretch, kFill}) {
        SceneView other;
        const FitRectangle fitted =
            FitSceneView(other, FitInput{320, 200, 1920, 1200, 1920, 1200, mode, false});
        EXPECT_EQ(fitted.left, 0);
        EXPECT_EQ(fitted.top, 0);
        EXPECT_EQ(other.World(Matrix::identity()), fit.World(Matrix::identity())) << mode;
    }
}

TEST(SceneView, TallPictureFillsTheHeightWithBandsLeftAndRight) {
    SceneView view;
    const FitRectangle fitted =
        FitSceneView(view, FitInput{500, 1000, 1000, 500, 1000, 500, kFit, false});
    EXPECT_FLOAT_EQ(fitted.left, 375);
    EXPECT_FLOAT_EQ(fitted.right, 625);
    EXPECT_FLOAT_EQ(fitted.top, 0);
    EXPECT_FLOAT_EQ(view.pictureUnitsPerPixel, 2);
    SceneView fill;
    FitSceneView(fill, FitInput{500, 1000, 1000, 500, 1000, 500, kFill, false});
    EXPECT_FLOAT_EQ(1 / fill.invZoomX, 4);
    EXPECT_FLOAT_EQ(1 / fill.invZoomY, 4);
}

// A window smaller than its back buffer: the fitted rectangle is in
// back-buffer pixels, the projection and the transforms in window pixels,
// and window points still map to the right picture pixels.
TEST(SceneView, BackBufferLargerThanTheWindow) {
    SceneView view;
    const FitInput input{1600, 1000, 800, 500, 1600, 1000, kFit, false};
    const FitRectangle fitted = FitSceneView(view, input);
    EXPECT_FLOAT_EQ(fitted.right, 1600);
    EXPECT_FLOAT_EQ(fitted.bottom, 1000);
    EXPECT_FLOAT_EQ(view.screenPerPictureX, 1);
    const Vector3 corner = OnScreen(view, 1600, 1000);
    EXPECT_NEAR(corner.x, 800, 1e-3);
    EXPECT_NEAR(corner.y, 500, 1e-3);
    const ScreenMapping mapping = MakeScreenMapping(view, input, fitted);
    EXPECT_FLOAT_EQ(mapping.bufferScaleX, 2);
    const PicturePoint p = mapping.MapToPicture(400, 250);
    EXPECT_NEAR(p.x, 800, 1e-3);
    EXPECT_NEAR(p.y, 500, 1e-3);
}

TEST(SceneView, BandsSurroundThePicture) {
    SceneView view;
    FitSceneView(view, FitInput{100, 50, 200, 200, 200, 200, kFit, false});
    // Left, right, above, below, each reaching three times the larger side.
    const auto& left = view.borderQuads[0];
    EXPECT_FLOAT_EQ(left[1].x, -300);
    EXPECT_FLOAT_EQ(left[0].x, 0);
    EXPECT_FLOAT_EQ(left[0].y, 50);
    const auto& below = view.borderQuads[3];
    EXPECT_FLOAT_EQ(below[2].y, 50);
    EXPECT_FLOAT_EQ(below[0].y, 350);
    EXPECT_FLOAT_EQ(below[0].x, 400);
    EXPECT_FLOAT_EQ(below[0].u, 1);
    EXPECT_FLOAT_EQ(below[3].v, 0);
}

// Only bands that reach the screen are drawn: a wide picture fitted on a square screen has
// bands above and below it, none beside it; with the screen's aspect, or filling it, none;
// a camera zoomed out brings the side bands in.
TEST(SceneView, OnlyBandsThatReachTheScreenAreOnIt) {
    struct Case {
        const char* name;
        std::uint32_t pictureWidth, pictureHeight;
        std::int32_t mode;
        float zoom;
        std::array<bool, 4> onScreen;  // left, right, above, below
    };
    const Case cases[] = {
        {"wide, fitted", 200, 100, kFit, 1, {false, false, true, true}},
        {"tall, fitted", 100, 200, kFit, 1, {true, true, false, false}},
        {"square, fitted", 100, 100, kFit, 1, {false, false, false, false}},
        {"wide, filling", 200, 100, kFill, 1, {false, false, false, false}},
        {"wide, camera out", 200, 100, kFit, 0.5f, {true, true, true, true}},
    };
    for (const Case& c : cases) {
        SceneView view;
        FitSceneView(view, FitInput{c.pictureWidth, c.pictureHeight, 400, 400, 400, 400, c.mode,
                                    false});
        view.cameraMatrix = CameraMatrix(view, c.zoom, 0, 0);
        for (int band = 0; band < 4; ++band) {
            EXPECT_EQ(view.OnScreen(view.borderQuads[band]), c.onScreen[band])
                << c.name << ", band " << band;
        }
    }
}

TEST(SceneView, MissingPictureIsFittedAsOnePixel) {
    SceneView view;
    const FitRectangle fitted = FitSceneView(view, FitInput{0, 0, 640, 480, 640, 480, kFit, false});
    EXPECT_FLOAT_EQ(fitted.top, 0);
    EXPECT_FLOAT_EQ(fitted.bottom, 480);
    EXPECT_TRUE(std::isfinite(view.fitMatrix.m[0][0]));
}

// The camera in stretch mode: at pan (0, 0) it zooms about the picture
// centre; pans of -1 and +1 bring the picture's corners to the screen's.
TEST(SceneView, CameraZoomsAboutTheCentreAndPansToTheEdges) {
    SceneView view;
    FitSceneView(view, FitInput{1600, 1000, 1280, 1024, 1280, 1024, kStretch, false});
    const auto screen = [&](float x, float y) {
        return transformCoord({x, y, 0}, view.World(Matrix::identity()));
    };
    view.cameraMatrix = CameraMatrix(view, 1.2f, 0, 0);
    EXPECT_NEAR(screen(800, 500).x, 640, 1e-2);
    EXPECT_NEAR(screen(800, 500).y, 512, 1e-2);
    EXPECT_NEAR(screen(1600, 500).x, 640 + 640 * 1.2f, 1e-2);
    view.cameraMatrix = CameraMatrix(view, 1.2f, -1, -1);
    EXPECT_NEAR(screen(0, 0).x, 0, 1e-2);
    EXPECT_NEAR(screen(0, 0).y, 0, 1e-2);
    view.cameraMatrix = CameraMatrix(view, 1.2f, 1, 1);
    EXPECT_NEAR(screen(1600, 1000).x, 1280, 1e-2);
    EXPECT_NEAR(screen(1600, 1000).y, 1024, 1e-2);
    EXPECT_EQ(CameraMatrix(view, 1, 0, 0), Matrix::identity());
}

// Off-screen drawing covers the whole target and ignores the camera.
TEST(SceneView, OffscreenModeStretchesAndIgnoresTheCamera) {
    SceneView view;
    FitSceneView(view, FitInput{1600, 1000, 1280, 1024, 1280, 1024, kOffscreen, false});
    view.cameraMatrix = scaling(3, 3, 1);
    const Vector3 corner = transformCoord({1600, 1000, 0}, view.World(Matrix::identity()));
    EXPECT_NEAR(corner.x, 1280, 1e-2);
    EXPECT_NEAR(corner.y, 1024, 1e-2);
    const Vector3 clip = transformCoord({0, 0, 0}, view.ViewProj() * Matrix::identity());
    EXPECT_NEAR(clip.x, -1, 1e-4);
    EXPECT_NEAR(clip.y, 1, 1e-4);
}

}  // namespace
}  // namespace lumivane
