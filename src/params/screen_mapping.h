#pragma once
// The process-wide mapping from window points to picture pixels, used for hit
// tests. The background layer rebuilds it when the scene size or picture
// changes; until then it is the identity. Main thread only.

#include <cstdint>

namespace lumivane {

// A point in picture pixels.
struct PicturePoint {
    float x = 0.0f;
    float y = 0.0f;
};

// The fitted picture rectangle in screen (back-buffer) pixels.
struct FitRectangle {
    float left = 0.0f;
    float top = 0.0f;
    float right = 1.0f;
    float bottom = 1.0f;
};

struct ScreenMapping {
    // Window point (x, y) -> X = x * bufferScaleX, Y = y * bufferScaleY, then
    //   x' = pictureWidth  * (X - left) / (right - left) * invZoomX - panX
    //   y' = pictureHeight * (Y - top)  / (bottom - top) * invZoomY - panY
    // An axis whose fitted extent is zero maps to NaN, which is inside nothing.
    PicturePoint MapToPicture(float x, float y) const;

    // Back-buffer size divided by window (scene) size.
    float bufferScaleX = 1.0f;
    float bufferScaleY = 1.0f;
    FitRectangle fitQuad;
    std::uint32_t pictureWidth = 1;
    std::uint32_t pictureHeight = 1;
    // The scene view's picture-position zoom and offset (not the camera's).
    float invZoomX = 1.0f;
    float invZoomY = 1.0f;
    float panX = 0.0f;
    float panY = 0.0f;
};

ScreenMapping& CurrentScreenMapping();

// The scene's design size W x H in pixels, in which constructors place their
// areas. The background layer publishes it when its size is set; it is 0 x 0
// until then. Main thread only.
struct SceneSize {
    std::int32_t width = 0;
    std::int32_t height = 0;
};

SceneSize& CurrentSceneSize();

}  // namespace lumivane
