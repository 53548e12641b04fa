/*
 * Implements four shader effects that draw over the whole picture. Each constructor sets the
 * speed, effect number and parameter scales. Each Render turns the current parameter values and
 * the speed phase into shader values and ends with the shared over-screen draw. The waves and
 * water effects cache direction vectors derived from their angle. A control binding recomputes the
 * cache on angle changes, and copying, assignment and reading recompute it too, so it matches the
 * copied or loaded angle. The water effect rebuilds its rotating bump transform in Advance, and
 * Render sends whatever Advance last stored.
 */
#include "effects/wave_light_water_fx.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "params/noise_value.h"
#include "layers/ab_render.h"
#include "params/function_controls.h"

namespace lumivane {

namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

// ---- Waves ------------------------------------------------------------------

DS_WavesFX::DS_WavesFX() {
    SetDefaultSpeed(25, 1.0f);
    SetDefaultEffect(77);
    amplitude.SetScale(0.00025f, 0.0f);
    frequency.SetScale(0.0005f, 0.001f);
    // Bound before the first update, so later changes to angle or parallelWaves keep the vectors
    // current.
    BindControls();
    UpdateWaveVectors();
}

// Copies the parameters but not the cached vectors or waveControl_. The copy binds its own control
// to itself and recomputes the vectors, so changes to the copy's angle update the copy.
DS_WavesFX::DS_WavesFX(const DS_WavesFX& other)
    : DS_FX_Constructor(other),
      wavesTag(other.wavesTag),
      amplitude(other.amplitude),
      frequency(other.frequency),
      angle(other.angle),
      parallelWaves(other.parallelWaves) {
    BindControls();
    UpdateWaveVectors();
}

DS_WavesFX& DS_WavesFX::operator=(const DS_WavesFX& other) {
    DS_FX_Constructor::operator=(other);
    wavesTag = other.wavesTag;
    amplitude = other.amplitude;
    frequency = other.frequency;
    angle = other.angle;
    parallelWaves = other.parallelWaves;
    // Assignment keeps this object's existing binding and only recomputes the vectors from the
    // newly copied angle.
    UpdateWaveVectors();
    return *this;
}

void DS_WavesFX::BindControls() {
    BindCall(angle, &DS_WavesFX::UpdateWaveVectors, *this, waveControl_);
    BindCall(parallelWaves, &DS_WavesFX::UpdateWaveVectors, *this, waveControl_);
}

void DS_WavesFX::UpdateWaveVectors() {
    // The turn by 360 - angle in its closed form, exact at angle 0.
    const float a = Radians(static_cast<float>(angle.value));
    const float c = std::cos(a);
    const float s = std::sin(a);
    // At angle 90, a = pi / 2: the direction is (0, -1), and the normal is (1, 0), or (0, 1) with
    // parallel waves.
    waveDirection = Vector4{c, -s, 0.0f, 0.0f};
    waveNormal = parallelWaves.value == 0 ? Vector4{s, c, 0.0f, 0.0f} : Vector4{-c, s, 0.0f, 0.0f};
}

std::unique_ptr<DS_FX_Constructor> DS_WavesFX::Clone() const {
    return std::make_unique<DS_WavesFX>(*this);
}

void DS_WavesFX::Render(DS_ABRender& render) {
    SetValue("direction", {-waveDirection.x, -waveDirection.y});
    SetValue("direction_n", {waveNormal.x, waveNormal.y});
    // The reciprocal is sent, so the default 0.026 becomes about 38.5.
    effect.setFloat("frequency", 1 / frequency.result);
    effect.setFloat("amplitude", amplitude.result);
    // The phase is scaled by 0.08 with whole turns dropped, so the value sent stays bounded as the
    // phase grows.
    effect.setFloat("time", WithoutWholeTurns(0.08 * speed.phase));
    DrawOverScreen(render);
}

// ---- Light ------------------------------------------------------------------

DS_LightFX::DS_LightFX() {
    SetDefaultSpeed(40, 1.0f);
    SetDefaultEffect(76);
    intensity.SetScale(0.01f, 0.0f);
}

std::unique_ptr<DS_FX_Constructor> DS_LightFX::Clone() const {
    return std::make_unique<DS_LightFX>(*this);
}

float DS_LightFX::Brightness() const {
    const double t = speed.phase;
    // Modes 2 and above shift and halve 10 t noise the same way the sine is treated below.
    if (mode.value >= 2) {
        return (NoiseOctaves(10 * t, 75, 0.5f, 2) + 1) / 2;
    }
    const auto b = static_cast<float>((std::sin(0.2 * t) + 1) / 2);
    // At t = 0, b = 0.5. Mode 1 then gives 0, since 0.5 is not above 0.5.
    if (mode.value == 1) {
        return b > 0.5f ? 1.0f : 0.0f;
    }
    return b;
}

void DS_LightFX::Render(DS_ABRender& render) {
    // The default intensity 0.4 at b = 0.5 gives a multiplier of 0.2.
    effect.setFloat("multiplier", intensity.result * Brightness());
    DrawOverScreen(render);
}

// ---- Underwater -------------------------------------------------------------

DS_UnderwaterFX::DS_UnderwaterFX() {
    SetDefaultSpeed(25, 1.0f);
    SetDefaultEffect(88);
    amplitude.SetScale(0.000125f, 0.0f);
    frequency.SetScale(0.002f, 0.001f);
}

std::unique_ptr<DS_FX_Constructor> DS_UnderwaterFX::Clone() const {
    return std::make_unique<DS_UnderwaterFX>(*this);
}

void DS_UnderwaterFX::Render(DS_ABRender& render) {
    // The default frequency 0.101 gives d of about 9.9. A PictureAspect of 2 then sends (19.8,
    // 9.9).
    const float d = 1 / frequency.result;
    SetValue("frequency", {d * PictureAspect(render), d});
    effect.setFloat("amplitude", amplitude.result);
    effect.setFloat("time", WithoutWholeTurns(0.08 * speed.phase));
    DrawOverScreen(render);
}

// ---- Water ------------------------------------------------------------------

DS_WaterFX::DS_WaterFX() {
    SetDefaultSpeed(50, 0.02f);
    SetDefaultEffect(90);
    scale.Set(30, nullptr);
    surfaceCurve.SetScale(0.0001f, 0.0f);
    bumpStrength.SetScale(0.001f, 0.0f);
    flowStep.SetScale(0.00025f, 0.0f);
    flowScale.SetScale(0.0005f, 0.001f);
    shadows.SetScale(0.01f, 0.0f);
    lightHeight.SetScale(0.1f, 0.0f);
    // Bound before the first update, so later angle changes keep flowDirection current.
    BindCall(angle, &DS_WaterFX::UpdateFlowDirection, *this, flowControl_);
    UpdateFlowDirection();
}

DS_WaterFX::DS_WaterFX(const DS_WaterFX& other)
    : DS_FX_Constructor(other),
      waterTag(other.waterTag),
      surfaceCurve(other.surfaceCurve),
      bumpStrength(other.bumpStrength),
      flowStep(other.flowStep),
      flowScale(other.flowScale),
      angle(other.angle),
      shadows(other.shadows),
      lightHeight(other.lightHeight),
      waterColor(other.waterColor),
      bumpMap(other.bumpMap),
      bumpTexture(other.bumpTexture),
      bumpTransform(other.bumpTransform) {
    // Binds the copy's own control to the copy instead of sharing other's binding.
    BindCall(angle, &DS_WaterFX::UpdateFlowDirection, *this, flowControl_);
    UpdateFlowDirection();
}

DS_WaterFX& DS_WaterFX::operator=(const DS_WaterFX& other) {
    DS_FX_Constructor::operator=(other);
    waterTag = other.waterTag;
    surfaceCurve = other.surfaceCurve;
    bumpStrength = other.bumpStrength;
    flowStep = other.flowStep;
    flowScale = other.flowScale;
    angle = other.angle;
    shadows = other.shadows;
    lightHeight = other.lightHeight;
    waterColor = other.waterColor;
    bumpMap = other.bumpMap;
    bumpTexture = other.bumpTexture;
    bumpTransform = other.bumpTransform;
    UpdateFlowDirection();
    return *this;
}

void DS_WaterFX::UpdateFlowDirection() {
    const float a = Radians(static_cast<float>(angle.value));
    flowDirection = Vector2{std::cos(a), std::sin(a)};
}

std::unique_ptr<DS_FX_Constructor> DS_WaterFX::Clone() const {
    return std::make_unique<DS_WaterFX>(*this);
}

void DS_WaterFX::InitResources(const gfx::Texture& maskTexture) {
    bumpTexture = FirstTexture(bumpMap);
    DS_FX_Constructor::InitResources(maskTexture);
}

void DS_WaterFX::Advance(SceneTime time) {
    speed.Advance(time);
    const float r = bumpStrength.result;
    // b = 4.5 t is reduced by whole periods of 2 pi before cos and sin, which keeps precision as t
    // grows. At t = 1, b = 4.5 rad, cos is about -0.21 and sin about -0.98.
    const double b = DropWholePeriods(4.5 * speed.phase, 2 * std::numbers::pi);
    const auto c = static_cast<float>(std::cos(b));
    const auto s = static_cast<float>(std::sin(b));
    bumpTransform = Vector4{r * c, -r * s, r * s, r * c};
}

Vector3 DS_WaterFX::CurveP1() const {
    // The clamp keeps e inside (0, 1). The default 0.002 gives P1 = (-0.998, -1, -0.998).
    const float e = std::clamp(surfaceCurve.result, kSmallestCurve, kLargestCurve);
    return Vector3{e - 1, -1, e - 1};
}

Vector3 DS_WaterFX::CurveP2() const {
    const double e = std::clamp(surfaceCurve.result, kSmallestCurve, kLargestCurve);
    // With e = 0.5, g = 3 and h = (sqrt 3 + 3) / 2, about 2.37. As e nears 1, g nears 1 and h
    // grows, and the clamp at 0.9999 holds h near 10^4.
    const double g = 2 / e - 1;
    const double h = (std::sqrt(g) + g) / (g - 1);
    return Vector3{1, static_cast<float>(h), 1};
}

void DS_WaterFX::Render(DS_ABRender& render) {
    const float dx = flowDirection.x;
    const float dy = flowDirection.y;
    // The default flowScale 0.011 gives reach about 45.5, and the default flowStep 0.005 gives
    // step 0.0025. Both are sent along the negated flow direction.
    const float reach = 0.5f / flowScale.result;
    const float step = 0.5f * flowStep.result;
    const float z = lightHeight.result;
    // This is the length of (1, 2, z). With lightHeight 0, Vhalf = (0.447, 0.894, 0).
    const float length = std::sqrt(1 + 4 + z * z);
    const Vector3 p1 = CurveP1();
    const Vector3 p2 = CurveP2();
    effect.setTexture("BumpMap", bumpTexture);
    SetValue("BampTrans", {bumpTransform.x, bumpTransform.y, bumpTransform.z, bumpTransform.w});
    SetValue("P1", {p1.x, p1.y, p1.z});
    SetValue("P2", {p2.x, p2.y, p2.z});
    effect.setFloat("Time", WithoutWholeTurns(2 * speed.phase));
    SetValue("Direction1", {-dx * reach, -dy * reach});
    SetValue("Direction2", {-dx * step, -dy * step});
    effect.setFloat("Shadows", shadows.result);
    SetValue("Vhalf", {1 / length, 2 / length, z / length});
    SetValue("Color", {waterColor.RedF(), waterColor.GreenF(), waterColor.BlueF()});
    DrawOverScreen(render);
}

}  // namespace lumivane
