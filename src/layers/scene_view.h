#pragma once
// The scene view: how picture pixels become screen pixels. One per process,
// shared by every layer; only the current slide's layer writes it. The fit
// places the picture on the scene (W x H) for a picture-position mode, the
// placement zoom stretches or crops it, the camera pans and zooms over it.
// Also the stack of scene sizes saved while a layer draws into a pushed
// target. Main thread only.

#include <array>
#include <cstdint>
#include <vector>

#include "layers/render_vertices.h"
#include "params/screen_mapping.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

namespace gfx {
class Device;
}

// Picture-position modes. Off-screen is the layer's own while it draws into
// its render targets: the whole scene, no bands.
enum PictureMode : std::int32_t {
    kStretch = 0,
    kFit = 1,
    kFill = 2,
    kOffscreen = 3,
};

struct SceneView {
    Matrix fitMatrix = Matrix::identity();        // picture pixels -> scene pixels
    Matrix placementMatrix = Matrix::identity();  // the mode's extra zoom
    Matrix worldIdentity = Matrix::identity();
    Matrix viewMatrix = lookAtLH({0, 0, -1}, {0, 0, 0}, {0, 1, 0});
    Matrix projection = Matrix::identity();
    float invZoomX = 1;
    float invZoomY = 1;
    float panX = 0;
    float panY = 0;
    // Divisor and offsets of the screen-to-picture mapping; fixed.
    float mappingDivisor = 1;
    float mappingOffsetX = 0;
    float mappingOffsetY = 0;
    Matrix cameraMatrix = Matrix::identity();
    Matrix layerMatrix = Matrix::identity();
    // The bands left of, right of, above and below the picture, in picture
    // pixels; each layer draws them with its own border texture.
    std::array<TexturedQuad, 4> borderQuads{};
    std::int32_t mode = kFit;
    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    float screenPerPictureX = 1;
    float screenPerPictureY = 1;
    float pictureUnitsPerPixel = 1;

    // Mo x layer x camera x placement x fit; off-screen: Mo x placement x fit.
    Matrix World(const Matrix& object) const;
    // World(object) x view x projection.
    Matrix WorldViewProj(const Matrix& object) const;
    // fit x view x projection; off-screen placement x fit x view x projection.
    Matrix ViewProj() const;
    // World = identity, view and projection of this view.
    void ResetTransforms(gfx::Device& device) const;
    // Whether a quad in picture pixels, drawn with World(worldIdentity), covers any of the
    // screen: a band wholly outside it (the picture fills the screen) need not be drawn.
    bool OnScreen(const TexturedQuad& quad) const;
};

SceneView& CurrentSceneView();

struct FitInput {
    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    std::int32_t sceneWidth = 1;    // W
    std::int32_t sceneHeight = 1;   // H
    std::uint32_t bufferWidth = 1;  // back buffer
    std::uint32_t bufferHeight = 1;
    std::int32_t mode = kFit;
    bool inTarget = false;  // drawing into a pushed target of the scene's size
};

// Recomputes the fit, placement, projection and bands of `view` and returns
// the fitted picture rectangle in back-buffer pixels (target pixels while
// inTarget). A picture or scene of zero size is fitted as 1 x 1.
FitRectangle FitSceneView(SceneView& view, const FitInput& input);

// The mapping of window points to picture pixels for a fit of `view`.
ScreenMapping MakeScreenMapping(const SceneView& view, const FitInput& input,
                                const FitRectangle& fitted);

// The camera's zoom z and pan (x, y) in -1 ... 1 as a matrix: at x = y = 0 it
// zooms about the picture centre, -1 and +1 reach the picture's edges.
Matrix CameraMatrix(const SceneView& view, float zoom, float x, float y);

// Scene sizes saved by PushTarget, newest last.
struct SavedSceneSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};
std::vector<SavedSceneSize>& CurrentTargetStack();

}  // namespace lumivane
