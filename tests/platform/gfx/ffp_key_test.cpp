/*
 * Tests makeFfpKey, which reduces a DeviceState, a vertex format and a point-list flag to an
 * FfpKey that selects a fixed-function program. Keys, and their FfpKeyHash values, are equal when
 * only uniform values differ, and they differ when an operation or feature changes. The key also
 * normalises state that cannot take effect: stages reading an unbound texture, stages after the
 * first disabled one, lighting and texture transforms for pre-transformed vertices, colour sources
 * without vertex colours, and point sprites outside point lists.
 */
#include "platform/gfx/ffp.h"

#include <gtest/gtest.h>

namespace lumivane::gfx {
namespace {

// kTransformed goes through world transform and lighting. kScreen carries pre-transformed XYZRHW
// positions.
constexpr uint32_t kTransformed = fvf::XYZ | fvf::Normal | fvf::Diffuse | fvf::Tex1;
constexpr uint32_t kScreen = fvf::XYZRHW | fvf::Diffuse | fvf::Tex1;

// A stand-in texture: the key only asks whether a stage has one.
class FakeTexture final : public detail::TextureObject {
  public:
    // A 1x1 managed A8R8G8B8 texture that returns an empty lock and no surface. Its presence is
    // all the key reads.
    FakeTexture() : TextureObject({Format::A8R8G8B8, 1, 1, 1, 0, Pool::Managed}) {}
    LockedRect lock(uint32_t) override { return {}; }
    void unlock(uint32_t) override {}
    std::shared_ptr<detail::SurfaceObject> surface(uint32_t) override { return nullptr; }
};

Texture fakeTexture() {
    return Texture(std::make_shared<FakeTexture>());
}

TEST(GfxFfpKey, ValuesDoNotChangeTheKeyButOperationsDo) {
    DeviceState a;
    a.textures[0] = fakeTexture();
    // b copies a, bound texture included, so only the changes below differ.
    DeviceState b = a;
    b.setRenderState(RenderState::TextureFactor, 0x12345678);
    b.world = translation(1, 2, 3);
    b.setTextureStageState(0, TextureStageState::BumpEnvMat00, floatBits(0.5f));
    b.material.power = 9;
    const FfpKey ka = makeFfpKey(a, kTransformed, false);
    const FfpKey kb = makeFfpKey(b, kTransformed, false);
    // The texture factor, world matrix, bump matrix and material power are values, not operations.
    EXPECT_EQ(ka, kb);
    EXPECT_EQ(FfpKeyHash{}(ka), FfpKeyHash{}(kb));

    b.setTextureStageState(0, TextureStageState::ColorOp, textureOp::Add);
    // Changing a stage operation changes the key.
    EXPECT_NE(makeFfpKey(b, kTransformed, false), ka);
    DeviceState c = a;
    c.setRenderState(RenderState::SpecularEnable, 1);
    EXPECT_NE(makeFfpKey(c, kTransformed, false), ka);
}

TEST(GfxFfpKey, StagesReadingAnUnboundTexturePassTheCurrentValue) {
    DeviceState state;  // stage 0: colour MODULATE(TEXTURE, CURRENT), alpha SELECTARG1(TEXTURE)
    FfpKey unbound = makeFfpKey(state, kScreen, false);
    // With no texture bound, both colour and alpha become SelectArg1 of Current.
    EXPECT_EQ(unbound.stages[0].colorOp, textureOp::SelectArg1);
    EXPECT_EQ(unbound.stages[0].colorArg1, textureArg::Current);
    EXPECT_EQ(unbound.stages[0].alphaOp, textureOp::SelectArg1);
    EXPECT_EQ(unbound.stages[0].alphaArg1, textureArg::Current);

    state.textures[0] = fakeTexture();
    FfpKey bound = makeFfpKey(state, kScreen, false);
    EXPECT_EQ(bound.stages[0].colorOp, textureOp::Modulate);
    EXPECT_EQ(bound.stages[0].colorArg1, textureArg::Texture);
    // Once a texture is bound, the default Modulate with the Texture argument stays.
    EXPECT_EQ(bound.stages[0].hasTexture, 1);
}

TEST(GfxFfpKey, TheFirstDisabledStageEndsTheCascade) {
    DeviceState state;
    state.setTextureStageState(2, TextureStageState::ColorOp, textureOp::Add);
    FfpKey key = makeFfpKey(state, kScreen, false);
    // Stage 1 is disabled by default, so the Add set on stage 2 never reaches the key, and every
    // later stage is zeroed.
    EXPECT_NE(key.stages[0].colorOp, 0);
    EXPECT_EQ(key.stages[1], FfpStageKey{});
    EXPECT_EQ(key.stages[2], FfpStageKey{});
}

TEST(GfxFfpKey, PreTransformedVerticesAreNeverLitNorTextureTransformed) {
    DeviceState state;
    state.textures[0] = fakeTexture();
    state.lightEnabled = true;
    state.setTextureStageState(0, TextureStageState::TexCoordIndex,
                               texCoordGen::CameraSpacePosition);
    state.setTextureStageState(0, TextureStageState::TextureTransformFlags,
                               textureTransform::Count2);
    FfpKey screen = makeFfpKey(state, kScreen, false);
    // A pre-transformed format clears lighting, coordinate generation and texture transforms even
    // with a light enabled.
    EXPECT_EQ(screen.lighting, 0);
    EXPECT_EQ(screen.stages[0].texGen, 0);
    EXPECT_EQ(screen.stages[0].transformCount, 0);

    FfpKey world = makeFfpKey(state, kTransformed, false);
    EXPECT_EQ(world.lighting, 1);
    EXPECT_EQ(world.lightEnabled, 1);
    // The key stores the generation mode shifted down by 16 bits.
    EXPECT_EQ(world.stages[0].texGen, texCoordGen::CameraSpacePosition >> 16);
    EXPECT_EQ(world.stages[0].transformCount, 2);
}

TEST(GfxFfpKey, MaterialSourcesFallBackToTheMaterialWithoutVertexColours) {
    DeviceState state;  // diffuse from colour 1, specular from colour 2 by default
    FfpKey withColours =
        makeFfpKey(state, fvf::XYZ | fvf::Normal | fvf::Diffuse | fvf::Specular, false);
    EXPECT_EQ(withColours.diffuseSource, 1);
    EXPECT_EQ(withColours.specularSource, 2);
    FfpKey without = makeFfpKey(state, fvf::XYZ | fvf::Normal, false);
    // Without vertex colours, both sources fall back to 0, the material.
    EXPECT_EQ(without.diffuseSource, 0);
    EXPECT_EQ(without.specularSource, 0);
    state.setRenderState(RenderState::ColorVertex, 0);
    // ColorVertex 0 uses the material even when a diffuse colour is present.
    EXPECT_EQ(makeFfpKey(state, fvf::XYZ | fvf::Normal | fvf::Diffuse, false).diffuseSource, 0);
}

TEST(GfxFfpKey, PointSpritesOnlyForPointLists) {
    DeviceState state;
    state.setRenderState(RenderState::PointSpriteEnable, 1);
    // The third argument marks a point list, and only then is pointSprite kept.
    EXPECT_EQ(makeFfpKey(state, kScreen, true).pointSprite, 1);
    EXPECT_EQ(makeFfpKey(state, kScreen, false).pointSprite, 0);
}

}  // namespace
}  // namespace lumivane::gfx
