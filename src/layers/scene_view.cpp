/*
 * Works out how the picture sits on screen and composes the matrices that draw it. FitSceneView
 * fills a SceneView from the scene, picture and buffer sizes: fitted rectangle, projection, fit
 * and placement matrices, zoom, pan and border bands. MakeScreenMapping copies these for
 * screen-space work. World, WorldViewProj and ViewProj chain the matrices, dropping layer and
 * camera in offscreen mode, and OnScreen tests a quad against clip space.
 */
#include "layers/scene_view.h"

#include <algorithm>

#include "platform/gfx/device.h"

namespace lumivane {

Matrix SceneView::World(const Matrix& object) const {
    // Offscreen drawing leaves out the layer and camera matrices; otherwise an object goes through
    // layer, camera and placement, then the fit to scene units.
    if (mode == kOffscreen) {
        return object * placementMatrix * fitMatrix;
    }
    return object * layerMatrix * cameraMatrix * placementMatrix * fitMatrix;
}

Matrix SceneView::WorldViewProj(const Matrix& object) const {
    return World(object) * viewMatrix * projection;
}

Matrix SceneView::ViewProj() const {
    // Outside offscreen mode the placement is left out here, so it must come with the world
    // matrix.
    if (mode == kOffscreen) {
        return placementMatrix * fitMatrix * viewMatrix * projection;
    }
    return fitMatrix * viewMatrix * projection;
}

void SceneView::ResetTransforms(gfx::Device& device) const {
    device.setTransform(gfx::TransformType::World, worldIdentity);
    device.setTransform(gfx::TransformType::View, viewMatrix);
    device.setTransform(gfx::TransformType::Projection, projection);
}

bool SceneView::OnScreen(const TexturedQuad& quad) const {
    const Matrix toClip = WorldViewProj(worldIdentity);
    // The bounds start inverted so the first corner sets them. The quad counts as on screen when
    // its projected box overlaps the -1 ... 1 square and has non-zero area.
    float minX = 1, maxX = -1, minY = 1, maxY = -1;
    for (const TexturedVertex& corner : quad) {
        const Vector4 clip = transform(Vector3{corner.x, corner.y, corner.z}, toClip);
        if (!(clip.w > 0)) {
            return true;  // behind the eye: left to the rasteriser's clipping
        }
        minX = std::min(minX, clip.x / clip.w);
        maxX = std::max(maxX, clip.x / clip.w);
        minY = std::min(minY, clip.y / clip.w);
        maxY = std::max(maxY, clip.y / clip.w);
    }
    return maxX > -1 && minX < 1 && maxY > -1 && minY < 1 && minX < maxX && minY < maxY;
}

SceneView& CurrentSceneView() {
    static SceneView view;
    return view;
}

namespace {

// Corners in strip order with texture coordinates (1, 1), (0, 1), (1, 0), (0, 0).
TexturedQuad Band(float left, float top, float right, float bottom) {
    return {TexturedVertex{right, bottom, 0, 1, 1}, TexturedVertex{left, bottom, 0, 0, 1},
            TexturedVertex{right, top, 0, 1, 0}, TexturedVertex{left, top, 0, 0, 0}};
}

}  // namespace

FitRectangle FitSceneView(SceneView& view, const FitInput& in) {
    const std::uint32_t pw = std::max<std::uint32_t>(in.pictureWidth, 1);
    const std::uint32_t ph = std::max<std::uint32_t>(in.pictureHeight, 1);
    const float W = static_cast<float>(std::max(in.sceneWidth, 1));
    const float H = static_cast<float>(std::max(in.sceneHeight, 1));
    const float pictureW = static_cast<float>(pw);
    const float pictureH = static_cast<float>(ph);

    view.mode = in.mode;
    view.pictureWidth = in.pictureWidth;
    view.pictureHeight = in.pictureHeight;

    // The largest rectangle of the picture's aspect inside the scene, centred.
    const float aspect = pictureH / pictureW;
    // A 1000 x 500 picture in an 800 x 600 scene has aspect 0.5 against H / W 0.75, so it keeps
    // full width: w 800, h 400, top 100. A 500 x 1000 picture has aspect 2, giving h 600, w 300,
    // left 250.
    float w = W, h = W * aspect, left = 0, top = (H - h) / 2;
    if (H / W < aspect) {
        w = H / aspect;
        h = H;
        left = (W - w) / 2;
        top = 0;
    }
    // Picture pixels per scene unit, taken along the side that fills the scene: 1000 / 800 = 1.25
    // in the first example.
    view.pictureUnitsPerPixel = (w == W) ? pictureW / W : pictureH / H;

    // In back-buffer pixels, unless drawing into a target of the scene's size.
    const float bufferW =
        in.inTarget ? W : static_cast<float>(std::max<std::uint32_t>(in.bufferWidth, 1));
    const float bufferH =
        in.inTarget ? H : static_cast<float>(std::max<std::uint32_t>(in.bufferHeight, 1));
    const float scaleX = bufferW / W;
    const float scaleY = bufferH / H;
    left *= scaleX;
    w *= scaleX;
    top *= scaleY;
    h *= scaleY;

    // The border bands reach three times the picture's larger side past each edge. The side bands
    // span the picture's height; the top and bottom bands span the full width, corners included.
    const float M = 3.0f * std::max(pictureW, pictureH);
    view.borderQuads = {Band(-M, 0, 0, pictureH), Band(pictureW, 0, pictureW + M, pictureH),
                        Band(-M, -M, pictureW + M, 0),
                        Band(-M, pictureH, pictureW + M, pictureH + M)};

    // Scene units map to clip space with the origin at the top-left and y downward.
    view.projection = orthoOffCenterLH(0, W, H, 0, -5000, 5000);
    view.screenPerPictureX = bufferW / w;
    view.screenPerPictureY = bufferH / h;
    const float unit = 1.0f / view.pictureUnitsPerPixel;
    // The fit scales picture pixels to scene units and moves them to the fitted rectangle's
    // corner, with left and top taken back out of buffer pixels.
    view.fitMatrix = scaling(unit, unit, 1) * translation(left / scaleX, top / scaleY, 0);

    float sx = 1, sy = 1;
    // Stretch and offscreen scale each axis to cover the scene: in the 800 x 600 example, sy =
    // (200 + 400) / 400 = 1.5 and sx = 1. Fill uses one factor, from the axis with a margin, for
    // both. Other modes keep 1 and leave the margins.
    if (in.mode == kStretch || in.mode == kOffscreen) {
        sx = (2 * left + w) / w;
        sy = (2 * top + h) / h;
    } else if (in.mode == kFill) {
        sx = sy = (left == 0) ? (2 * top + h) / h : (2 * left + w) / w;
    }
    // Dividing by the scale keeps the zoom centred: sy 1.5 on a 500-high picture gives oy = -0.5 *
    // 250 / 1.5 ≈ -83.3.
    const float ox = (1 - sx) * 0.5f * pictureW / sx;
    const float oy = (1 - sy) * 0.5f * pictureH / sy;
    view.panX = ox;
    view.panY = oy;
    view.invZoomX = 1 / sx;
    view.invZoomY = 1 / sy;
    view.placementMatrix = translation(ox, oy, 0) * scaling(sx, sy, 1);
    return FitRectangle{left, top, left + w, top + h};
}

ScreenMapping MakeScreenMapping(const SceneView& view, const FitInput& in,
                                const FitRectangle& fitted) {
    ScreenMapping mapping;
    const float W = static_cast<float>(std::max(in.sceneWidth, 1));
    const float H = static_cast<float>(std::max(in.sceneHeight, 1));
    // Unlike FitSceneView, the buffer sizes are used as given, so a zero buffer gives a zero
    // scale.
    mapping.bufferScaleX = static_cast<float>(in.bufferWidth) / W;
    mapping.bufferScaleY = static_cast<float>(in.bufferHeight) / H;
    mapping.fitQuad = fitted;
    mapping.pictureWidth = in.pictureWidth;
    mapping.pictureHeight = in.pictureHeight;
    mapping.invZoomX = view.invZoomX;
    mapping.invZoomY = view.invZoomY;
    mapping.panX = view.panX;
    mapping.panY = view.panY;
    return mapping;
}

Matrix CameraMatrix(const SceneView& view, float z, float x, float y) {
    const Matrix T = view.placementMatrix * view.fitMatrix;
    // x and y move between offsets: -1 gives -bx, 0 gives cx (a zoom of z centred), 1 gives bx + 2
    // * cx. With z 2 and a 1000-wide picture, cx = -0.5 * 0.5 * 1000 = -250.
    const float bx = T.m[3][0] / T.m[0][0] / z;
    const float by = T.m[3][1] / T.m[1][1] / z;
    const float cx = (1 - z) * 0.5f * static_cast<float>(view.pictureWidth) / z;
    const float cy = (1 - z) * 0.5f * static_cast<float>(view.pictureHeight) / z;
    const float tx = (bx + cx) * (x + 1) - bx;
    const float ty = (by + cy) * (y + 1) - by;
    return translation(tx, ty, 0) * scaling(z, z, 1);
}

std::vector<SavedSceneSize>& CurrentTargetStack() {
    static std::vector<SavedSceneSize> stack;
    return stack;
}

}  // namespace lumivane
