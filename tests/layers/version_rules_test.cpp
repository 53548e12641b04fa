/*
 * Checks what reading older stored versions puts into each layer: fields the old layout lacks keep
 * their defaults, and some old values land in other members or are converted. A table of byte
 * documents and checks drives the main test; two more follow the underwater layer's old speed
 * field, both the notifications it fires while being read and the value it writes back.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "layer_bytes.h"
#include "layer_registry.h"

namespace lumivane::testing {
namespace {

// The links a layer holds when its stored section predates the picture or border link.
const FileLinkKey kDefaultPicture{u"common_res.dll", 5};
const FileLinkKey kDefaultBorder{u"common_res.dll", 6};

// A dynamic_cast to a reference throws std::bad_cast on a wrong class, so a mismatch fails the
// test with an exception instead of reading wrong memory.
template <class T>
const T& As(const DS_2D_Light& layer) {
    return dynamic_cast<const T&>(layer);
}

// One case: a label for the trace, the stored bytes to read, and the check run on the layer read
// from them.
struct Rule {
    std::string what;
    Bytes bytes;
    std::function<void(const DS_2D_Light&)> check;
};

// What older sections leave at their defaults, and where their values go.
TEST(LayersVersionRules, OlderVersionsKeepDefaultsAndRedirectValues) {
    const std::vector<Rule> rules = {
        {"plain layer 1: default picture and camera", PlainLayer({1, 0}),
         [](const DS_2D_Light& l) {
             EXPECT_EQ(l.picture.value, kDefaultPicture);
             EXPECT_EQ(l.camera.enabled.value, 0);
             EXPECT_EQ(l.camera.zoom.value, 120u);
             EXPECT_EQ(l.camera.border.value, kDefaultBorder);
             // Reading an old layer still leaves the camera tag at version 2, not at a version the
             // document never stored.
             EXPECT_EQ(l.camera.cameraTag.version, 2u);
         }},
        {"plain layer 2: picture read, default camera", PlainLayer({2, 0}),
         [](const DS_2D_Light& l) {
             EXPECT_EQ(l.picture.value.path, u"C:\\scenes\\lake.jpg");
             EXPECT_EQ(l.camera.speed.value, 50u);
         }},
        {"camera 1: no border link", PlainLayer({3, 1}),
         [](const DS_2D_Light& l) {
             EXPECT_EQ(l.camera.enabled.value, 1);
             EXPECT_FLOAT_EQ(l.camera.zoom.result, 1.5f);
             EXPECT_FLOAT_EQ(l.camera.speed.result, 1.5f);
             EXPECT_EQ(l.camera.border.value, kDefaultBorder);
             // Here the camera tag keeps the stored version 1, unlike the default camera of a
             // layer with no camera section.
             EXPECT_EQ(l.camera.cameraTag.version, 1u);
         }},
        {"camera 2: border link read", PlainLayer({3, 2}),
         [](const DS_2D_Light& l) {
             EXPECT_EQ(l.camera.border.value, (FileLinkKey{u"C:\\scenes\\border.png", 111}));
         }},
        {"flame 1: the extra value is the fire's speed; its links are kept aside",
         FlameLayer(1, {}),
         [](const DS_2D_Light& l) {
             const auto& flame = As<DS_FlameLight>(l);
             EXPECT_EQ(flame.fire.speed.value, 60u);
             EXPECT_FLOAT_EQ(flame.fire.speed.result, 1.2f);
             EXPECT_EQ(flame.legacyLinkA.path, u"C:\\scenes\\fire.png");
             EXPECT_EQ(flame.legacyLinkB.path, u"C:\\scenes\\noise.png");
             EXPECT_EQ(flame.distortion.bumpMap.value.path, u"C:\\scenes\\bump.png");
             EXPECT_EQ(flame.distortion.speed.value, 44u);
             EXPECT_EQ(flame.fireOffset.value, 37u);
         }},
        {"flame 2: the fire item is read", FlameLayer(2, {}),
         [](const DS_2D_Light& l) {
             const auto& flame = As<DS_FlameLight>(l);
             EXPECT_EQ(flame.fire.speed.value, 70u);
             EXPECT_TRUE(flame.legacyLinkA.path.empty());
             // The bump scale result is derived from its stored value as 1 − 0.009 × value; with
             // 80 it is 0.28.
             EXPECT_FLOAT_EQ(flame.distortion.bumpScale.result, 1.0f - 0.009f * 80);
             EXPECT_FLOAT_EQ(flame.distortion.strength.result, 0.06f);
         }},
        {"matrix code 1: default glyph link", MatrixCodeLayer(1, {}),
         [](const DS_2D_Light& l) {
             const auto& matrix = As<DS_MatrixCodeLight>(l);
             EXPECT_EQ(matrix.glyphLink.value, (FileLinkKey{u"common_res.dll", 40}));
             EXPECT_EQ(matrix.glyphSize.value, 24u);
             EXPECT_EQ(matrix.startMode.value, 0);
             EXPECT_FLOAT_EQ(matrix.opacity.result, 0.75f);
         }},
        {"matrix code 2: glyph link read", MatrixCodeLayer(2, {}),
         [](const DS_2D_Light& l) {
             EXPECT_EQ(As<DS_MatrixCodeLight>(l).glyphLink.value.path, u"C:\\scenes\\glyphs.dds");
         }},
        {"fake underwater 1: the effect's speed is half the stored value",
         UnderwaterLayer(1, {}, 51),
         [](const DS_2D_Light& l) {
             const auto& underwater = As<FakeUndervater>(l);
             // With a stored 51, integer halving gives 25, and the result equals that value.
             EXPECT_EQ(underwater.water.speed.value, 25u);
             EXPECT_FLOAT_EQ(underwater.water.speed.result, 25.0f);
         }},
        {"fake underwater 2: the effect item is read", UnderwaterLayer(2, {}),
         [](const DS_2D_Light& l) {
             const auto& underwater = As<FakeUndervater>(l);
             EXPECT_EQ(underwater.water.speed.value, 33u);
             EXPECT_EQ(underwater.water.frequency.value, 60u);
         }},
        {"fake lake 1: only the bump map key", LakeLayer(1, {}),
         [](const DS_2D_Light& l) {
             const auto& lake = As<FakeLake2D>(l);
             EXPECT_FLOAT_EQ(lake.horizon.result, 0.375f);
             EXPECT_FLOAT_EQ(lake.tintAlpha.result, 0.248f);
             EXPECT_EQ(lake.reflectionDetail.value, 1);
             EXPECT_EQ(lake.waterColour.value, 0x408000u);
             EXPECT_EQ(lake.bumpId.ToString(), kBumpId);
             EXPECT_EQ(lake.bumpName, u"brush");
             EXPECT_EQ(lake.bumpFlag, 0);
         }},
        {"fake lake 2: stored order differs from member order", LakeLayer(2, {}),
         [](const DS_2D_Light& l) {
             const auto& lake = As<FakeLake2D>(l);
             EXPECT_FLOAT_EQ(lake.rippleRepeat.result, 1.2f);
             EXPECT_FLOAT_EQ(lake.speed.result, 0.2f);
             EXPECT_FLOAT_EQ(lake.horizon.result, 0.5f);
             EXPECT_FLOAT_EQ(lake.bumpFlatten.result, 0.8f);
             EXPECT_FLOAT_EQ(lake.tintAlpha.result, 0.4f);
             EXPECT_FLOAT_EQ(lake.tintFade.result, 0.2f);
             EXPECT_EQ(lake.hazeHeight.value, 9u);
             EXPECT_EQ(lake.waterColour.value, 0x00AABBCCu);
         }},
        {"water ring 1: only the mode", WaterRingLayer(1, {}),
         [](const DS_2D_Light& l) {
             const auto& ring = As<DS_WaterRingLight>(l);
             EXPECT_EQ(ring.mode.value, 1);
             EXPECT_EQ(ring.dropStrength.value, 50u);
             EXPECT_EQ(ring.depth.value, 20u);
             EXPECT_FLOAT_EQ(ring.dropRate.result, 0.5f);
             EXPECT_FLOAT_EQ(ring.shininess.result, 40.0f);
         }},
        {"water ring 2: all settings read", WaterRingLayer(2, {}),
         [](const DS_2D_Light& l) {
             const auto& ring = As<DS_WaterRingLight>(l);
             EXPECT_EQ(ring.waveSpeed.value, 10u);
             EXPECT_EQ(ring.depth.value, 70u);
             EXPECT_FLOAT_EQ(ring.dropRate.result, 1.0f);
             EXPECT_FLOAT_EQ(ring.specular.result, 0.5f);
             EXPECT_FLOAT_EQ(ring.shininess.result, 80.0f);
             EXPECT_EQ(ring.mode.value, 1);
         }},
    };
    TestLayers layers;
    for (const Rule& rule : rules) {
        SCOPED_TRACE(rule.what);
        // The registry picks the class from each document's header; ASSERT stops the whole table
        // at the first unreadable document.
        const auto layer = layers.Read(rule.bytes);
        ASSERT_NE(layer, nullptr);
        rule.check(*layer);
    }
}

// Records the speed values its parameter is set to.
class SpeedLog : public MediaControl {
public:
    // Attaches itself on construction and detaches in the destructor, so the parameter never keeps
    // a pointer to a destroyed log.
    explicit SpeedLog(MediaSpeedParam& p) : param(&p) { p.Attach(this); }
    ~SpeedLog() override { param->Remove(this); }
    // Records the parameter's value at the moment of each notification, giving the sequence of
    // values it passed through.
    void OnChanged(const MediaControl*) override { values.push_back(param->value); }

    MediaSpeedParam* param;
    std::vector<std::uint32_t> values;
};

TEST(LayersVersionRules, OldUnderwaterSpeedIsSetTwiceWithNotification) {
    FakeUndervater layer;
    SpeedLog log(layer.water.speed);
    const Bytes bytes = UnderwaterLayer(1, {}, 50);
    ByteReader reader(bytes);
    ReadFixedSection(reader.archive(), layer);
    // The stored 50 is set first and then replaced by its half, each with its own notification, in
    // that order.
    EXPECT_EQ(log.values, (std::vector<std::uint32_t>{50, 25}));
}

TEST(LayersVersionRules, OldUnderwaterLayerWritesTheSpeedItHolds) {
    TestLayers layers;
    auto layer = layers.ReadAs<FakeUndervater>(UnderwaterLayer(1, {}, 51));
    ASSERT_NE(layer, nullptr);
    // Changes the speed on a layer read from version-1 bytes before saving it again.
    layer->water.speed.Set(30, nullptr);
    const auto again = layers.ReadAs<FakeUndervater>(Saved(*layer));
    ASSERT_NE(again, nullptr);
    // Reading version 1 halves the stored speed, so the saved bytes must hold a value that halves
    // back to 30, and the layer keeps the old layout.
    EXPECT_EQ(again->water.speed.value, 30u);
    EXPECT_EQ(again->underwaterTag.version, 1u);
}

}  // namespace
}  // namespace lumivane::testing
