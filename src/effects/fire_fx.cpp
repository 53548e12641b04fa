#include "effects/fire_fx.h"

#include <cmath>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "layers/scene_view.h"

namespace lumivane {

namespace {

// (0, rate t) with the whole turns taken off: the program only uses the
// fraction, and the fraction keeps its precision as the phase grows.
void SetScroll(gfx::Effect& effect, const char* name, double rate, double t) {
    const double v = rate * t;
    const float values[2] = {0.0f, static_cast<float>(v - std::floor(v))};
    effect.setFloatArray(name, values, 2);
}

}  // namespace

DS_FireFX::DS_FireFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(92);
    density.SetScale(0.01f, -1.0f);
    brightness.SetScale(0.02f, 0.0f);
    patternScale.SetScale(0.01f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_FireFX::Clone() const {
    return std::make_unique<DS_FireFX>(*this);
}

void DS_FireFX::InitResources(const gfx::Texture& maskTexture) {
    DS_FX_Constructor::InitResources(maskTexture);
    patternTexture = FirstTexture(pattern);
    noiseTexture = FirstTexture(noise);
    MakeBrushMesh(8, 8);
}

void DS_FireFX::RebuildBrushMesh() {
    const float u = 1.0f / patternScale.result;
    const auto corner = [](const MediaParamTB<Vector3>& c, float cu, float cv) {
        return TexturedVertex{c.value.x, c.value.y, c.value.z, cu, cv};
    };
    brushMesh.Fill({corner(brushQuad.corner0, 0, 0), corner(brushQuad.corner1, 0, 1),
                    corner(brushQuad.corner2, u, 0), corner(brushQuad.corner3, u, 1)});
}

void DS_FireFX::SetFlameValues(const Matrix& world) {
    const SceneView& view = CurrentSceneView();
    effect.setMatrix("WorldViewProj", view.WorldViewProj(world));
    effect.setMatrix("ViewProj", view.ViewProj());
    effect.setTexture("Noise", noiseTexture);
    effect.setTexture("Pattern", patternTexture);
    const double t = speed.phase;
    SetScroll(effect, "c11", 1.3, t);
    SetScroll(effect, "c12", 2.1, t);
    SetScroll(effect, "c13", 2.3, t);
}

void DS_FireFX::Render(DS_ABRender& render) {
    SetFlameValues(brushMesh.mesh.world);
    // Off-screen the picture fills the target; on screen the placement zoom
    // of the picture position is applied to the screen coordinate.
    const SceneView& view = CurrentSceneView();
    const float bgScale[2] = {view.mode == kOffscreen ? 1.0f : 1.0f / view.invZoomX,
                              view.mode == kOffscreen ? 1.0f : 1.0f / view.invZoomY};
    effect.setFloatArray("bg_scale_factor", bgScale, 2);
    // The ramp runs from color2 (k = 0) to color1 (k = 1).
    const float k1[3] = {color2.RedF(), color2.GreenF(), color2.BlueF()};
    const float k2[3] = {color1.RedF() - color2.RedF(), color1.GreenF() - color2.GreenF(),
                         color1.BlueF() - color2.BlueF()};
    effect.setFloatArray("ColorK1", k1, 3);
    effect.setFloatArray("ColorK2", k2, 3);
    effect.setTexture("Mask", mask);
    effect.setTexture("Background", render.GetSourceTexture());
    effect.setFloat("Brightness", brightness.result);
    effect.setFloat("Density", density.result);
    effect.setTechnique("Main");
    render.DrawIndexedWithEffect(brushMesh.mesh, effect);
}

}  // namespace lumivane
