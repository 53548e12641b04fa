/*
 * Checks that the butterfly, clock and leaf-array constructor items read from hand-written byte
 * layouts and save back exactly those bytes. Byte builders write each section field by field, and
 * the Custom* helpers set the same values on new items, so either side can be compared with the
 * other. Load and LoadAs read one section through the class-name registry, and Saved writes an
 * item back to bytes. The tests cover old section versions keeping their defaults, truncated input
 * throwing FormatError, and a RecordingVisitor description rebuilding an item with identical
 * bytes.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>

#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/recording_visitor.h"
#include "document/test_bytes.h"
#include "meshes/butterfly_constructor.h"
#include "meshes/clock_constructor.h"
#include "meshes/drifting_array.h"

namespace lumivane::testing {
namespace {

// The items are read the way a slide's object list reads them: by class name.
struct Registry {
    // ReadPolymorphicSection is given this registry, and the rebuild test calls Find on it with a
    // class name to get a reader that can make a new item.
    ClassRegistry<IOF_Virtual_Reader> constructors{"constructor"};
    // These readers are declared after constructors, so the registry is already built when each
    // one is initialised with a reference to it.
    RegisteredReader<IOF_Virtual_ReaderT<DS_ButterflyConstructor>> butterfly{
        constructors, u"DS_ButterflyConstructor"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_ClockConstructor>> clock{constructors,
                                                                     u"DS_ClockConstructor"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_3D_in_2D_array_Constructor>> array{
        constructors, u"DS_3D_in_2D_array_Constructor"};
};

// Besides reading, this checks that the section uses up every input byte. A reader that stops
// early fails here even when the fields it did read look right.
std::unique_ptr<DS_IOF_Item> Load(const Registry& registry, const Bytes& bytes) {
    ByteReader reader(bytes);
    auto item = ReadPolymorphicSection(reader.archive(), registry.constructors);
    // EXPECT rather than ASSERT, so the item is still returned and the caller's own checks still
    // run.
    EXPECT_EQ(reader.buffer().Remaining(), 0u) << "the item must end where its bytes end";
    return item;
}

// Reads as in Load, then hands back ownership typed as T. On the wrong class it records a failure
// and returns nullptr, and the untyped unique_ptr deletes the item.
template <class T>
std::unique_ptr<T> LoadAs(const Registry& registry, const Bytes& bytes) {
    auto item = Load(registry, bytes);
    auto* typed = dynamic_cast<T*>(item.get());
    if (typed == nullptr) {
        ADD_FAILURE() << "read as the wrong class";
        return nullptr;
    }
    // Release comes only after the cast has succeeded, so the object always has exactly one owner,
    // either item or the returned pointer.
    item.release();
    return std::unique_ptr<T>(typed);
}

// Serves both the round-trip comparisons and the building of expected bytes from the Custom*
// items.
Bytes Saved(const DS_IOF_Item& item) {
    DS_IOF_W w;
    item.Save(w);
    return w.Bytes();
}

// Hand-written blocks, field by field as the document lays them out. Every
// value differs from its default and from its neighbours, so a field read
// into the wrong member shows.
void WriteViewBlock(DS_IOF_W& w, std::uint32_t version) {
    // Layout: six signed area values, four floats, one byte, then speed only from version 2, then
    // the base section holding the name. A version 1 block leaves speed at its default of 50,
    // which OlderVersionsKeepTheDefaults checks.
    WriteSectionHeader(w, u"DS_ViewObjCtrl", version);
    for (std::int32_t v : {10, 20, 30, 40, 5, 6}) {
        w.WriteSigned(v);
    }
    for (float f : {0.1f, 0.9f, 0.2f, 0.8f}) {
        w.WriteFloat(f);
    }
    w.WriteByte(1);
    if (version >= 2) {
        w.WriteUnsigned(70);  // speed
    }
    // The base section follows with its own header, and its string becomes item.name, which
    // Customise sets to Garden.
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Garden");
}

// The count, size, texture and mesh values match what Customise sets. The view block's version is
// chosen independently of the outer section's version.
void Write3DBlock(DS_IOF_W& w, std::uint32_t viewVersion) {
    WriteSectionHeader(w, u"DS_3D_Obj_Ctrl", 1);
    w.WriteUnsigned(7);    // count
    w.WriteUnsigned(120);  // size
    WriteFileLinkKey(w, {u"C:\\art\\wing.png", 1111});
    WriteFileLinkKey(w, {u"common_res.dll", 99});
    WriteViewBlock(w, viewVersion);
}

// The butterfly version decides only whether wingScale is written. viewVersion defaults to 2, so
// ButterflyBytes(2) is the latest layout that new items write.
Bytes ButterflyBytes(std::uint32_t version, std::uint32_t viewVersion = 2) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_ButterflyConstructor", version);
    WriteFileLinkKey(w, {u"C:\\art\\body.png", 3333});
    WriteFileLinkKey(w, {u"common_res.dll", 168});
    // These two values land in reservedScaled1 and reservedScaled2.
    w.WriteUnsigned(40);
    w.WriteUnsigned(60);
    if (version >= 2) {
        w.WriteFloat(0.75f);  // wingScale
    }
    Write3DBlock(w, viewVersion);
    return w.Bytes();
}

// The clock section is always version 1. The six values fill clockRect in the order left, right,
// top, bottom, extraA, extraB, and extraA and extraB are the centre: (860+1060)/2 = 960 and
// (440+640)/2 = 540.
Bytes ClockBytes(std::uint32_t viewVersion = 2) {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_ClockConstructor", 1);
    for (std::int32_t v : {860, 1060, 440, 640, 960, 540}) {
        w.WriteSigned(v);
    }
    WriteFileLinkKey(w, {u"C:\\art\\hands.png", 4444});
    Write3DBlock(w, viewVersion);
    return w.Bytes();
}

// This entry carries its four bytes in data, with size matching. LeafTexture instead names a
// module and an id, so both forms of entry pass through WriteResourceEntry.
ResourceEntry LeafMesh() {
    ResourceEntry entry;
    entry.name = u"C:\\models\\leaf.x";
    entry.data = ByteVector{'x', 'o', 'f', ' '};
    entry.size = 4;
    return entry;
}

ResourceEntry LeafTexture() {
    ResourceEntry entry;
    entry.id = 40;
    entry.module = u"common_res.dll";
    return entry;
}

// The name is stored twice; old documents may hold another leading copy.
Bytes ArrayBytes(std::uint32_t fallAngle = 270, const char16_t* leadingName = u"Leaves") {
    DS_IOF_W w;
    WriteSectionHeader(w, u"DS_3D_in_2D_array_Constructor", 1);
    w.WriteString(leadingName);
    w.WriteUnsigned(25);  // count
    w.WriteResourceEntry(LeafMesh());
    w.WriteResourceEntry(LeafTexture());
    for (std::uint32_t v : {64u, 55u, 12u, 3u, 90u}) {  // leafSize, fallSpeed, sway, swayRate, spin
        w.WriteUnsigned(v);
    }
    // The fall angle follows the five drift values. ReadFallAngleSetsTheScreenDirections varies it
    // to check the derived directions.
    w.WriteUnsigned(fallAngle);
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Leaves");
    return w.Bytes();
}

// The same values set on new items.
void Customise(DS_3D_Obj_Ctrl& item) {
    item.area.left.Set(10, nullptr);
    item.area.right.Set(20, nullptr);
    item.area.top.Set(30, nullptr);
    item.area.bottom.Set(40, nullptr);
    item.area.extraA.Set(5, nullptr);
    item.area.extraB.Set(6, nullptr);
    item.areaLeft = 0.1f;
    item.areaRight = 0.9f;
    item.areaTop = 0.2f;
    item.areaBottom = 0.8f;
    item.reservedFlag = 1;
    // Speed 70 matches the version 2 view block, the only version that stores it.
    item.speed.Set(70, nullptr);
    item.name = u"Garden";
    item.count.Set(7, nullptr);
    item.size.Set(120, nullptr);
    item.texture.Set({u"C:\\art\\wing.png", 1111}, nullptr);
    item.mesh.Set({u"common_res.dll", 99}, nullptr);
}

std::unique_ptr<DS_IOF_Item> CustomButterfly() {
    auto item = std::make_unique<DS_ButterflyConstructor>();
    Customise(*item);
    item->bodyTexture.Set({u"C:\\art\\body.png", 3333}, nullptr);
    item->bodyMesh.Set({u"common_res.dll", 168}, nullptr);
    item->reservedScaled1.Set(40, nullptr);
    item->reservedScaled2.Set(60, nullptr);
    // wingScale is stored only by butterfly version 2, so this item is compared against
    // ButterflyBytes(2).
    item->wingScale = 0.75f;
    return item;
}

std::unique_ptr<DS_IOF_Item> CustomClock() {
    auto item = std::make_unique<DS_ClockConstructor>();
    Customise(*item);
    MediaRectangle& r = item->clockRect;
    r.left.Set(860, nullptr);
    r.right.Set(1060, nullptr);
    r.top.Set(440, nullptr);
    r.bottom.Set(640, nullptr);
    r.extraA.Set(960, nullptr);
    r.extraB.Set(540, nullptr);
    item->handsTexture.Set({u"C:\\art\\hands.png", 4444}, nullptr);
    return item;
}

// leadingName stays unset here, so saving writes "Leaves" in both places and matches ArrayBytes()
// with its defaults. The angle goes through SetFallAngle rather than a plain field.
std::unique_ptr<DS_IOF_Item> CustomArray() {
    auto item = std::make_unique<DS_3D_in_2D_array_Constructor>();
    item->name = u"Leaves";
    item->count.Set(25, nullptr);
    item->mesh = LeafMesh();
    item->texture = LeafTexture();
    item->drift.leafSize.Set(64, nullptr);
    item->drift.fallSpeed.Set(55, nullptr);
    item->drift.sway.Set(12, nullptr);
    item->drift.swayRate.Set(3, nullptr);
    item->drift.spin.Set(90, nullptr);
    item->drift.SetFallAngle(270);
    return item;
}

// Old versions must come back unchanged rather than upgraded. For example, "butterfly 1" resaves
// without wingScale, and the empty leading name is kept as empty.
TEST(MeshesStoredItems, EveryVersionRoundTripsByteForByte) {
    const Registry registry;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"butterfly 1", ButterflyBytes(1)},
        {"butterfly 2", ButterflyBytes(2)},
        {"butterfly 2 over a version 1 view block", ButterflyBytes(2, 1)},
        {"clock 1", ClockBytes()},
        {"clock 1 over a version 1 view block", ClockBytes(1)},
        {"array 1", ArrayBytes()},
        {"array 1, leading copy of the name differs", ArrayBytes(270, u"Old leaves")},
        {"array 1, empty leading copy of the name", ArrayBytes(270, u"")},
        {"array 1, custom item", Saved(*CustomArray())},
        {"butterfly 2, custom item", Saved(*CustomButterfly())},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = Load(registry, c.bytes);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Saved(*item), c.bytes);
    }
}

TEST(MeshesStoredItems, NewItemsWriteTheStoredLayout) {
    EXPECT_EQ(Saved(*CustomButterfly()), ButterflyBytes(2));
    EXPECT_EQ(Saved(*CustomClock()), ClockBytes());
    EXPECT_EQ(Saved(*CustomArray()), ArrayBytes());
}

// The rules are read as follows. wingScale is 0.75 only when the butterfly section is version 2,
// and otherwise keeps the default 1.0. speed is 70 only when the view block is version 2, and
// otherwise stays 50. So {2, 1} gives 0.75 and 50.
TEST(MeshesStoredItems, OlderVersionsKeepTheDefaults) {
    const Registry registry;
    const struct {
        std::uint32_t version;
        std::uint32_t viewVersion;
        float wingScale;
        std::uint32_t speed;
    } rules[] = {
        {1, 1, 1.0f, 50},
        {1, 2, 1.0f, 70},
        {2, 1, 0.75f, 50},
        {2, 2, 0.75f, 70},
    };
    for (const auto& r : rules) {
        SCOPED_TRACE(::testing::Message()
                     << "butterfly " << r.version << ", view " << r.viewVersion);
        const auto item =
            LoadAs<DS_ButterflyConstructor>(registry, ButterflyBytes(r.version, r.viewVersion));
        ASSERT_NE(item, nullptr);
        // The version read from the header is kept on the item, which is how a resave can
        // reproduce the old layout.
        EXPECT_EQ(item->butterflyTag.version, r.version);
        EXPECT_EQ(item->wingScale, r.wingScale);
        EXPECT_EQ(item->speed.value, r.speed);
        // The fields after an absent one are still in place.
        EXPECT_EQ(item->bodyTexture.key(), (FileLinkKey{u"C:\\art\\body.png", 3333}));
        EXPECT_EQ(item->bodyMesh.key(), (FileLinkKey{u"common_res.dll", 168}));
        EXPECT_EQ(item->reservedScaled1.value, 40u);
        EXPECT_EQ(item->reservedScaled2.value, 60u);
        EXPECT_EQ(item->count.value, 7u);
        EXPECT_EQ(item->size.value, 120u);
        EXPECT_EQ(item->texture.key(), (FileLinkKey{u"C:\\art\\wing.png", 1111}));
        EXPECT_EQ(item->mesh.key(), (FileLinkKey{u"common_res.dll", 99}));
        EXPECT_EQ(item->areaBottom, 0.8f);
        EXPECT_EQ(item->reservedFlag, 1);
        EXPECT_EQ(item->name, u"Garden");
    }
}

// The expected values are distinct, so a swapped pair of rectangle sides or centres would show as
// a mismatch.
TEST(MeshesStoredItems, ClockFieldsLandInTheirMembers) {
    const Registry registry;
    const auto item = LoadAs<DS_ClockConstructor>(registry, ClockBytes());
    ASSERT_NE(item, nullptr);
    const MediaRectangle& r = item->clockRect;
    EXPECT_EQ(r.left.value, 860);
    EXPECT_EQ(r.right.value, 1060);
    EXPECT_EQ(r.top.value, 440);
    EXPECT_EQ(r.bottom.value, 640);
    EXPECT_EQ(r.extraA.value, 960) << "centre x";
    EXPECT_EQ(r.extraB.value, 540) << "centre y";
    EXPECT_EQ(item->handsTexture.key(), (FileLinkKey{u"C:\\art\\hands.png", 4444}));
    EXPECT_EQ(item->texture.key(), (FileLinkKey{u"C:\\art\\wing.png", 1111}));
    EXPECT_EQ(item->size.value, 120u);
    EXPECT_EQ(item->area.extraB.value, 6);
    EXPECT_EQ(item->name, u"Garden");
}

TEST(MeshesStoredItems, ArrayFieldsLandInTheirMembers) {
    const Registry registry;
    const auto item = LoadAs<DS_3D_in_2D_array_Constructor>(registry, ArrayBytes());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, u"Leaves");
    EXPECT_EQ(item->count.value, 25u);
    EXPECT_EQ(item->mesh, LeafMesh());
    EXPECT_EQ(item->texture, LeafTexture());
    EXPECT_EQ(item->drift.leafSize.value, 64u);
    EXPECT_EQ(item->drift.fallSpeed.value, 55u);
    EXPECT_EQ(item->drift.sway.value, 12u);
    EXPECT_EQ(item->drift.swayRate.value, 3u);
    EXPECT_EQ(item->drift.spin.value, 90u);
    EXPECT_EQ(item->drift.fallAngle, 270u);
}

// The base level's copy is the item's name; the leading copy is kept apart.
TEST(MeshesStoredItems, ArrayKeepsTheLeadingNameApart) {
    const Registry registry;
    const auto item =
        LoadAs<DS_3D_in_2D_array_Constructor>(registry, ArrayBytes(270, u"Old leaves"));
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->name, u"Leaves");
    EXPECT_EQ(item->leadingName, u"Old leaves");

    // A new item has no separate leading copy, so its name is the only one written.
    EXPECT_EQ(DS_3D_in_2D_array_Constructor().leadingName, std::nullopt)
        << "a new item writes its name in both places";
}

// The rows follow fall = (cos a, -sin a) and sway = (-sin a, -cos a), with y pointing down the
// screen. At 405 the angle wraps to 45: fall (0.707, -0.707) and sway (-0.707, -0.707). The z and
// w components stay exactly 0.
TEST(MeshesStoredItems, ReadFallAngleSetsTheScreenDirections) {
    const Registry registry;
    const struct {
        std::uint32_t angle;
        Vector4 fall;
        Vector4 sway;
    } cases[] = {
        {0, {1, 0, 0, 0}, {0, -1, 0, 0}},    // right, sway up the screen
        {90, {0, -1, 0, 0}, {-1, 0, 0, 0}},  // up
        {180, {-1, 0, 0, 0}, {0, 1, 0, 0}},  // left
        {270, {0, 1, 0, 0}, {1, 0, 0, 0}},   // straight down
        {405, {0.70710677f, -0.70710677f, 0, 0}, {-0.70710677f, -0.70710677f, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.angle);
        const auto item = LoadAs<DS_3D_in_2D_array_Constructor>(registry, ArrayBytes(c.angle));
        ASSERT_NE(item, nullptr);
        const DriftParams& d = item->drift;
        EXPECT_EQ(d.fallAngle, c.angle);
        EXPECT_NEAR(d.fallDirection.x, c.fall.x, 1e-6f);
        EXPECT_NEAR(d.fallDirection.y, c.fall.y, 1e-6f);
        EXPECT_NEAR(d.swayDirection.x, c.sway.x, 1e-6f);
        EXPECT_NEAR(d.swayDirection.y, c.sway.y, 1e-6f);
        EXPECT_EQ(d.fallDirection.z, 0.0f);
        EXPECT_EQ(d.fallDirection.w, 0.0f);
        EXPECT_EQ(d.swayDirection.z, 0.0f);
        EXPECT_EQ(d.swayDirection.w, 0.0f);
    }
}

// The array's default angle of 0 carries the same directions as the 0 row of the previous test.
TEST(MeshesStoredItems, NewItemsCarryTheDocumentedDefaults) {
    const DS_ButterflyConstructor butterfly;
    EXPECT_EQ(butterfly.size.value, 100u);
    EXPECT_EQ(butterfly.count.value, 1u);
    EXPECT_EQ(butterfly.speed.value, 50u);
    EXPECT_TRUE(butterfly.texture.empty()) << "the wing texture";
    EXPECT_EQ(butterfly.mesh.key(), (FileLinkKey{u"common_res.dll", 69})) << "the wing mesh";
    EXPECT_EQ(butterfly.bodyTexture.key(), (FileLinkKey{u"common_res.dll", 6}));
    EXPECT_EQ(butterfly.bodyMesh.key(), (FileLinkKey{u"common_res.dll", 68}));
    EXPECT_EQ(butterfly.reservedScaled1.value, 50u);
    EXPECT_EQ(butterfly.reservedScaled2.value, 50u);
    EXPECT_EQ(butterfly.wingScale, 1.0f);
    EXPECT_EQ(butterfly.flag, 1);

    const DS_ClockConstructor clock;
    EXPECT_EQ(clock.size.value, 400u);
    EXPECT_EQ(clock.count.value, 1u);
    EXPECT_EQ(clock.texture.key(), (FileLinkKey{u"common_res.dll", 71})) << "the dial";
    EXPECT_EQ(clock.mesh.key(), (FileLinkKey{u"common_res.dll", 70}));
    EXPECT_EQ(clock.handsTexture.key(), (FileLinkKey{u"common_res.dll", 72}));

    const DS_3D_in_2D_array_Constructor array;
    EXPECT_EQ(array.count.value, 0u);
    EXPECT_EQ(array.drift.leafSize.value, 0u);
    EXPECT_EQ(array.drift.fallSpeed.value, 50u);
    EXPECT_EQ(array.drift.sway.value, 0u);
    EXPECT_EQ(array.drift.swayRate.value, 0u);
    EXPECT_EQ(array.drift.spin.value, 100u);
    EXPECT_EQ(array.drift.fallAngle, 0u);
    EXPECT_EQ(array.drift.fallDirection, (Vector4{1, 0, 0, 0}));
    EXPECT_EQ(array.drift.swayDirection, (Vector4{0, -1, 0, 0}));
    EXPECT_EQ(array.mesh, ResourceEntry{});
}

// Every strict prefix must throw, down to cut 0, which is empty input. ReadPolymorphicSection is
// called directly, so no remaining-bytes check is involved.
TEST(MeshesStoredItems, CutAtEveryByteRaisesFormatError) {
    const Registry registry;
    for (const Bytes& bytes : {ButterflyBytes(2), ArrayBytes()}) {
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            ByteReader reader(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
            EXPECT_THROW(ReadPolymorphicSection(reader.archive(), registry.constructors),
                         FormatError)
                << "cut at " << cut << " of " << bytes.size();
        }
    }
}

// The scene tools describe an item and build it again from the description.
TEST(MeshesStoredItems, ToolsRebuildTheSameItemFromUniqueKeys) {
    const Registry registry;
    for (const Bytes& bytes :
         {ButterflyBytes(1), ButterflyBytes(2, 1), ClockBytes(), ArrayBytes(),
          ArrayBytes(270, u"Old leaves")}) {
        const auto item = Load(registry, bytes);
        ASSERT_NE(item, nullptr);
        // Records each value in visit order and notes any key repeated within one section or
        // composite value.
        RecordingVisitor described;
        item->VisitFields(described, "item");
        // gtest streams the message only when the expectation fails, so front() is reached only
        // when the list is not empty.
        EXPECT_TRUE(described.repeatedKeys.empty()) << described.repeatedKeys.front();

        // In supplying mode, each visit takes the next recorded value instead of appending one.
        RecordingVisitor supplier(described.values);
        // PeekClass reads the value at the current position without advancing. std::get throws if
        // the first recorded value is not a SectionTag.
        const ds_string className = supplier.PeekClass("item");
        // The new item starts from its defaults. Visiting it with the supplier overwrites each
        // field in recorded order, so equal bytes show the description alone carries versions and
        // the leading name.
        auto rebuilt = registry.constructors.Find(className)->New();
        rebuilt->VisitFields(supplier, "item");
        EXPECT_EQ(Saved(*rebuilt), bytes);
    }
}

}  // namespace
}  // namespace lumivane::testing
