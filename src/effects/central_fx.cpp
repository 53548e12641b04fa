/*
 * Implements the four centre-based effects. Each constructor sets a default speed, a fallback
 * program and the scales of its parameters. Expand, rotation and bend turn the speed phase into a
 * run-time value in Advance. Render then passes that value and the parameter results to the effect
 * program before drawing. Clone copies the whole item, so each runtime object owns its own
 * run-time state.
 */
#include "effects/central_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/noise_value.h"
#include "layers/ab_render.h"
#include "platform/gfxutil/matrix.h"

namespace lumivane {

// ---- Expand -----------------------------------------------------------------

DS_ExpandFX::DS_ExpandFX() {
    SetDefaultSpeed(50, 0.02f);
    // The same program serves as both the default link and the fallback.
    SetDefaultEffect(102);
    SetFallbackEffect(102);
    reachOut.SetScale(0.005f, 0.0f);
    reachIn.SetScale(0.005f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_ExpandFX::Clone() const {
    return std::make_unique<DS_ExpandFX>(*this);
}

void DS_ExpandFX::Advance(SceneTime time) {
    speed.Advance(time);
    const double t = speed.phase;
    const float a = reachOut.result;
    const float b = reachIn.result;
    float w = 0;
    if (sineMotion.value != 0) {
        w = static_cast<float>(std::sin(t));
    } else {
        // A triangle wave with the sine's period and range: -1 at whole
        // turns, 1 half way.
        const double x = t / (2 * std::numbers::pi);
        auto f = static_cast<float>(x - std::floor(x));
        // Folding f above a half makes the wave fall back: t = π gives x = 0.5 and w = 1, and x =
        // 0.75 gives f = 0.25 and w = 0, the same as x = 0.25.
        if (f > 0.5f) {
            f = 1 - f;
        }
        w = 4 * (f - 0.25f);
    }
    // With the defaults a = 0.25 and b = 0, expansion = 0.125 w + 0.125, which runs from 0 at w =
    // -1 to 0.25 at w = 1.
    expansion = w * (a + b) / 2 + (a - b) / 2;
}

void DS_ExpandFX::Render(DS_ABRender& render) {
    // The sign picks the component: a positive expansion fills the first one, and anything else
    // puts its size in the second, so an expansion of 0 sends (0, 0).
    if (expansion > 0) {
        SetValue("amplitude", {expansion, 0});
    } else {
        SetValue("amplitude", {0, std::fabs(expansion)});
    }
    const Vector2 c = CenterInPicture(render);
    SetValue("center", {c.x, c.y});
    DrawOverScreen(render);
}

// ---- Radial wave --------------------------------------------------------------

DS_RadialWaveFX::DS_RadialWaveFX() {
    SetDefaultSpeed(50, 1.0f);
    SetDefaultEffect(103);
    SetFallbackEffect(103);
    amplitude.SetScale(0.00025f, 0.0f);
    wavelength.SetScale(0.0001f, 0.001f);
    ringAspect.SetScale(1.0f, 25.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_RadialWaveFX::Clone() const {
    return std::make_unique<DS_RadialWaveFX>(*this);
}

void DS_RadialWaveFX::Render(DS_ABRender& render) {
    const float r = ringAspect.result;
    // Only the width is clamped to 1, so the ratio below cannot divide by zero; a zero height just
    // gives a factor of 0.
    const auto W = static_cast<float>(std::max<std::uint32_t>(render.GetPictureWidth(), 1));
    const auto H = static_cast<float>(render.GetPictureHeight());
    // For example, ringAspect 75 on an 800 x 600 picture gives (1, 0.75), and ringAspect 37.5
    // gives (1, 1.5).
    SetValue("bg_scale_factor", {1, 75 / r * H / W});
    const Vector2 c = CenterInPicture(render);
    SetValue("center", {c.x, c.y});
    // The wavelength scale has a 0.001 offset, so a setting of 0 gives a frequency of 1000, and
    // the default of 0.006 gives about 166.7.
    effect.setFloat("frequency", 1 / wavelength.result);
    effect.setFloat("amplitude", amplitude.result);
    // The direction flag only flips the sign; a phase of 10 gives a travel of 0.8.
    const double travel = 0.08 * speed.phase;
    effect.setFloat("time", WithoutWholeTurns(outward.value != 0 ? travel : -travel));
    DrawOverScreen(render);
}

// ---- Rotation -----------------------------------------------------------------

DS_RotationFX::DS_RotationFX() {
    SetDefaultSpeed(0, 0.005f);
    SetFallbackEffect(kRotationProgram);
    squeeze.SetScale(0.001f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_RotationFX::Clone() const {
    return std::make_unique<DS_RotationFX>(*this);
}

void DS_RotationFX::Advance(SceneTime time) {
    speed.Advance(time);
    const float turned = WithoutWholeTurns(speed.phase);
    spin = reverse.value != 0 ? -turned : turned;
}

Vector4 DS_RotationFX::CoordTransform() const {
    // A squeeze of 0 would divide by zero: it turns in a circle instead.
    const float s = squeeze.result != 0 ? squeeze.result : 1.0f;
    Matrix T = rotationZ(spin);
    // Scaling the off-diagonals by s and 1/s keeps the determinant at cos² + sin² = 1. For
    // example, s = 2 and spin = π/2 give [[0, 2], [-0.5, 0]].
    T.m[0][1] *= s;
    T.m[1][0] /= s;
    // axisAngle holds whole degrees, so 90 becomes π/2.
    const float axis = static_cast<float>(axisAngle.value) * std::numbers::pi_v<float> / 180.0f;
    // Turning into the axis frame and back lines the squeeze up with axisAngle instead of the x
    // axis.
    const Matrix M = rotationZ(-axis) * T * rotationZ(axis);
    // Only the upper-left 2 x 2 block is sent, row by row.
    return Vector4{M.m[0][0], M.m[0][1], M.m[1][0], M.m[1][1]};
}

void DS_RotationFX::Render(DS_ABRender& render) {
    const Vector4 m = CoordTransform();
    SetValue("coord_transf", {m.x, m.y, m.z, m.w});
    const Vector2 c = CenterInPicture(render);
    SetValue("offset", {-c.x, -c.y});
    DrawOverScreen(render);
}

// ---- Bend -----------------------------------------------------------------------

DS_BendFX::DS_BendFX() {
    SetDefaultSpeed(0, 0.02f);
    SetFallbackEffect(kBendProgram);
    bendOut.SetScale(0.002f, 0.0f);
    bendIn.SetScale(0.002f, 0.0f);
    bendAmount.SetScale(0.02f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_BendFX::Clone() const {
    return std::make_unique<DS_BendFX>(*this);
}

void DS_BendFX::InitResources(const gfx::Texture& maskTexture) {
    DS_FX_Constructor::InitResources(maskTexture);
    MakeBrushMesh(2, 2);
}

void DS_BendFX::Advance(SceneTime time) {
    speed.Advance(time);
    const double t = speed.phase;
    const float a = bendOut.result;
    const float b = bendIn.result;
    float e = static_cast<float>(std::sin(t)) * (a + b) / 2 + (a - b) / 2;
    // Only a value of exactly 1 turns noise on; any other value, 0 or not, leaves the plain sine.
    if (noisy.value == 1) {
        // The result is e(1 + sin(noise)), which lies between 0 and 2e, so noise can cancel or
        // double the angle but never reverse its sign.
        e += e * std::sin(NoiseOctaves(50 * t, 75, 0.5f, 3));
    }
    bendAngle = e;
}

void DS_BendFX::Render(DS_ABRender& render) {
    FollowPictureSize(render);
    SetCentralParameters(render);
    effect.setFloat("Angle", bendAngle);
    effect.setFloat("Bend", bendAmount.result);
    DrawBrushOrScreen(render);
}

}  // namespace lumivane
