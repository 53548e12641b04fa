/*
 * Implements the drift and stream screen effects. For the drift, Advance turns the speed phase
 * into one displacement along `direction`. Render passes that displacement as "Direction" and
 * draws it with the shared over-screen step. For the stream, InitResources sizes the band list and
 * resolves the noise texture and a 2 x 2 brush grid. Advance then fills each band's shift and
 * alpha and the noise scroll. Render draws an optional noise pass and one pass per band over the
 * brush mesh, using the values the last Advance left.
 */
#include "effects/directional_fx.h"

#include <algorithm>
#include <cmath>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "params/noise_value.h"
#include "layers/ab_render.h"
#include "layers/scene_view.h"
#include "platform/gfx/device.h"

namespace lumivane {

// ---- Drift ------------------------------------------------------------------

DS_MoveFX::DS_MoveFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(91);
    amplitude.Set(50, nullptr);
    amplitude.SetScale(0.0002f, 0.0f);
    amplitude2.SetScale(0.0002f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_MoveFX::Clone() const {
    return std::make_unique<DS_MoveFX>(*this);
}

void DS_MoveFX::Advance(SceneTime time) {
    speed.Advance(time);
    const double t = speed.phase;
    const float a1 = amplitude.result;
    const float a2 = amplitude2.result;
    // Only mode 1 takes the noise curve; every other stored mode uses the sine of the phase.
    const float c = mode.value != 1 ? static_cast<float>(std::sin(t)) : NoiseValue(t * 50.0 / 75.0);
    // Worked example with a1 = 0.01 and a2 = 0.02: c = 1 gives d = -(0.015 - 0.005) = -0.01, and c
    // = -1 gives d = -(-0.015 - 0.005) = 0.02.
    const float d = -(c * (a1 + a2) / 2 + (a1 - a2) / 2);
    offset = Vector2{direction.x * d, direction.y * d};
}

void DS_MoveFX::Render(DS_ABRender& render) {
    const float values[2] = {offset.x, offset.y};
    effect.setFloatArray("Direction", values, 2);
    DrawOverScreen(render);
}

// ---- Stream -----------------------------------------------------------------

// No default effect link: documents name one (the stream program of the
// shared module).
DS_WaterfallFX::DS_WaterfallFX() {
    SetDefaultSpeed(0, 0.02f);
    amplitude.SetScale(0.004f, 0.0f);
    waveAlpha.SetScale(-0.01f, 1.0f);
    noiseAmplitude.SetScale(0.0001f, 0.0f);
    reservedScaled.SetScale(1.0f, 0.0f);
    threshold.SetScale(-0.001f, 1.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_WaterfallFX::Clone() const {
    return std::make_unique<DS_WaterfallFX>(*this);
}

void DS_WaterfallFX::InitResources(const gfx::Texture& maskTexture) {
    // The min caps the band count at kMaxBands. A waveCount of 0 leaves no bands, and Render then
    // skips the colour passes. Bands stay zeroed until the first Advance.
    waves.assign(std::min(waveCount.value, kMaxBands), WaveBand{});
    noiseTexture = FirstTexture(noiseMap);
    DS_FX_Constructor::InitResources(maskTexture);
    MakeBrushMesh(2, 2);
}

void DS_WaterfallFX::Advance(SceneTime time) {
    speed.Advance(time);
    // Bands use the phase's fraction and the noise map wraps, so whole turns
    // are dropped before the phase becomes a float.
    const auto t = static_cast<float>(DropWholePeriods(speed.phase, 1.0));
    const float s = scale.result;
    const float a = amplitude.result;
    const float dx = direction.x;
    const float dy = direction.y;
    // The guard avoids dividing by zero when there are no bands. With 4 bands the spacing is 0.25,
    // so the bands sit a quarter of a cycle apart.
    const float spacing = waves.empty() ? 0.0f : 1.0f / static_cast<float>(waves.size());
    float u = t;
    for (WaveBand& band : waves) {
        // Worked example: with t = 0.9 and 4 bands, u runs 0.9, 1.15, 1.4, 1.65, so f is 0.9,
        // 0.15, 0.4, 0.65. The alpha factor 1 - |2f - 1| is 0 at f = 0 and 1 at f = 0.5, so each
        // band fades in and out as it slides.
        const float f = u - std::trunc(u);
        band.shift = Vector2{-a * f * dx, -a * f * dy};
        band.alpha = waveAlpha.result * (1 - std::fabs(2 * f - 1));
        u += spacing;
    }
    // Travel is built from the full double phase. Each component then has its whole periods
    // dropped separately, which keeps the float offsets small.
    const double travel = -0.1 * speed.phase / s;
    noiseShift = Vector2{static_cast<float>(DropWholePeriods(travel * dx, 1.0)),
                         static_cast<float>(DropWholePeriods(travel * dy, 1.0))};
}

void DS_WaterfallFX::Render(DS_ABRender& render) {
    effect.setTexture("Mask", mask);
    effect.setTexture("Background", render.GetSourceTexture());
    // Mask and Background are set before the hidden check, so they are on the effect even when
    // nothing is drawn.
    if (hidden.value != 0) {
        return;
    }
    // This must come before drawing, so the brush mesh's screen texture coordinates match the
    // current picture size.
    FollowPictureSize(render);
    UseBrushMeshWorld();
    // The stored value is tested rather than the result. With factor 0.0001 and offset 0, a value
    // of 0 is exactly a result of 0.
    if (noiseAmplitude.value != 0) {
        const float s = scale.result;
        // Worked example: a 1920 x 1080 picture with s = 1 gives (1.778, 1).
        const float bumpScale[2] = {PictureAspect(render) / s, 1 / s};
        effect.setTexture("NoiseMap", noiseTexture);
        effect.setTechnique("Noise");
        const float shift[2] = {noiseShift.x, noiseShift.y};
        effect.setFloatArray("noise_shift", shift, 2);
        effect.setFloatArray("bump_scale", bumpScale, 2);
        effect.setFloat("noise_amplitude", noiseAmplitude.result);
        render.DrawIndexedWithEffect(brushMesh.mesh, effect);
    }
    if (waves.empty()) {
        return;
    }
    effect.setTechnique("ColorWaves");
    const float base[3] = {baseColor.RedF(), baseColor.GreenF(), baseColor.BlueF()};
    effect.setFloatArray("base_color", base, 3);
    effect.setFloat("treshold", threshold.result);
    // Each band redraws the same brush mesh with the "ColorWaves" technique; only "shift" and
    // "transluency" change between draws.
    for (const WaveBand& band : waves) {
        const float shift[2] = {band.shift.x, band.shift.y};
        effect.setFloatArray("shift", shift, 2);
        effect.setFloat("transluency", band.alpha);
        render.DrawIndexedWithEffect(brushMesh.mesh, effect);
    }
}

}  // namespace lumivane
