/*
 * Reads each stored object item through the polymorphic registry reader and checks that saving it
 * gives back the same bytes. The inputs come from the byte builders, one or more per class and
 * section version, and ReadItem and Saved are the read and write halves that every test shares. A
 * second path describes an item with a recording visitor and builds a fresh one from that
 * description, which must save identically. Default items from each registry entry are checked for
 * their section names and versions. Every truncation of selected items must raise FormatError.
 */
#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "document/archive_writer.h"
#include "document/recording_visitor.h"
#include "document/test_bytes.h"
#include "object_blocks.h"
#include "object_registry.h"

namespace lumivane::testing {
namespace {

// A label for SCOPED_TRACE and the complete stored bytes of one item.
struct Case {
    std::string label;
    Bytes bytes;
};

// Every registered class at every version its sections define.
std::vector<Case> AllStoredForms() {
    std::vector<Case> cases = {
        {"sparkle", PlainSpriteItem(u"DS_SparkleConstructor")},
        {"god ray", GodRayItem()},
        {"fish", FishItem(u"DS_FishConstructor")},
        {"bird", FishFamilyItem(u"DS_BirdConstructor")},
        {"ghost", FishFamilyItem(u"DS_GhostConstructor")},
        {"fog", FishItem(u"DS_FogConstructor")},
        {"lighting", PlainSpriteItem(u"DS_LightingConstructor")},
        {"grass", GrassItem()},
        {"static object v1", StatObjItem(1, 4)},
        {"static object v2", StatObjItem(2, 6)},
        {"static object v1 over a sprite v6 with other flips", StatObjItem(1, 6)},
        {"flower, static v1", FlowerItem(1)},
        {"flower, static v2", FlowerItem(2)},
        {"discharge, static v1", DischargeItem(1)},
        {"discharge, static v2", DischargeItem(2)},
        {"explosion, static fx v1", ExplosionItem(1)},
        {"explosion, static fx v2", ExplosionItem(2)},
        {"static text, static fx v1", StaticTextItem(1)},
        {"static text, static fx v2", StaticTextItem(2)},
        {"lightning", LightningItem()},
        {"discharge effect", DischargeFxItem()},
    };
    // Flow and rain are added at each of versions 1 to 4, on top of the fixed list.
    for (std::uint32_t version = 1; version <= 4; ++version) {
        cases.push_back({"flow v" + std::to_string(version), FlowItem(version, 1)});
        cases.push_back({"rain, flow v" + std::to_string(version), RainItem(version, 0)});
    }
    cases.push_back({"flow v2, orientation word 5", FlowItem(2, 5)});
    return cases;
}

// The test fails if any bytes remain after the item, so a reader that stops short is caught; the
// returned item may be null, which callers assert against.
std::unique_ptr<DS_IOF_Item> ReadItem(const Bytes& bytes) {
    ByteReader reader(bytes);
    auto item = ReadPolymorphicSection(reader.archive(), ObjectRegistry());
    EXPECT_EQ(reader.buffer().Remaining(), 0u) << "bytes left after the item";
    return item;
}

Bytes Saved(const DS_IOF_Item& item) {
    DS_IOF_W w;
    item.Save(w);
    return w.Bytes();
}

TEST(ObjectsStoredForm, EveryClassAndVersionRoundTrips) {
    for (const Case& c : AllStoredForms()) {
        SCOPED_TRACE(c.label);
        const auto item = ReadItem(c.bytes);
        ASSERT_NE(item, nullptr);
        // Round trip: the saved bytes must equal the input byte for byte.
        EXPECT_EQ(Saved(*item), c.bytes);
    }
}

// The scene tools describe an item and build a fresh one from the description.
TEST(ObjectsStoredForm, ToolsRebuildEveryItemExactly) {
    for (const Case& c : AllStoredForms()) {
        SCOPED_TRACE(c.label);
        const auto item = ReadItem(c.bytes);
        ASSERT_NE(item, nullptr);
        RecordingVisitor description;
        item->VisitFields(description, nullptr);
        // No field key may appear twice in the description, so replaying it cannot be ambiguous.
        EXPECT_EQ(description.repeatedKeys, std::vector<std::string>{});

        RecordingVisitor supplier(description.values);
        // The class name is peeked from the recorded values to choose the registry reader; its New
        // gives a default item, which the same values then fill.
        const ds_string className = supplier.PeekClass(nullptr);
        const IOF_Virtual_Reader* reader = ObjectRegistry().Find(className);
        ASSERT_NE(reader, nullptr);
        auto rebuilt = reader->New();
        rebuilt->VisitFields(supplier, nullptr);
        EXPECT_EQ(Saved(*rebuilt), c.bytes);
    }
}

// New items write every section under its class name with the class's current version.
TEST(ObjectsStoredForm, NewItemsWriteCurrentVersions) {
    // The expected current version for each listed section class; any section not listed must be
    // version 1.
    const std::map<ds_string, std::uint32_t> current = {
        {u"DS_ViewObjCtrl", 2},     {u"DS_BaseSpriteProp", 6}, {u"DS_StatObjConstructor", 2},
        {u"DS_FlowConstructor", 4}, {u"DS_StatBaseFXCtrl", 2},
    };
    const auto& entries = ObjectRegistry().Entries();
    // The registry must hold exactly 17 classes.
    EXPECT_EQ(entries.size(), 17u);
    for (const auto& [name, reader] : entries) {
        SCOPED_TRACE(ToUtf8(name));
        const auto item = reader->New();
        RecordingVisitor description;
        item->VisitFields(description, nullptr);
        std::vector<ds_string> sections;
        for (const auto& value : description.values) {
            if (const auto* tag = std::get_if<SectionTag>(&value)) {
                sections.push_back(tag->className);
                const auto it = current.find(tag->className);
                EXPECT_EQ(tag->version, it == current.end() ? 1u : it->second)
                    << ToUtf8(tag->className);
            }
        }
        ASSERT_FALSE(sections.empty());
        // The first section carries the item's own registered name, and the last is
        // DS_ABObj_Constructor for every class.
        EXPECT_EQ(sections.front(), name);
        EXPECT_EQ(sections.back(), u"DS_ABObj_Constructor");

        // The default item must also survive its own save, read and save.
        const Bytes bytes = Saved(*item);
        const auto reread = ReadItem(bytes);
        ASSERT_NE(reread, nullptr);
        EXPECT_EQ(Saved(*reread), bytes);
    }
}

TEST(ObjectsStoredForm, CutAtEveryByteRaisesTheFormatError) {
    const std::vector<Case> cases = {
        {"lightning", LightningItem()},
        {"flow v4", FlowItem(4, 2)},
        {"static text", StaticTextItem(2)},
        {"discharge effect", DischargeFxItem()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // Every prefix shorter than the full item, down to no bytes at all, must throw, and the
        // reported offset may not lie past the cut.
        for (std::size_t cut = 0; cut < c.bytes.size(); ++cut) {
            // The signed cast is for the iterator arithmetic that builds the prefix copy.
            ByteReader reader(Bytes(c.bytes.begin(), c.bytes.begin() + static_cast<long>(cut)));
            try {
                ReadPolymorphicSection(reader.archive(), ObjectRegistry());
                ADD_FAILURE() << "no error when cut at " << cut;
            } catch (const FormatError& error) {
                EXPECT_LE(error.offset(), cut);
            }
        }
    }
}

}  // namespace
}  // namespace lumivane::testing
