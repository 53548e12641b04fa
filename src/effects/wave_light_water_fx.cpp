#include "effects/wave_light_water_fx.h"

#include <cmath>
#include <numbers>

namespace lumivane {

namespace {

float Radians(float degrees) { return degrees * std::numbers::pi_v<float> / 180.0f; }

}  // namespace

DS_WavesFX::DS_WavesFX() {
    SetDefaultSpeed(25, 1.0f);
    SetDefaultEffect(77);
    amplitude.SetScale(0.00025f, 0.0f);
    frequency.SetScale(0.0005f, 0.001f);
    UpdateWaveVectors();
}

void DS_WavesFX::UpdateWaveVectors() {
    // The turn by 360 - angle in its closed form, exact at angle 0.
    const float a = Radians(static_cast<float>(angle.value));
    const float c = std::cos(a);
    const float s = std::sin(a);
    waveDirection = Vector4{c, -s, 0.0f, 0.0f};
    waveNormal = parallelWaves.value == 0 ? Vector4{s, c, 0.0f, 0.0f} : Vector4{-c, s, 0.0f, 0.0f};
}

DS_LightFX::DS_LightFX() {
    SetDefaultSpeed(40, 1.0f);
    SetDefaultEffect(76);
    intensity.SetScale(0.01f, 0.0f);
}

DS_UnderwaterFX::DS_UnderwaterFX() {
    SetDefaultSpeed(25, 1.0f);
    SetDefaultEffect(88);
    amplitude.SetScale(0.000125f, 0.0f);
    frequency.SetScale(0.002f, 0.001f);
}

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
    UpdateFlowDirection();
}

void DS_WaterFX::UpdateFlowDirection() {
    const float a = Radians(static_cast<float>(angle.value));
    flowDirection = Vector2{std::cos(a), std::sin(a)};
}

}  // namespace lumivane
