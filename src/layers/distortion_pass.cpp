/*
 * Load resolves the effect and the bump map and gives the quad a placeholder size. Fit spans the
 * quad over the picture once its size is known. Each frame, Update sets the effect's drift
 * parameters and Draw renders the finished frame through it. Without an effect, Update and Draw
 * return at once.
 */
#include "layers/distortion_pass.h"

#include <cmath>

#include "document/document_resources.h"
#include "document/scene_services.h"
#include "layers/quad_mesh.h"
#include "layers/scene_view.h"
#include "platform/gfx/device.h"

namespace lumivane {

DistortionPass::DistortionPass() {
    speed.SetScale(0.001f, 0.0f);
    strength.SetScale(0.002f, 0.0f);
    bumpScale.SetScale(-0.009f, 1.0f);
}

bool DistortionPass::Load() {
    WriteQuad(800, 600);
    // Both are cleared first, so a failed lookup leaves nothing from an earlier load.
    effect.reset();
    bumpTexture.reset();
    if (DocumentResources* resources = CurrentSceneServices().resources) {
        const TextureSet& set = resources->GetTextureSet(bumpMap.key());
        if (!set.empty()) {
            bumpTexture = set.textures.front();
        }
        effect = resources->GetEffect(effectFile.key());
    }
    return static_cast<bool>(effect);
}

void DistortionPass::Fit(std::uint32_t width, std::uint32_t height) {
    WriteQuad(static_cast<float>(width), static_cast<float>(height));
    // A 1920 x 1080 picture gives 0.5625; a zero width keeps 1 rather than divide by zero.
    aspect = width > 0 ? static_cast<float>(height) / static_cast<float>(width) : 1.0f;
}

void DistortionPass::WriteQuad(float w, float h) {
    WriteQuadMesh(quad, {TexturedVertex{0, h, 0, 0, 1}, TexturedVertex{0, 0, 0, 0, 0},
                         TexturedVertex{w, h, 0, 1, 1}, TexturedVertex{w, 0, 0, 1, 0}});
}

void DistortionPass::Update(SceneTime time) {
    if (!effect) {
        return;
    }
    speed.Advance(time);
    // With the defaults this is 0.208 on u and, at aspect 0.5625, 0.117 on v.
    const float scale[2] = {bumpScale.result, aspect * bumpScale.result};
    effect.setFloatArray("bump_scale", scale, 2);
    // The offset is (phase, -phase). The bump map wraps, so whole turns are
    // taken off: the fraction keeps its precision however long the slide runs.
    const double phase = speed.phase;
    // Phase 3.25 gives 0.25 and an offset of (0.25, -0.25). floor also wraps a negative phase:
    // -0.25 gives 0.75.
    const auto turn = static_cast<float>(phase - std::floor(phase));
    const float offset[2] = {turn, -turn};
    effect.setFloatArray("Offset", offset, 2);
    // The default strength of 0.05 reaches the effect as 0.0025.
    effect.setFloat("stenght", strength.result * 0.05f);
}

void DistortionPass::Draw(gfx::Device& device, const gfx::Texture& frame) {
    if (!effect) {
        return;
    }
    const SceneView& view = CurrentSceneView();
    view.ResetTransforms(device);
    device.setTransform(gfx::TransformType::World, view.World(quad.world));
    effect.setTexture("SceneTex", frame);
    if (bumpTexture) {
        effect.setTexture("Bumpmap", bumpTexture);
    }
    effect.setTechnique("BumpmapDistortLow2");
    device.setFVF(TexturedVertex::kFvf);
    device.setStreamSource(quad.vertices, 0, sizeof(TexturedVertex));
    // begin returns the technique's pass count. A pass whose beginPass fails is skipped, and each
    // drawn pass is the quad's two triangles.
    const std::uint32_t passes = effect.begin();
    for (std::uint32_t pass = 0; pass < passes; ++pass) {
        if (effect.beginPass(pass)) {
            device.drawPrimitive(gfx::PrimitiveType::TriangleStrip, 0, 2);
            effect.endPass();
        }
    }
    effect.end();
}

}  // namespace lumivane
