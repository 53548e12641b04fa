/*
 * Tests the versioned save format of the shared sprite level. SpriteBlock writes a byte block for
 * a given sprite version and view version. Load reads it back through the small Sprites class and
 * requires every byte to be consumed. The tests then check that saving reproduces the same bytes,
 * which field values each version yields, and what a fresh item holds. Version 1 stores resource
 * entries and trailing floats, and later versions store file link keys instead. Versions below 3
 * also store a sprite-level speed, and versions 4 to 6 each append signed fields.
 */
#include <gtest/gtest.h>

#include "document/archive_writer.h"
#include "document/test_bytes.h"
#include "objects/base_sprite_prop.h"

namespace lumivane::testing {
namespace {

// The shared sprite levels under a minimal concrete class of their own.
class Sprites : public DS_ParticleSystemCtrl {
public:
    // The outer section is "Sprites" at version 1, matching the first header SpriteBlock writes.
    SectionTag tag{u"Sprites", 1};

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        // The base fields sit in a nested section under spriteTag, so the sprite version is the
        // one that section's header carries.
        io.Section("base", self.spriteTag, [&](auto& base) {
            DS_BaseSpriteProp::Transfer(base, AsBase<DS_BaseSpriteProp>(self));
        });
    }
    // The caller reads the outer header first and passes its version in, so ar must already sit
    // just past the "Sprites" header.
    void Read(DS_IOF_Virtual& ar, std::uint32_t v) { ReadItemBody(ar, v, tag, *this); }
    void Save(DS_IOF_Virtual& ar) const override { SaveItemSection(ar, tag, *this); }
    void VisitFields(FieldVisitor& v, const char* key) override {
        VisitItemSection(v, key, tag, *this);
    }
};

// Writes six signed edges, four fractions, a byte flag, a speed from version 2 on, and then a
// constructor section naming "Sparkles". VersionRules expects the second fraction, 0.9, as
// areaRight and the byte as reservedFlag.
void WriteViewBlock(DS_IOF_W& w, std::uint32_t version, std::uint32_t speed) {
    WriteSectionHeader(w, u"DS_ViewObjCtrl", version);
    for (std::int32_t edge : {1, 2, 3, 4, 5, 6}) {
        w.WriteSigned(edge);
    }
    for (float fraction : {0.1f, 0.9f, 0.2f, 0.8f}) {
        w.WriteFloat(fraction);
    }
    w.WriteByte(1);
    // A version 1 view block has no speed, so with it the speed comes only from the sprite level
    // or the default.
    if (version >= 2) {
        w.WriteUnsigned(speed);
    }
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Sparkles");
}

// A sprite block of `version` with a view block of `viewVersion` (speed 30
// where it stores one) and, where the version stores one, a sprite-level
// speed of 80.
Bytes SpriteBlock(std::uint32_t version, std::uint32_t viewVersion = 1) {
    DS_IOF_W w;
    // Headers are written in nesting order: the outer Sprites section, then DS_BaseSpriteProp at
    // the requested version.
    WriteSectionHeader(w, u"Sprites", 1);
    WriteSectionHeader(w, u"DS_BaseSpriteProp", version);
    WriteViewBlock(w, viewVersion, 30);
    w.WriteUnsigned(12);  // count
    if (version < 3) {
        // This value is written after the view block's speed, so it is read later and overrides
        // it.
        w.WriteUnsigned(80);  // speed, stored at this level by old versions
    }
    w.WriteUnsigned(30);        // spriteSize
    w.WriteUnsigned(50);        // transparency
    w.WriteSigned(1);           // blendMode
    w.WriteUnsigned(0x0000FF);  // color
    for (float f : {0.5f, 0.2f, 0.9f, 0.8f, 1.2f}) {
        w.WriteFloat(f);
    }
    // Version 1 writes a counted list of one resource entry followed by an empty entry. Later
    // versions write two file link keys, and only the first of them carries the path that
    // VersionRules expects as the texture.
    if (version == 1) {
        ResourceEntry entry;
        entry.name = u"C:\\leaf.png";
        entry.data = ByteVector{1, 2, 3};
        entry.size = 3;
        w.WriteCount(1);
        w.WriteResourceEntry(entry);
        w.WriteResourceEntry(ResourceEntry{});
    } else {
        WriteFileLinkKey(w, {u"C:\\leaf.png", 77});
        WriteFileLinkKey(w, {u"", 0});
    }
    w.WriteUnsigned(2);  // reservedCount
    w.WriteFloat(0.5f);  // reservedRate
    w.WriteUnsigned(4);  // frameCount
    w.WriteFloat(8.0f);  // frameRate
    w.WriteByte(1);      // animated
    // Version 1 ends here with a counted list of two floats, so it never gets the fields of
    // versions 4 to 6.
    if (version == 1) {
        w.WriteCount(2);
        w.WriteFloat(0.1f);
        w.WriteFloat(0.2f);
        return w.Bytes();
    }
    // Per the rules table, version 4 adds textureSource 1, version 5 makes flipV 1 and version 6
    // makes staticGeometry 1.
    if (version >= 4) {
        w.WriteSigned(1);
    }
    if (version >= 5) {
        w.WriteSigned(1);
        w.WriteSigned(0);
    }
    if (version >= 6) {
        w.WriteSigned(1);
    }
    return w.Bytes();
}

std::unique_ptr<Sprites> Load(const Bytes& bytes) {
    ByteReader reader(bytes);
    auto item = std::make_unique<Sprites>();
    const SectionHeader header = ReadSectionHeader(reader.archive());
    item->Read(reader.archive(), header.version);
    // No bytes left over shows that the reader took exactly the fields written, no more and no
    // fewer, for this version.
    EXPECT_EQ(reader.buffer().Remaining(), 0u);
    return item;
}

TEST(ObjectsSpriteBase, EveryVersionRoundTrips) {
    for (std::uint32_t viewVersion : {1u, 2u}) {
        // Old sprite blocks (below 3) came with view blocks that store no speed.
        for (std::uint32_t version = viewVersion == 1 ? 1 : 3; version <= 6; ++version) {
            SCOPED_TRACE(::testing::Message() << "sprite " << version << ", view " << viewVersion);
            const Bytes bytes = SpriteBlock(version, viewVersion);
            const auto item = Load(bytes);
            DS_IOF_W w;
            item->Save(w);
            // Byte equality includes the section headers, so Save must write back the versions it
            // read rather than the defaults of a new item.
            EXPECT_EQ(w.Bytes(), bytes);
        }
    }
}

TEST(ObjectsSpriteBase, OldSpriteBlocksSpeedWinsOverTheViewBlocks) {
    // Should both levels store a speed, the sprite level's is read last and counts.
    const auto item = Load(SpriteBlock(2, 2));
    EXPECT_EQ(item->speed.value, 80u);
    EXPECT_EQ(item->legacySpeed, 80u);
    // Sprite version 3 stores no speed of its own, so the view block's 30 stays.
    EXPECT_EQ(Load(SpriteBlock(3, 2))->speed.value, 30u);
}

TEST(ObjectsSpriteBase, VersionRules) {
    struct Rule {
        std::uint32_t version;
        std::uint32_t speed;     // old sprite blocks store it; the old view block does not
        std::int32_t textureSource;
        std::int32_t flipV;
        std::int32_t staticGeometry;
        bool legacy;
    };
    // From version 3 on with the default view version 1, neither level stores a speed, so the
    // default of 50 remains.
    const Rule rules[] = {
        {1, 80, 0, 0, 0, true},  {2, 80, 0, 0, 0, false}, {3, 50, 0, 0, 0, false},
        {4, 50, 1, 0, 0, false}, {5, 50, 1, 1, 0, false}, {6, 50, 1, 1, 1, false},
    };
    for (const Rule& r : rules) {
        SCOPED_TRACE(r.version);
        const auto item = Load(SpriteBlock(r.version));
        EXPECT_EQ(item->speed.value, r.speed);
        EXPECT_EQ(item->textureSource, r.textureSource);
        EXPECT_EQ(item->flipV.value, r.flipV);
        EXPECT_EQ(item->staticGeometry.value, r.staticGeometry);
        EXPECT_EQ(item->legacyRecords.size(), r.legacy ? 1u : 0u);
        EXPECT_EQ(item->legacyFloats.size(), r.legacy ? 2u : 0u);
        EXPECT_EQ(item->texture.value.path, r.legacy ? u"" : u"C:\\leaf.png");
        EXPECT_EQ(item->transparency.result, 127) << "50 % transparency: 255 - 127.5, truncated";
        EXPECT_EQ(item->name, u"Sparkles");
        EXPECT_EQ(item->areaRight, 0.9f);
        EXPECT_EQ(item->reservedFlag, 1);
    }
}

TEST(ObjectsSpriteBase, DefaultsOfANewItem) {
    Sprites item;
    EXPECT_EQ(item.transparency.result, 255) << "0 % transparency";
    EXPECT_EQ(item.color.value, 0xFFFFFFu);
    EXPECT_EQ(item.speed.value, 50u);
    // A new item carries the newest versions of both levels.
    EXPECT_EQ(item.spriteTag.version, 6u);
    EXPECT_EQ(item.viewTag.version, 2u);
}

}  // namespace
}  // namespace lumivane::testing
