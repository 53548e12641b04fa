/*
 * Drives a lightning generator whose bolt repeats on a timed cycle and is drawn through a render
 * target the size of the frame. UpdateObject keeps `timer` in milliseconds. Once the timer passes
 * flicker + fade + strike + pause + delay, it resets, draws a new pause and delay and generates a
 * new bolt. Alpha maps the timer and an input x to an opacity for each phase. DrawObject draws
 * meshes 1 and 2 into the target, lays them over the picture by blendMode, then adds mesh 0 and
 * lays the target over the picture again.
 */
#include "objects/lightning.h"

#include <algorithm>
#include <cmath>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/ab_render.h"
#include "objects/effect_program.h"
#include "objects/particles_obj.h"
#include "params/noise_value.h"
#include "params/scene_random.h"
#include "platform/gfx/device.h"

namespace lumivane {

namespace {

// A value between two unsigned milliseconds, drawn once and truncated.
std::uint32_t DrawBetween(std::uint32_t low, std::uint32_t high) {
    // Computed in double so large millisecond values keep their precision. For example, low 100,
    // high 300 and a unit draw of 0.5 give 200.
    const double value = static_cast<double>(low) +
                         static_cast<double>(SceneRandUnit()) *
                             (static_cast<double>(high) - static_cast<double>(low));
    // Clamped to the uint32 range before the cast, because converting an out-of-range double to
    // unsigned is undefined.
    return static_cast<std::uint32_t>(std::clamp(value, 0.0, 4294967295.0));
}

}  // namespace

DS_LightningGN::DS_LightningGN() {
    jaggedness.SetScale(0.004f, 0.0f);
    branchLength.SetScale(0.01f, 0.0f);
    branchAngle.SetScale(0.015707964f, 0.0f);  // pi / 200
    taper.SetScale(-0.01f, 1.0f);
    flickerAmount.SetScale(0.01f, 0.0f);
    SetOwnProgram(kLightningProgram);
}

std::unique_ptr<DS_TexParticleGenerator> DS_LightningGN::Clone() const {
    return std::make_unique<DS_LightningGN>(*this);
}

// The next UpdateObject measures elapsed time from scene time 0.
void DS_LightningGN::Restart() {
    timer = 0;
    lastTime = 0;
}

void DS_LightningGN::DrawPauseAndDelay() {
    pause = DrawBetween(pauseMinMs.value, pauseMaxMs.value);
    delay = DrawBetween(delayMinMs.value, delayMaxMs.value);
}

void DS_LightningGN::InitObject(DS_ParticlesObj& target) {
    DS_TexParticleGenerator::InitObject(target);
    GenerateBolt();
    DrawPauseAndDelay();
    // Three meshes are used: mesh 0 for the second pass and meshes 1 and 2 for the first. Zero
    // quad counts make DrawObject skip every mesh until the counts are filled.
    target.meshes.resize(3);
    target.quadCounts.assign(3, 0);
}

void DS_LightningGN::UpdateObject(SceneTime time, DS_ParticlesObj& target) {
    // The scene-time step is scaled by 1000 to match the millisecond settings; for example, a step
    // of 0.016 adds 16.
    timer += static_cast<float>((time - lastTime) * 1000);
    lastTime = time;
    // For example, flicker 100, fade 200, strike 50, pause 500 and delay 150 give a cycle of 1000.
    const std::uint32_t cycle =
        flickerMs.value + fadeMs.value + strikeMs.value + pause + delay;
    if (timer > static_cast<float>(cycle)) {
        timer = 0;
        DrawPauseAndDelay();
        GenerateBolt();
    }
    BuildGeometry(target);
}

// The phases run in this order: dark until delay, strike (growing), flicker, fade, then dark
// through the pause until the cycle ends.
float DS_LightningGN::Alpha(float x) const {
    const auto d = static_cast<float>(delay);
    const auto s = static_cast<float>(strikeMs.value);
    const auto f = static_cast<float>(flickerMs.value);
    const auto o = static_cast<float>(fadeMs.value);
    if (timer < d) {
        return 0;
    }
    // This test comes first, so a fadeMs of 0 returns here and never reaches the division below.
    if (timer > static_cast<float>(fadeMs.value + strikeMs.value + delay + flickerMs.value)) {
        return 0;
    }
    if (timer > static_cast<float>(delay + flickerMs.value + strikeMs.value)) {
        // For example, with d 150, f 100, s 50 and o 200, a timer of 400 gives 1 - 100/200 = 0.5,
        // which squares to 0.25.
        const float faded = 1 - (timer - (d + f + s)) / o;
        return faded * faded;
    }
    if (timer > static_cast<float>(delay + strikeMs.value)) {
        const float n = NoiseOctaves(static_cast<double>(lastTime) * 1000, 75, 0.5f, 4);
        // A noise value of -1 gives alpha 1, and a value of 1 gives 1 - flickerAmount.result.
        return 1 - (n + 1) * flickerAmount.result * 0.5f;
    }
    // Growing; with no strike time the bolt is there at once.
    const float p = s > 0 ? (timer - d) / s : 1;
    // Values of x above 1 - p are fully lit. For example, with p 0.5 and x 0.4, 0.6 is not below
    // 0.5, so the result is (0.4 - 0.666 + 0.5) * 3 = 0.702.
    return 1 - x < p ? 1 : (x - 0.666f + p) * 3;
}

void DS_LightningGN::DrawObject(DS_ABRender& render, DS_ParticlesObj& target) {
    gfx::Device* device = CurrentSceneServices().device;
    DocumentResources* resources = CurrentSceneServices().resources;
    if (!effect || device == nullptr || resources == nullptr || target.meshes.size() < 3) {
        return;
    }
    // The glow target follows the back buffer's size.
    const gfx::BackBufferDesc frame = device->backBufferDesc();
    // Each side is limited to the device's largest texture size.
    const std::uint32_t most = device->maxTextureSize();
    glowTarget = resources->GetRenderTarget(targetId, std::min(frame.width, most),
                                            std::min(frame.height, most));
    if (glowTarget == nullptr || !glowTarget->texture) {
        return;
    }
    const auto drawMeshes = [&](std::initializer_list<std::size_t> which) {
        effect.setTechnique("BlendMask_Max");
        DrawIntoTarget(render, *glowTarget, [&] {
            for (std::size_t k : which) {
                // The index is checked against textures, and any mesh without a texture or without
                // quads is skipped.
                if (k < textures.size() && textures[k].texture && target.quadCounts[k] != 0) {
                    effect.setTexture("Texture1", textures[k].texture);
                    render.DrawColoredIndexedWithEffect(target.meshes[k].mesh, effect);
                }
            }
        });
    };

    drawMeshes({1, 2});
    bool composite = true;
    // Mode 0 lays the target over the picture directly, 1 and 2 screen or colour-dodge it against
    // the picture copy, and 3 sums it. Any other mode skips this composite, but mesh 0 is still
    // drawn below.
    switch (blendMode.value) {
        case 0:
            effect.setTechnique("CommonTex");
            effect.setTexture("Texture1", glowTarget->texture);
            break;
        case 1:
        case 2:
            effect.setTechnique(blendMode.value == 1 ? "Blend_ScreenTex" : "Blend_ColorDodgeTex");
            effect.setTexture("Texture1", render.GetSourceTexture());
            effect.setTexture("Texture2", glowTarget->texture);
            break;
        case 3:
            effect.setTechnique("Blend_SumTex");
            effect.setTexture("Texture1", glowTarget->texture);
            break;
        default:
            composite = false;
            break;
    }
    if (composite) {
        render.DrawWithEffect(render.GetPictureQuad(), effect);
    }

    // Mesh 0 goes into the same target after the composite, and the target is then laid over the
    // picture with "CommonTex" whatever blendMode is.
    drawMeshes({0});
    effect.setTechnique("CommonTex");
    effect.setTexture("Texture1", glowTarget->texture);
    render.DrawWithEffect(render.GetPictureQuad(), effect);
}

void DS_LightningGN::Read(DS_IOF_Virtual& ar, std::uint32_t version) {
    ReadItemBody(ar, version, lightningTag, *this);
}
void DS_LightningGN::Save(DS_IOF_Virtual& ar) const {
    SaveItemSection(ar, lightningTag, *this);
}
void DS_LightningGN::VisitFields(FieldVisitor& visitor, const char* key) {
    VisitItemSection(visitor, key, lightningTag, *this);
}

}  // namespace lumivane
