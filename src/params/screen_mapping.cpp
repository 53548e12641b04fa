/*
 * Maps window points to picture pixels one axis at a time. The process-wide mapping and the scene
 * size are function-local statics, made on first use.
 */
#include "params/screen_mapping.h"

#include <limits>

namespace lumivane {

namespace {

float MapAxis(float screen, float low, float high, std::uint32_t size, float invZoom, float pan) {
    const float extent = high - low;
    if (extent == 0.0f) {
        return std::numeric_limits<float>::quiet_NaN();
    }
    // For example, screen 150 on a fit from 100 to 300, with size 800 and no zoom or pan, gives
    // 800 * 50 / 200 = 200.
    return static_cast<float>(size) * (screen - low) / extent * invZoom - pan;
}

}  // namespace

PicturePoint ScreenMapping::MapToPicture(float x, float y) const {
    return PicturePoint{
        MapAxis(x * bufferScaleX, fitQuad.left, fitQuad.right, pictureWidth, invZoomX, panX),
        MapAxis(y * bufferScaleY, fitQuad.top, fitQuad.bottom, pictureHeight, invZoomY, panY)};
}

ScreenMapping& CurrentScreenMapping() {
    static ScreenMapping mapping;
    return mapping;
}

SceneSize& CurrentSceneSize() {
    static SceneSize size;
    return size;
}

}  // namespace lumivane
