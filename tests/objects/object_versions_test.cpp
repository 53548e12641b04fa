/*
 * Checks how scene-object items are read back from stored bytes across their format versions. Each
 * test builds a section with a helper from object_blocks.h, reads it through the shared registry
 * and compares members. Rule tables cover the words that depend on the version: flow orientation
 * and edge bounds, static-object flips, and effect image sizes. The later tests check that every
 * other stored value reaches its member and that scaled members give the right results. They also
 * check what a freshly constructed item holds.
 */
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "document/test_bytes.h"
#include "object_blocks.h"
#include "object_registry.h"

namespace lumivane::testing {
namespace {

// Reads one polymorphic section, checks that every byte was consumed, and returns the item as T. T
// may be a base of the stored class, as the flip and image-size tests need. If the stored class is
// not a T, it records a failure and returns null, and the item is destroyed with its unique_ptr.
template <class T>
std::unique_ptr<T> Read(const Bytes& bytes) {
    ByteReader reader(bytes);
    std::unique_ptr<DS_IOF_Item> item = ReadPolymorphicSection(reader.archive(), ObjectRegistry());
    // This is EXPECT rather than ASSERT, so a version that reads too many or too few words is
    // reported and the class check still runs.
    EXPECT_EQ(reader.buffer().Remaining(), 0u);
    auto* typed = dynamic_cast<T*>(item.get());
    if (typed == nullptr) {
        ADD_FAILURE() << "read an item of another class";
        return nullptr;
    }
    // The original pointer gives up ownership only after the cast has succeeded, so one object
    // never has two owners.
    item.release();
    return std::unique_ptr<T>(typed);
}

TEST(ObjectsVersions, FlowOrientationAndEdges) {
    struct Rule {
        bool rain;
        std::uint32_t flowVersion;
        std::int32_t stored;       // the orientation word, where the version has one
        std::int32_t orientation;  // after reading
        bool edgesStored;
    };
    // Each row is one byte layout. For example, {false, 2, 5, 1, false} stores 5, which reads back
    // as orientation 1 while legacyOrientation keeps the 5. Versions 3 and 4 take the stored word
    // as it is.
    const Rule rules[] = {
        {false, 1, 3, 0, false},  // no orientation: the flow's default
        {true, 1, 3, 1, false},   // ... and the rain's
        {false, 2, 5, 1, false},  // version 2 keeps only "turned with the flow"
        {false, 2, 0, 0, false}, {true, 2, 0, 0, false}, {false, 3, 3, 3, false},
        {true, 3, 2, 2, false},  {false, 4, 2, 2, true}, {true, 4, 3, 3, true},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(std::string(r.rain ? "rain" : "flow") + " v" + std::to_string(r.flowVersion));
        // Rain items are read through the flow class, so one set of checks serves both.
        const auto flow = Read<DS_FlowConstructor>(r.rain ? RainItem(r.flowVersion, r.stored)
                                                          : FlowItem(r.flowVersion, r.stored));
        ASSERT_NE(flow, nullptr);
        EXPECT_EQ(flow->orientation.value, r.orientation);
        // Only version 2 keeps the raw word here. Every other version leaves it at 0, including
        // versions 3 and 4, which do store an orientation.
        EXPECT_EQ(flow->legacyOrientation, r.flowVersion == 2 ? r.stored : 0) << "kept as stored";
        EXPECT_EQ(flow->flowTag.version, r.flowVersion);
        // Every row writes these later members with the same values. Matching them proves the
        // reader stays aligned whether or not the orientation word is present.
        EXPECT_EQ(flow->flowAngle.value, 200u);
        EXPECT_EQ(flow->flowSpeed, 150.5f);
        EXPECT_EQ(flow->count.value, 12u) << "the sprite section follows";
        // Each bound's side equals its index even when no bounds were stored. Version 4 rows carry
        // edge, 100 + edge, and so on; edge 2, for example, gives fade-out 102 and a maximum delay
        // of 402. Earlier versions leave every value at 0.
        for (std::uint32_t edge = 0; edge < 4; ++edge) {
            const DS_BoundControl& bound = flow->edgeBounds[edge];
            EXPECT_EQ(bound.side, static_cast<std::int32_t>(edge));
            EXPECT_EQ(bound.boundMode.value, r.edgesStored ? static_cast<std::int32_t>(edge) : 0);
            EXPECT_EQ(bound.fadeOutMs.value, r.edgesStored ? 100 + edge : 0u);
            EXPECT_EQ(bound.fadeInMs.value, r.edgesStored ? 200 + edge : 0u);
            EXPECT_EQ(bound.delayMinMs.value, r.edgesStored ? 300 + edge : 0u);
            EXPECT_EQ(bound.delayMaxMs.value, r.edgesStored ? 400 + edge : 0u);
        }
    }
}

// Flips come from the static-object level (version 1 stores flipV) or from the sprite level
// (sprite version 6 stores both). Where both are present the sprite level wins, and static version
// 2 over sprite version 4 stores neither. Flower and discharge items embed a static-object section
// of the given version, so they follow the same rules.
TEST(ObjectsVersions, StaticObjectFlips) {
    struct Rule {
        std::string label;
        Bytes bytes;
        std::int32_t flipV;
        std::int32_t flipH;
    };
    const Rule rules[] = {
        {"v1, sprite v4: the static level's flips", StatObjItem(1, 4), 1, 0},
        {"v1, sprite v6: the sprite level's flips win", StatObjItem(1, 6), 1, 1},
        {"v2, sprite v4: no flips stored", StatObjItem(2, 4), 0, 0},
        {"v2, sprite v6", StatObjItem(2, 6), 1, 1},
        {"flower over v1", FlowerItem(1), 1, 0},
        {"discharge over v1", DischargeItem(1), 1, 0},
        {"discharge over v2", DischargeItem(2), 0, 0},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.label);
        const auto item = Read<DS_StatObjConstructor>(r.bytes);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->flipV.value, r.flipV);
        EXPECT_EQ(item->flipH.value, r.flipH);
        // legacyFlipV keeps the static level's word, which is 1 in each version-1 row, even where
        // the sprite level overrides flipV.
        EXPECT_EQ(item->legacyFlipV.value, item->statObjTag.version == 1 ? 1 : 0) << "as stored";
        EXPECT_EQ(item->rotation.value, 90u);
        EXPECT_EQ(item->bounds.extraA.value, 200) << "centre x";
        EXPECT_EQ(item->bounds.extraB.value, 150) << "centre y";
        EXPECT_EQ(item->spriteSize.value, 30u);
    }
}

// Explosion and static text are read through the shared effect base class. Only version 2 stores
// the image height and width, so version 1 leaves both at 0.
TEST(ObjectsVersions, StaticEffectImageSize) {
    struct Rule {
        std::string label;
        Bytes bytes;
        std::uint32_t imageHeight;
        std::uint32_t imageWidth;
    };
    const Rule rules[] = {
        {"explosion v1", ExplosionItem(1), 0, 0},
        {"explosion v2", ExplosionItem(2), 64, 256},
        {"static text v1", StaticTextItem(1), 0, 0},
        {"static text v2", StaticTextItem(2), 64, 256},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.label);
        const auto item = Read<DS_StatBaseFXCtrl>(r.bytes);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(item->imageHeight.value, r.imageHeight);
        EXPECT_EQ(item->imageWidth.value, r.imageWidth);
        EXPECT_EQ(item->center.value, (Vector3{400, 300, 0.5f}));
        EXPECT_EQ(item->effectLink.key(), (FileLinkKey{u"C:\\effects\\sprite.fx", 5}));
        EXPECT_EQ(item->name, u"Item");
    }
}

// Stored values land in their own members, and scaled values get their results.
TEST(ObjectsVersions, StoredValuesReachTheirMembers) {
    // Each check pairs bytes with a lambda that reads them as its own class, so classes with
    // different members can share one loop.
    struct Check {
        std::string label;
        Bytes bytes;
        std::function<void(const Bytes&)> expect;
    };
    const Check checks[] = {
        {"god ray", GodRayItem(),
         [](const Bytes& b) {
             const auto item = Read<DS_GodRayConstructor>(b);
             EXPECT_EQ(item->rayAngle.value, 45u);
             // A transparency result is 255 minus the percentage of 255, truncated. For 40 %, that
             // is 255 - 102 = 153.
             EXPECT_EQ(item->transparency.result, 153) << "40 % transparency";
             EXPECT_EQ(item->speed.value, 60u);
         }},
        {"ghost", FishFamilyItem(u"DS_GhostConstructor"),
         [](const Bytes& b) {
             const auto item = Read<DS_GhostConstructor>(b);
             EXPECT_EQ(item->maxSpeedX, 12.5f);
             EXPECT_EQ(item->maxSpeedY, 7.25f);
             EXPECT_EQ(item->twinkleSpeed, 0.5f);
             // A constructed ghost holds 127, so 153 shows that the stored word was applied rather
             // than skipped.
             EXPECT_EQ(item->transparency.result, 153) << "the stored value replaces 50 %";
         }},
        {"fog", FishItem(u"DS_FogConstructor"),
         [](const Bytes& b) {
             const auto item = Read<DS_FogConstructor>(b);
             EXPECT_EQ(item->maxSpeedX, 12.5f);
             EXPECT_EQ(item->alphaMin, 0.25f);
         }},
        {"grass", GrassItem(),
         [](const Bytes& b) { EXPECT_EQ(Read<DS_GrassConstructor>(b)->swayAmplitude, 4.5f); }},
        {"flower", FlowerItem(2),
         [](const Bytes& b) { EXPECT_EQ(Read<DS_FlowerConstructor>(b)->swayAmplitude, 2.5f); }},
        {"flow", FlowItem(4, 1),
         [](const Bytes& b) {
             const auto item = Read<DS_FlowConstructor>(b);
             // wobble and jitterRate are constructed with scales of 3.0 and 0.25. FLOAT_EQ
             // tolerates the few units of rounding that scaling leaves.
             EXPECT_FLOAT_EQ(item->wobble.result, 6.0f);
             EXPECT_FLOAT_EQ(item->jitterRate.result, 2.0f);
         }},
        {"explosion", ExplosionItem(2),
         [](const Bytes& b) {
             const auto item = Read<DS_ExplosionConstructor>(b);
             EXPECT_FLOAT_EQ(item->noiseA.result, 1.0f);
             // FLOAT_EQ compares in units in the last place, and near 0 those units are far
             // smaller than any residue left by the subtraction. A fixed tolerance is used
             // instead, as it is for taper below.
             EXPECT_NEAR(item->noiseB.result, 0.0f, 1e-7f)
                 << "1 - 100 x 0.01 in single-precision scale";
             EXPECT_FLOAT_EQ(item->noiseC.result, 0.5f);
             EXPECT_EQ(item->driftAngle.value, 90u);
             EXPECT_FLOAT_EQ(item->driftSpeed.result, 0.4f);
             EXPECT_EQ(item->growTime.value, 1000u);
             EXPECT_EQ(item->holdTime.value, 500u);
             EXPECT_EQ(item->fadeTime.value, 700u);
             EXPECT_EQ(item->startDelay.value, 200u);
             EXPECT_EQ(item->pauseTime.value, 300u);
             EXPECT_EQ(item->seed.value, 12345u);
             EXPECT_EQ(item->randomEachCycle.value, 1);
             EXPECT_EQ(item->color2.value, 0x00336699u);
         }},
        {"static text", StaticTextItem(2),
         [](const Bytes& b) {
             const auto item = Read<DS_StaticTextConstructor>(b);
             EXPECT_EQ(item->verticalAlign.value, 2);
             EXPECT_EQ(item->horizontalAlign.value, 1);
             EXPECT_EQ(item->text.value, u"Good evening");
             EXPECT_EQ(item->font.height, 40);
             EXPECT_EQ(item->font.weight, 400);
             EXPECT_EQ(item->font.italic, 1);
             EXPECT_EQ(item->font.face, u"Serif");
             EXPECT_EQ(item->fadeInMs.value, 500u);
             EXPECT_EQ(item->fadeOutMs.value, 600u);
             EXPECT_EQ(item->holdMs.value, 2000u);
             EXPECT_EQ(item->delayMs.value, 1000u);
             EXPECT_EQ(item->color.value, 0x00FF00u) << "the stored colour replaces red";
         }},
        {"lightning", LightningItem(),
         [](const Bytes& b) {
             const auto item = Read<DS_LightningGN>(b);
             EXPECT_EQ(item->coreWidth.value, 1u);
             EXPECT_FLOAT_EQ(item->jaggedness.result, 0.012f);
             EXPECT_EQ(item->seed.value, 4u);
             EXPECT_FLOAT_EQ(item->branchLength.result, 0.05f);
             EXPECT_FLOAT_EQ(item->branchAngle.result, 6 * 0.015707964f);
             EXPECT_NEAR(item->taper.result, 0.0f, 1e-7f);
             EXPECT_EQ(item->branches3.value, 10u);
             EXPECT_EQ(item->delayMaxMs.value, 17u);
             EXPECT_FLOAT_EQ(item->flickerAmount.result, 0.18f);
             EXPECT_EQ(item->glowWidth.value, 19u);
             EXPECT_EQ(item->randomEachStrike.value, 1);
             EXPECT_EQ(item->stringStart.value, (Vector3{10, 20, 0}));
             EXPECT_EQ(item->stringEnd.value, (Vector3{640, 480, 1}));
             // The ASSERT ends this check before textureSet[2] is indexed if fewer than three
             // links were read. A fresh item's set is empty.
             ASSERT_EQ(item->textureSet.size(), 3u);
             EXPECT_EQ(item->textureSet[2].key(), (FileLinkKey{u"common_res.dll", 58}));
             EXPECT_EQ(item->effectLink.key(), (FileLinkKey{u"C:\\bolt\\bolt.fx", 3}));
             EXPECT_EQ(item->colorA.value, 0x00FFEEDDu);
             // A fresh lightning item holds 255 here, so 0 fits the same rule: 255 - 100 % of 255
             // = 0.
             EXPECT_EQ(item->transparencyA.result, 0) << "100 % transparency";
             EXPECT_EQ(item->colorB.value, 0x00CC8844u);
             EXPECT_EQ(item->transparencyB.result, 204);
             EXPECT_EQ(item->blendMode.value, 2);
             EXPECT_EQ(item->name, u"Bolt");
         }},
        {"discharge effect", DischargeFxItem(),
         [](const Bytes& b) {
             const auto item = Read<DS_DischargeFXConstructor>(b);
             EXPECT_EQ(item->boltStart.value, (Vector3{100, 200, 0}));
             EXPECT_EQ(item->boltEnd.value, (Vector3{500, 250, 0}));
             EXPECT_FLOAT_EQ(item->jitterAmplitude.result, 1.0f);
             EXPECT_EQ(item->textureChoice.value, 0);
             EXPECT_FLOAT_EQ(item->variationInterval.result, 0.07f);
             EXPECT_FLOAT_EQ(item->morphSpeed.result, 2.0f);
             EXPECT_EQ(item->glowColor.value, 0x0000FFu);
             EXPECT_FLOAT_EQ(item->glowStrength.result, 0.8f);
             // A fresh discharge effect links to common_res.dll 97, as the defaults test shows.
             EXPECT_EQ(item->effectLink.key(), (FileLinkKey{u"C:\\effects\\sprite.fx", 5}))
                 << "the stored link replaces the built-in effect";
             EXPECT_EQ(item->blendMode.value, 2);
         }},
    };
    // SCOPED_TRACE tags any failure raised inside the lambda with the check's label.
    for (const Check& c : checks) {
        SCOPED_TRACE(c.label);
        c.expect(c.bytes);
    }
}

// Default-constructed items, never read from bytes. These are the starting values that the read
// tests compare against when a stored value must replace them.
TEST(ObjectsVersions, DefaultsOfNewItems) {
    const DS_GodRayConstructor godRay;
    EXPECT_EQ(godRay.rayAngle.value, 80u);

    const DS_FishConstructor fish;
    const DS_BirdConstructor bird;
    EXPECT_EQ(fish.maxSpeedX, 80.0f);
    EXPECT_EQ(bird.maxSpeedY, 50.0f);

    const DS_GhostConstructor ghost;
    EXPECT_EQ(ghost.maxSpeedX, 50.0f);
    EXPECT_EQ(ghost.maxSpeedY, 50.0f);
    EXPECT_EQ(ghost.twinkleSpeed, 0.66f);
    // 50 % of 255 is 127.5, 255 - 127.5 = 127.5, and truncation gives 127.
    EXPECT_EQ(ghost.transparency.result, 127) << "50 %: 255 - 127.5, truncated";

    const DS_FogConstructor fog;
    EXPECT_EQ(fog.maxSpeedX, 40.0f);
    EXPECT_EQ(fog.maxSpeedY, 40.0f);
    EXPECT_EQ(fog.alphaMin, 0.2f);
    EXPECT_EQ(fog.transparency.result, 127);

    const DS_LightingConstructor lighting;
    EXPECT_EQ(lighting.blendMode.value, 1);
    EXPECT_EQ(lighting.reservedFlag, 1);

    EXPECT_EQ(DS_GrassConstructor().swayAmplitude, 3.0f);
    EXPECT_EQ(DS_FlowerConstructor().swayAmplitude, 1.5f);
    EXPECT_EQ(DS_DischargeConstructor().rotation.value, 0u);

    const DS_FlowConstructor flow;
    EXPECT_EQ(flow.flowAngle.value, 0u);
    EXPECT_EQ(flow.orientation.value, 0);
    EXPECT_EQ(flow.wobble.scale, 3.0f);
    EXPECT_EQ(flow.jitterRate.scale, 0.25f);
    // Rain constructs with its own defaults. Its orientation of 1 is what a version-1 rain item
    // reads back.
    const DS_RainConstructor rain;
    EXPECT_EQ(rain.flowAngle.value, 270u);
    EXPECT_EQ(rain.flowSpeed, 2000.0f);
    EXPECT_EQ(rain.sizeMin, 0.5f);
    EXPECT_EQ(rain.sizeMax, 1.0f);
    EXPECT_EQ(rain.orientation.value, 1);
    // Bounds are indexed by side constants, and kRight is the slot whose side is 3.
    EXPECT_EQ(rain.edgeBounds[DS_FlowConstructor::kRight].side, 3);

    const DS_ExplosionConstructor explosion;
    EXPECT_FLOAT_EQ(explosion.noiseA.result, 0.79f);
    EXPECT_FLOAT_EQ(explosion.noiseB.result, 0.85f);
    EXPECT_FLOAT_EQ(explosion.noiseC.result, 0.58f);
    EXPECT_FLOAT_EQ(explosion.driftSpeed.result, 0.25f);
    EXPECT_EQ(explosion.spriteSize.value, 250u);
    EXPECT_EQ(explosion.speed.value, 100u);
    // New explosions start at version 2, the version that stores the image size.
    EXPECT_EQ(explosion.statFxTag.version, 2u);

    const DS_StaticTextConstructor text;
    EXPECT_EQ(text.color.value, 0x0000FFu);
    EXPECT_EQ(text.textAlpha, 1.0f);
    EXPECT_EQ(text.font.face, u"Arial");

    const DS_LightningGN lightning;
    EXPECT_FLOAT_EQ(lightning.taper.result, 1.0f);
    EXPECT_EQ(lightning.transparencyA.result, 255);
    EXPECT_EQ(lightning.colorB.value, 0xFFFFFFu);
    EXPECT_TRUE(lightning.textureSet.empty());

    const DS_DischargeFXConstructor discharge;
    EXPECT_FLOAT_EQ(discharge.jitterAmplitude.result, 0.5f);
    EXPECT_NEAR(discharge.variationInterval.result, 0.0f, 1e-7f);
    EXPECT_FLOAT_EQ(discharge.morphSpeed.result, 5.0f);
    EXPECT_FLOAT_EQ(discharge.glowStrength.result, 1.0f);
    EXPECT_EQ(discharge.textureChoice.value, 1);
    EXPECT_EQ(discharge.spriteSize.value, 50u);
    EXPECT_EQ(discharge.color.value, 0xFFFFCCu);
    EXPECT_EQ(discharge.glowColor.value, 0xFF9900u);
    EXPECT_EQ(discharge.blendMode.value, 1);
    EXPECT_EQ(discharge.effectLink.key(), (FileLinkKey{u"common_res.dll", 97}));
    EXPECT_EQ(discharge.regenerated, 1);
}

}  // namespace
}  // namespace lumivane::testing
