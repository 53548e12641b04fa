/*
 * Loads effect items from stored byte fixtures and checks what the reader makes of them. Each
 * loaded item is saved back and compared with its source bytes, and the registry's classes must
 * each write a form that reads back the same. Older section versions must fill in defaults or move
 * values into other members, and the second pattern brush class must read like the plain one.
 * Every cut-short prefix of a large item must throw FormatError. Items pass from bytes through
 * LoadEffect to a DS_IOF_Item, then through Saved back to bytes, and rules reach the concrete
 * class through As.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "document/format_error.h"
#include "effect_bytes.h"

namespace lumivane::testing {
namespace {

// Flattens the four corners, in order 0 to 3, into x, y, z triples so that a whole quad compares
// with one EXPECT_EQ against a 12-float array; corner1, for example, lands in out[3] to out[5].
std::array<float, 12> Corners(const MediaQuad& quad) {
    std::array<float, 12> out{};
    std::size_t i = 0;
    for (const auto* corner : {&quad.corner0, &quad.corner1, &quad.corner2, &quad.corner3}) {
        out[i++] = corner->value.x;
        out[i++] = corner->value.y;
        out[i++] = corner->value.z;
    }
    return out;
}

// All zeros: the quad that a base section older than v3, or a fire v1 without a base v3, leaves in
// brushQuad.
constexpr std::array<float, 12> kNoQuad{};

// A dynamic_cast to a reference throws std::bad_cast when the item is of another class, so a
// fixture that loads as the wrong class fails the rule instead of being read through the wrong
// type.
template <class T>
T& As(DS_IOF_Item& item) {
    return dynamic_cast<T&>(item);
}

// Whatever version each fixture carries, saving the loaded item must give back exactly those
// bytes, down to every field of its section chain.
TEST(EffectsStoredForm, EveryVersionRoundTripsByteForByte) {
    for (const StoredCase& c : EveryStoredForm()) {
        SCOPED_TRACE(c.label);
        const auto item = LoadEffect(c.bytes);
        // Stops at the first fixture that does not load, since the next line dereferences the
        // item.
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Saved(*item), c.bytes);
    }
}

// A new item is written with its class's name and current versions, and reads back the same.
TEST(EffectsStoredForm, NewItemsRoundTripUnderTheirClassName) {
    // The registry must hold exactly 14 classes, so adding or removing an effect class changes
    // this count.
    ASSERT_EQ(Effects().Entries().size(), 14u);
    for (const auto& [name, reader] : Effects().Entries()) {
        SCOPED_TRACE(ToUtf8(name));
        const auto item = reader->New();
        const Bytes bytes = Saved(*item);
        // Only the leading section header is read, so the name checked is the outermost class the
        // new item writes.
        ByteReader header(bytes);
        EXPECT_EQ(ReadSectionHeader(header.archive()).className, name);
        // Loading what a new item writes and saving it again must reproduce the same bytes, so the
        // reader accepts the default form.
        EXPECT_EQ(Saved(*LoadEffect(bytes)), bytes);
    }
}

// New items carry the versions that their classes write.
TEST(EffectsStoredForm, NewItemsCarryTheCurrentVersions) {
    const DS_FireFX fire;
    const DS_MoveFX drift;
    const DS_RadialWaveFX radial;
    const DS_PatternBrushC patternC;
    // One tag per section in each class's chain with the version it writes; the fire, for example,
    // writes fire, fx and abobj sections at versions 3, 3 and 1.
    const std::vector<std::pair<const SectionTag*, std::uint32_t>> tags = {
        {&fire.fireTag, 3},     {&fire.fxTag, 3},          {&fire.abobjTag, 1},
        {&drift.moveTag, 2},    {&drift.directionTag, 1},  {&radial.radialTag, 2},
        {&radial.centralTag, 1}, {&patternC.patternCTag, 1}, {&patternC.patternTag, 1},
    };
    for (const auto& [tag, version] : tags) {
        SCOPED_TRACE(ToUtf8(tag->className));
        EXPECT_EQ(tag->version, version);
    }
}

// A labelled fixture paired with the checks run on the item loaded from it.
struct Rule {
    std::string label;
    Bytes bytes;
    std::function<void(DS_IOF_Item&)> check;
};

TEST(EffectsStoredForm, OlderVersionsReadIntoDefaultsAndRedirectedMembers) {
    const std::vector<Rule> rules = {
        {"base v1: no scale, quad or reserved value", LightBytes(1),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_LightFX>(item);
             EXPECT_EQ(fx.speed.value, 59u);
             // The light reads its stored 59 as a result of 59, while the fire below reads the
             // same 59 as 59 × 0.02 = 1.18, so the mapping from stored value to result depends on
             // the class.
             EXPECT_FLOAT_EQ(fx.speed.result, 59.0f);
             EXPECT_EQ(fx.fullScreenPass.value, 1);
             EXPECT_EQ(fx.maskId.ToString(), kMaskId);
             EXPECT_EQ(fx.maskName, u"brush 7");
             EXPECT_EQ(fx.maskFlag, 0);
             EXPECT_EQ(fx.effectFile.value, (FileLinkKey{u"common_res.dll", 76}));
             // Base v1 stores no scale, so the default stored 50 gives 1.0; v2 and v3 store one
             // that gives 1.4.
             EXPECT_EQ(fx.scale.value, 50u);
             EXPECT_FLOAT_EQ(fx.scale.result, 1.0f);
             EXPECT_EQ(Corners(fx.brushQuad), kNoQuad);
             EXPECT_EQ(fx.reservedValue.value, 0);
             EXPECT_EQ(fx.name, u"Stream brush");
             EXPECT_FLOAT_EQ(fx.intensity.result, 0.55f);
             EXPECT_EQ(fx.mode.value, 2);
         }},
        {"base v2: scale, no quad or reserved value", LightBytes(2),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_LightFX>(item);
             EXPECT_FLOAT_EQ(fx.scale.result, 1.4f);
             EXPECT_EQ(Corners(fx.brushQuad), kNoQuad);
             EXPECT_EQ(fx.reservedValue.value, 0);
         }},
        {"base v3: quad and reserved value", LightBytes(3),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_LightFX>(item);
             EXPECT_FLOAT_EQ(fx.scale.result, 1.4f);
             EXPECT_EQ(Corners(fx.brushQuad), kQuad);
             EXPECT_EQ(fx.reservedValue.value, 7);
         }},
        {"fire v1: no fields of its own", FireBytes(1),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_FireFX>(item);
             // A fire v1 section has no colours, pattern or noise of its own, so all of these come
             // from the defaults, including links into the shared common_res.dll resources.
             EXPECT_EQ(fx.color1.value, 0x0000FFFFu);
             EXPECT_EQ(fx.color2.value, 0x000000FFu);
             EXPECT_EQ(fx.pattern.value, (FileLinkKey{u"common_res.dll", 93}));
             EXPECT_EQ(fx.noise.value, (FileLinkKey{u"common_res.dll", 8}));
             EXPECT_NEAR(fx.density.result, 0.0f, 1e-7f);
             EXPECT_FLOAT_EQ(fx.brightness.result, 0.3f);
             EXPECT_FLOAT_EQ(fx.patternScale.result, 1.0f);
             EXPECT_EQ(Corners(fx.brushQuad), kNoQuad);
             EXPECT_FLOAT_EQ(fx.speed.result, 59 * 0.02f);
         }},
        {"fire v2: quad and reserved value in the fire section", FireBytes(2),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_FireFX>(item);
             EXPECT_EQ(Corners(fx.brushQuad), kOtherQuad);
             EXPECT_EQ(fx.reservedValue.value, 9);
             EXPECT_EQ(fx.color1.value, 0x00008040u);
             EXPECT_EQ(fx.color2.value, 0x00102030u);
             EXPECT_EQ(fx.pattern.value.path, u"C:\\flames\\pattern.png");
             EXPECT_FLOAT_EQ(fx.density.result, -0.2f);
             EXPECT_FLOAT_EQ(fx.brightness.result, 0.6f);
             EXPECT_FLOAT_EQ(fx.patternScale.result, 0.5f);
             EXPECT_FLOAT_EQ(fx.scale.result, 1.4f);
         }},
        {"fire v2 over base v3: the base section's quad and reserved value win",
         FireBytes(2, 3),
         [](DS_IOF_Item& item) {
             // Both sections carry a quad and a reserved value here: the base v3 section's (kQuad,
             // 7) fill the live members, and the fire v2 section's (kOtherQuad, 9) do not
             // overwrite them.
             auto& fx = As<DS_FireFX>(item);
             EXPECT_EQ(Corners(fx.brushQuad), kQuad);
             EXPECT_EQ(fx.reservedValue.value, 7);
             EXPECT_EQ(Corners(fx.legacyBrushQuad), kOtherQuad) << "kept as stored";
             EXPECT_EQ(fx.legacyReservedValue.value, 9);
             EXPECT_EQ(fx.color1.value, 0x00008040u);
         }},
        {"fire v3: quad and reserved value in the base section", FireBytes(3),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_FireFX>(item);
             EXPECT_EQ(Corners(fx.brushQuad), kQuad);
             EXPECT_EQ(fx.reservedValue.value, 7);
             EXPECT_EQ(fx.reservedFlag.value, 1);
         }},
        {"drift v1: far reach copies the near reach", MoveBytes(1),
         [](DS_IOF_Item& item) {
             // A v1 section has no far reach, so amplitude2 takes the near reach's stored 40 and
             // its scale of 0.0002 with offset 0: 40 × 0.0002 = 0.008.
             auto& fx = As<DS_MoveFX>(item);
             EXPECT_EQ(fx.amplitude.value, 40u);
             EXPECT_EQ(fx.amplitude2.value, 40u);
             EXPECT_FLOAT_EQ(fx.amplitude2.scale, 0.0002f);
             EXPECT_FLOAT_EQ(fx.amplitude2.offset, 0.0f);
             EXPECT_FLOAT_EQ(fx.amplitude2.result, 0.008f);
             EXPECT_EQ(fx.mode.value, 1);
         }},
        {"drift v2: far reach stored; angle 90 points up", MoveBytes(2),
         [](DS_IOF_Item& item) {
             // The v2 section stores its own far reach: 70 × 0.0002 = 0.014. Angle 90 gives
             // direction (0, -1), because y is the negated sine.
             auto& fx = As<DS_MoveFX>(item);
             EXPECT_EQ(fx.amplitude2.value, 70u);
             EXPECT_FLOAT_EQ(fx.amplitude2.result, 0.014f);
             EXPECT_FLOAT_EQ(fx.amplitude.result, 0.008f);
             EXPECT_NEAR(fx.direction.x, 0.0f, 1e-6f);
             EXPECT_NEAR(fx.direction.y, -1.0f, 1e-6f);
         }},
        {"stream of the embedded scene", WaterfallBytes(),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_WaterfallFX>(item);
             EXPECT_FLOAT_EQ(fx.waveAlpha.result, 0.7f);
             EXPECT_EQ(fx.waveCount.value, 3u);
             EXPECT_FLOAT_EQ(fx.noiseAmplitude.result, 0.005f);
             EXPECT_FLOAT_EQ(fx.threshold.result, 0.8f);
             EXPECT_EQ(fx.noiseMap.value, (FileLinkKey{u"common_res.dll", 62}));
             EXPECT_EQ(fx.baseColor.value, 0x00FFFFFFu);
             EXPECT_FLOAT_EQ(fx.amplitude.result, 0.2f);
             EXPECT_EQ(fx.angle.value, 57u);
             // The direction is (cos a, -sin a) for an angle a in degrees, so 57 gives about
             // (0.545, -0.839).
             EXPECT_NEAR(fx.direction.x, std::cos(57 * 3.14159265f / 180), 1e-6f);
             EXPECT_NEAR(fx.direction.y, -std::sin(57 * 3.14159265f / 180), 1e-6f);
             EXPECT_EQ(fx.effectFile.value.number, 105);
         }},
        {"waves angle 0", WavesBytes(0, 0),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_WavesFX>(item);
             // At angle 0 the wave direction is exactly (1, 0) and the normal is (0, 1); the
             // parallel flag turns the normal to (-1, 0), and angle 90 without it gives (1, 0).
             EXPECT_EQ(fx.waveDirection, (Vector4{1, 0, 0, 0}));
             EXPECT_NEAR(fx.waveNormal.x, 0.0f, 1e-6f);
             EXPECT_NEAR(fx.waveNormal.y, 1.0f, 1e-6f);
             EXPECT_FLOAT_EQ(fx.amplitude.result, 0.015f);
             EXPECT_FLOAT_EQ(fx.frequency.result, 0.036f);
         }},
        {"waves angle 0, parallel", WavesBytes(0, 1),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_WavesFX>(item);
             EXPECT_NEAR(fx.waveNormal.x, -1.0f, 1e-6f);
             EXPECT_NEAR(fx.waveNormal.y, 0.0f, 1e-6f);
         }},
        {"waves angle 90", WavesBytes(90, 0),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_WavesFX>(item);
             EXPECT_NEAR(fx.waveDirection.x, 0.0f, 1e-6f);
             EXPECT_NEAR(fx.waveDirection.y, -1.0f, 1e-6f);
             EXPECT_NEAR(fx.waveNormal.x, 1.0f, 1e-6f);
             EXPECT_NEAR(fx.waveNormal.y, 0.0f, 1e-6f);
         }},
        {"water angle 90 flows down", WaterBytes(),
         [](DS_IOF_Item& item) {
             // The water's flow keeps y with the sine's sign, so angle 90 gives (0, 1) where the
             // drift and the stream give (0, -1).
             auto& fx = As<DS_WaterFX>(item);
             EXPECT_NEAR(fx.flowDirection.x, 0.0f, 1e-6f);
             EXPECT_NEAR(fx.flowDirection.y, 1.0f, 1e-6f);
             EXPECT_FLOAT_EQ(fx.surfaceCurve.result, 0.0005f);
             EXPECT_FLOAT_EQ(fx.flowScale.result, 0.005f);
             EXPECT_FLOAT_EQ(fx.lightHeight.result, 1.1f);
             EXPECT_EQ(fx.waterColor.value, 0x00804020u);
             EXPECT_EQ(fx.bumpMap.value, (FileLinkKey{u"D:\\water\\bump.png", -3}));
         }},
        {"radial wave v1: no fields of its own", RadialWaveBytes(1),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_RadialWaveFX>(item);
             EXPECT_FLOAT_EQ(fx.amplitude.result, 0.0125f);
             EXPECT_FLOAT_EQ(fx.wavelength.result, 0.006f);
             EXPECT_FLOAT_EQ(fx.ringAspect.result, 75.0f);
             EXPECT_EQ(fx.outward.value, 0);
             // The centre's coordinates are exact in float, so they compare with ==.
             EXPECT_EQ(fx.center.value, (Vector3{400.5f, 300.25f, -2.0f}));
             EXPECT_FLOAT_EQ(fx.scale.result, 1.4f);
         }},
        {"radial wave v2", RadialWaveBytes(2),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_RadialWaveFX>(item);
             EXPECT_FLOAT_EQ(fx.amplitude.result, 0.0025f);
             EXPECT_FLOAT_EQ(fx.wavelength.result, 0.003f);
             EXPECT_FLOAT_EQ(fx.ringAspect.result, 55.0f);
             EXPECT_EQ(fx.outward.value, 1);
         }},
        {"bend with the oldest base", BendBytes(),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_BendFX>(item);
             EXPECT_FLOAT_EQ(fx.bendOut.result, 0.02f);
             EXPECT_FLOAT_EQ(fx.bendIn.result, 0.04f);
             EXPECT_FLOAT_EQ(fx.bendAmount.result, 0.6f);
             EXPECT_EQ(fx.noisy.value, 1);
             EXPECT_FLOAT_EQ(fx.scale.result, 1.0f);
             EXPECT_EQ(fx.center.value, (Vector3{400.5f, 300.25f, -2.0f}));
         }},
        {"background copy", BackgroundCopyBytes(),
         [](DS_IOF_Item& item) {
             auto& fx = As<DS_BackgroundCopy>(item);
             EXPECT_EQ(fx.region.extraA.value, 192);
             EXPECT_EQ(fx.region.extraB.value, -5);
             EXPECT_EQ(fx.region.bottom.value, 40);
             EXPECT_EQ(fx.shiftY.value, 1);
             EXPECT_EQ(fx.shiftX.value, 0);
         }},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.label);
        const auto item = LoadEffect(r.bytes);
        ASSERT_NE(item, nullptr);
        r.check(*item);
    }
}

TEST(EffectsStoredForm, PatternBrushCReadsLikeThePatternBrush) {
    const auto plain = LoadAs<DS_PatternBrush>(PatternBytes());
    const auto second = LoadAs<DS_PatternBrushC>(PatternCBytes());
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(second, nullptr);
    const std::array<const DS_PatternBrush*, 2> both = {plain.get(), second.get()};
    // Both pointers are checked with the same expectations, so any field that the C class reads
    // differently shows up under one of the two.
    for (const DS_PatternBrush* fx : both) {
        EXPECT_EQ(fx->patternImage.value, (FileLinkKey{u"C:\\tiles\\bricks.png", 987654321}));
        EXPECT_EQ(fx->flipVertical.value, 1);
        EXPECT_EQ(fx->flipHorizontal.value, 0);
        EXPECT_EQ(fx->patternAngle.value, 45u);
        EXPECT_FLOAT_EQ(fx->tileScale.result, 1.5f);
        EXPECT_FLOAT_EQ(fx->offsetX.result, -0.2f);
        EXPECT_FLOAT_EQ(fx->offsetY.result, 0.3f);
        EXPECT_EQ(fx->maskId.ToString(), kMaskId);
        EXPECT_EQ(fx->name, u"Stream brush");
    }
    // Both write the same pattern brush section; the second name only adds its own around it.
    const Bytes inner = Saved(*plain);
    const Bytes outer = Saved(*second);
    ASSERT_GT(outer.size(), inner.size());
    // std::equal compares inner with the last inner.size() bytes of outer, so all of the C class's
    // own bytes come before the shared pattern brush section.
    EXPECT_TRUE(std::equal(inner.begin(), inner.end(), outer.end() - static_cast<std::ptrdiff_t>(inner.size())));
}

// Each prefix, from 0 bytes up to one byte short of the whole form, must make the reader throw
// FormatError rather than return an item.
TEST(EffectsStoredForm, EveryCutOfALargeItemIsAFormatError) {
    const std::vector<StoredCase> cases = {
        {"fire v2", FireBytes(2)},
        {"stream", WaterfallBytes()},
        {"water", WaterBytes()},
        {"pattern brush C", PatternCBytes()},
        {"radial wave v2", RadialWaveBytes(2)},
    };
    for (const StoredCase& c : cases) {
        SCOPED_TRACE(c.label);
        for (std::size_t size = 0; size < c.bytes.size(); ++size) {
            // Each prefix gets a fresh reader; the loop ends before c.bytes.size(), so the whole
            // form is never read here.
            ByteReader reader(Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<std::ptrdiff_t>(size)));
            EXPECT_THROW(ReadPolymorphicSection(reader.archive(), Effects()), FormatError)
                << "cut at " << size;
        }
    }
}

}  // namespace
}  // namespace lumivane::testing
