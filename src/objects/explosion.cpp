/*
 * Drives the explosion sprite's cycle and feeds its effect. UpdateSprite advances a millisecond
 * timer and restarts at the end of CycleMs. Phases turns that timer into the program's growth and
 * fading values. PrepareEffect sets the technique and parameters on each draw, after
 * StepNoiseOffsets has switched noise offsets once per whole clock unit. BindResources must run
 * before the first draw, since it fetches both pictures and draws the first next offset.
 */
#include "objects/explosion.h"

#include <algorithm>
#include <cmath>

#include "objects/effect_program.h"
#include "params/scene_random.h"

namespace lumivane {

namespace {

void SetColour(gfx::Effect& effect, const char* name, std::uint32_t bgr) {
    // Each channel goes from 0 to 255 to 0 to 1, e.g. 255 becomes 1.0 and 51 becomes 0.2.
    const float rgb[3] = {static_cast<float>(ColorRed(bgr)) / 255,
                          static_cast<float>(ColorGreen(bgr)) / 255,
                          static_cast<float>(ColorBlue(bgr)) / 255};
    effect.setFloatArray(name, rgb, 3);
}

}  // namespace

DS_ExplosionConstructor::DS_ExplosionConstructor() {
    // A stored 21 yields 1 - 21/100 = 0.79.
    noiseA.SetScale(-0.01f, 1.0f);
    noiseB.SetScale(-0.01f, 1.0f);
    noiseC.SetScale(-0.01f, 1.0f);
    driftSpeed.SetScale(0.005f, 0.0f);
    spriteSize.Set(250, nullptr);
    speed.Set(100, nullptr);
    SetOwnProgram(kExplosionProgram);
    // New items colour from our ramp through the fire's noise.
    texture.Set(FileLinkKey{kCommonResources, kExplosionRamp}, nullptr);
    maskTexture.Set(FileLinkKey{kCommonResources, 8}, nullptr);
}

std::unique_ptr<DS_BaseSpriteProp> DS_ExplosionConstructor::Clone() const {
    auto copy = std::make_unique<DS_ExplosionConstructor>(*this);
    // Recomputes the copy's direction vectors, which PrepareEffect reads as driftAngle.axis.
    copy->driftAngle.UpdateVectors();
    return copy;
}

void DS_ExplosionConstructor::Restart() {
    // With drawIndex back at 1 and a fixed seed, each cycle replays the same offset sequence; the
    // drift also starts over.
    drawIndex = 1;
    timer = 0;
    noiseOffset = {};
    nextNoiseOffset = {};
    driftSpeed.step = 0;
    driftSpeed.phase = 0;
}

std::uint32_t DS_ExplosionConstructor::CycleMs() const {
    return startDelay.value + growTime.value + holdTime.value + fadeTime.value + pauseTime.value;
}

ExplosionPhases DS_ExplosionConstructor::Phases() const {
    ExplosionPhases phases;
    const auto delay = static_cast<float>(startDelay.value);
    const auto grow = static_cast<float>(growTime.value);
    const auto hold = static_cast<float>(holdTime.value);
    const auto fade = static_cast<float>(fadeTime.value);
    if (timer > grow + hold + delay) {
        // With no fading time the sprite is already gone: the fade is complete.
        phases.fading = fade > 0 ? (timer - grow - hold - delay) / fade : 1;
    }
    if (timer < grow + delay) {
        // Growth has not begun while the start delay runs (and a zero growth
        // time has none): the value stays at its start.
        phases.growth = grow > 0 ? (1 - (timer - delay) / grow) * 2 : 2;
    }
    return phases;
}

void DS_ExplosionConstructor::UpdateSprite(Sprite& sprite) {
    // rawStep times 1000 keeps the timer in milliseconds.
    timer += rawStep * 1000;
    driftSpeed.Advance(sceneTime);
    if (timer > static_cast<float>(CycleMs())) {
        // The qualified call runs this class's Restart even where a subclass overrides it.
        DS_ExplosionConstructor::Restart();  // a new cycle
    }
    sprite.position = center.value;
    const auto delay = static_cast<float>(startDelay.value);
    const auto grow = static_cast<float>(growTime.value);
    float scale = 1;
    if (timer < delay + grow) {
        // The growth phase, start delay included. Before growth begins (and
        // with no growth time) g is clamped: the sprite is hidden then anyway.
        const float g = grow > 0 ? std::clamp((timer - delay) / grow, 0.0f, 1.0f) : 0;
        sprite.fade = std::min(5 * g, 1.0f);
        ComputeColor(sprite);
        scale = 0.25f + 0.75f * g;
    }
    float half = static_cast<float>(spriteSize.value / 2) * scale;
    const float shown = delay + grow + static_cast<float>(holdTime.value) +
                        static_cast<float>(fadeTime.value);
    // A zero half size hides the sprite during the start delay and the pause.
    if (timer < delay || timer > shown) {
        half = 0;
    }
    sprite.halfWidth = half;
    sprite.halfHeight = half;
}

void DS_ExplosionConstructor::DrawNextNoiseOffset() {
    if (randomEachCycle.value != 0) {
        const float x = SceneRandUnit();
        nextNoiseOffset = {x, SceneRandUnit()};
        return;
    }
    // Reseeding and replaying makes the kept pair the drawIndex-th one, e.g. drawIndex 3 makes six
    // draws and keeps the third pair; with drawIndex 0 nothing is drawn and only drawIndex
    // advances.
    SceneSrand(seed.value);
    for (std::int32_t i = 0; i < drawIndex; ++i) {
        const float x = SceneRandUnit();
        nextNoiseOffset = {x, SceneRandUnit()};
    }
    ++drawIndex;
}

void DS_ExplosionConstructor::BindResources() {
    DS_FXParticleSystemCtrl::BindResources();
    gradientTex = FirstPicture(texture);
    noiseTex = FirstPicture(maskTexture);
    // Runs after both pictures so the first next offset exists before the first switch.
    DrawNextNoiseOffset();
}

void DS_ExplosionConstructor::StepNoiseOffsets() {
    const double whole = std::floor(sceneTime);
    // Switches once when the clock enters a new whole unit, e.g. lastCycle 3 and sceneTime 4.2
    // switch and set lastCycle to 4; a jump of several units still switches only once.
    if (lastCycle < whole) {
        noiseOffset = nextNoiseOffset;
        DrawNextNoiseOffset();
        lastCycle = whole;
    }
}

void DS_ExplosionConstructor::PrepareEffect(DS_ABRender&) {
    StepNoiseOffsets();
    // sceneTime 4.25 gives fraction 0.25, passed as time {0.25, 0.75}.
    const auto fraction = static_cast<float>(sceneTime - std::floor(sceneTime));
    const ExplosionPhases phases = Phases();
    const auto drift = static_cast<float>(driftSpeed.phase);
    // The same drift shift goes onto both offsets, with x negated and y not.
    const float dx = -driftAngle.axis.x * drift;
    const float dy = driftAngle.axis.y * drift;
    const float shift[4] = {noiseOffset[0] + dx, noiseOffset[1] + dy, nextNoiseOffset[0] + dx,
                            nextNoiseOffset[1] + dy};
    const float noise[3] = {noiseA.result, noiseB.result, noiseC.result};
    const float time[2] = {fraction, 1 - fraction};
    const float fading[2] = {phases.fading, 1 - phases.fading};

    // The names set here must match those declared in the program.
    effect.setTechnique("Main");
    effect.setTexture("GradientTex", gradientTex);
    effect.setTexture("NoiseTex", noiseTex);
    SetColour(effect, "color1", color.value);
    SetColour(effect, "color2", color2.value);
    effect.setFloatArray("noise_shift", shift, 4);
    effect.setFloatArray("noise_params", noise, 3);
    effect.setFloatArray("time", time, 2);
    effect.setFloatArray("phase_3rd", fading, 2);
    effect.setFloat("phase_1st", phases.growth);
}

void DS_ExplosionConstructor::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, explosionTag, *this);
}
void DS_ExplosionConstructor::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, explosionTag, *this);
}
void DS_ExplosionConstructor::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, explosionTag, *this);
}

}  // namespace lumivane
