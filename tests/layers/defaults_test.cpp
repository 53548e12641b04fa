/*
 * Checks what freshly constructed layers start with: each scaled parameter's stored integer and
 * the float it yields, each file link's module and resource number, and that two new lakes get
 * different bump keys. Each test builds its layers as locals and compares them against a table, so
 * covering a new default takes one more row.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "layer_registry.h"

namespace lumivane::testing {
namespace {

// One table row; the parameter is reached through a pointer into a layer built in the test, so a
// row is only usable while that layer lives.
struct ScaledDefault {
    std::string what;
    const UINTSclaleTo<float>* param;
    std::uint32_t value;
    float result;
};

// The scales and offsets set by the constructors, seen through their results.
TEST(LayersDefaults, ScaledParametersStartAtTheirDocumentedResults) {
    const DS_2D_Light plain;
    const DS_FlameLight flame;
    const DS_GlassBallLight glass;
    const DS_MatrixCodeLight matrix;
    const FakeLake2D lake;
    const DS_WaterRingLight ring;
    // The value and the result are checked separately (lake horizon: 25 gives 0.375), so a changed
    // scale or offset fails the result even when the stored value still matches.
    const std::vector<ScaledDefault> table = {
        {"camera zoom", &plain.camera.zoom, 120, 1.2f},
        {"camera speed", &plain.camera.speed, 50, 1.0f},
        {"distortion speed", &flame.distortion.speed, 50, 0.05f},
        {"distortion strength", &flame.distortion.strength, 25, 0.05f},
        {"distortion bump scale", &flame.distortion.bumpScale, 88, 0.208f},
        {"glass ball scroll speed", &glass.scrollSpeed, 0, 1.0f},
        {"matrix code opacity", &matrix.opacity, 0, 1.0f},
        {"lake speed", &lake.speed, 50, 1.0f},
        {"lake ripple repeat", &lake.rippleRepeat, 100, 1.0f},
        {"lake horizon", &lake.horizon, 25, 0.375f},
        {"lake bump flatten", &lake.bumpFlatten, 100, 1.0f},
        {"lake tint alpha", &lake.tintAlpha, 31, 0.248f},
        {"lake tint fade", &lake.tintFade, 58, 0.58f},
        {"water ring drop rate", &ring.dropRate, 30, 0.5f},
        {"water ring specular", &ring.specular, 90, 0.9f},
        {"water ring shininess", &ring.shininess, 50, 40.0f},
    };
    for (const ScaledDefault& d : table) {
        SCOPED_TRACE(d.what);
        EXPECT_EQ(d.param->value, d.value);
        // EXPECT_FLOAT_EQ allows a few units in the last place, so results such as 0.208 need not
        // be exact in binary.
        EXPECT_FLOAT_EQ(d.param->result, d.result);
    }
}

TEST(LayersDefaults, LinksDefaultToTheSharedModule) {
    const DS_2D_Light plain;
    const DS_FlameLight flame;
    const DS_GlassBallLight glass;
    const DS_MatrixCodeLight matrix;
    // Numbers may repeat across layers: the glass backdrop and the plain picture both use 5.
    const std::vector<std::pair<const DS_FileLink3*, std::int64_t>> table = {
        {&plain.picture, 5},           {&plain.camera.border, 6},
        {&flame.distortion.bumpMap, 62}, {&flame.distortion.effectFile, 63},
        {&glass.highlightLink, 58},    {&glass.reflectionLink, 59},
        {&glass.shadowLink, 60},       {&glass.backdropLink, 5},
        {&matrix.glyphLink, 40},
    };
    for (const auto& [link, id] : table) {
        SCOPED_TRACE(id);
        EXPECT_EQ(link->key(), (FileLinkKey{u"common_res.dll", id}));
    }
}

TEST(LayersDefaults, NewLakesGetDistinctBumpKeys) {
    const FakeLake2D a;
    const FakeLake2D b;
    // Two lakes built one after the other must not share a key, so the key is made per
    // construction.
    EXPECT_NE(a.bumpId, b.bumpId);
    EXPECT_NE(a.bumpId, Guid{});
}

}  // namespace
}  // namespace lumivane::testing
