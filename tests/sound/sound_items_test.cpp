/*
 * Checks that a stored WAV sound item reads and writes the same bytes. A registry maps the section
 * name to the WAV reader, `Load` reads one polymorphic section through it, and `Saved` writes an
 * item back out. Together they test round trips, the values that land in fields, defaults,
 * truncated input and rebuilding through a field visitor. `WavBytes` and `CustomWav` describe one
 * item in two ways, as hand-written bytes and as set members, so each can be checked against the
 * other.
 */
#include <gtest/gtest.h>

#include <memory>

#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "document/recording_visitor.h"
#include "document/test_bytes.h"
#include "sound/sound_ctrl.h"

namespace lumivane::testing {
namespace {

// Each test builds its own registry, so the WAV reader is registered under "DS_WAV_Constructor"
// before any section is read.
struct Registry {
    ClassRegistry<IOF_Virtual_Reader> constructors{"constructor"};
    RegisteredReader<IOF_Virtual_ReaderT<DS_WAV_Constructor>> wav{constructors,
                                                                  u"DS_WAV_Constructor"};
};

// Returns null after recording a failure when the section reads as another type; leftover bytes
// are reported but the item is still returned.
std::unique_ptr<DS_WAV_Constructor> Load(const Registry& registry, const Bytes& bytes) {
    ByteReader reader(bytes);
    std::unique_ptr<DS_IOF_Item> item =
        ReadPolymorphicSection(reader.archive(), registry.constructors);
    EXPECT_EQ(reader.buffer().Remaining(), 0u) << "the item must end where its bytes end";
    auto* wav = dynamic_cast<DS_WAV_Constructor*>(item.get());
    if (wav == nullptr) {
        ADD_FAILURE() << "not read as a WAV item";
        return nullptr;
    }
    // The item is released before wrapping so that only the returned pointer owns and deletes the
    // object.
    item.release();
    return std::unique_ptr<DS_WAV_Constructor>(wav);
}

Bytes Saved(const DS_IOF_Item& item) {
    DS_IOF_W w;
    item.Save(w);
    return w.Bytes();
}

// Written field by field; every value differs from its default and its neighbours.
Bytes WavBytes() {
    DS_IOF_W w;
    // The sections follow the item's class chain in order: the WAV item at version 1 with its file
    // link, then the sound control at version 2 with its five fields, then the base constructor
    // with the name.
    WriteSectionHeader(w, u"DS_WAV_Constructor", 1);
    WriteFileLinkKey(w, {u"C:\\sounds\\birds.wav", 1262304000});
    WriteSectionHeader(w, u"DS_Sound_Ctrl", 2);
    w.WriteUnsigned(80);  // volume
    w.WriteUnsigned(30);  // pan
    w.WriteSigned(-1);    // mode
    w.WriteUnsigned(2);   // minInterval
    w.WriteUnsigned(9);   // maxInterval
    WriteSectionHeader(w, u"DS_ABObj_Constructor", 1);
    w.WriteString(u"Birds");
    return w.Bytes();
}

// Each member is set to the value `WavBytes` writes for it, so saving this item must produce
// exactly those bytes.
std::unique_ptr<DS_WAV_Constructor> CustomWav() {
    auto item = std::make_unique<DS_WAV_Constructor>();
    item->wavFile.Set({u"C:\\sounds\\birds.wav", 1262304000}, nullptr);
    item->volume.Set(80, nullptr);
    item->pan.Set(30, nullptr);
    item->mode.Set(-1, nullptr);
    item->minInterval.Set(2, nullptr);
    item->maxInterval.Set(9, nullptr);
    item->name = u"Birds";
    return item;
}

TEST(SoundStoredItems, EveryVersionRoundTripsByteForByte) {
    const Registry registry;
    const struct {
        const char* what;
        Bytes bytes;
    } cases[] = {
        {"WAV 1 over sound control 2", WavBytes()},
        {"custom item", Saved(*CustomWav())},
    };
    // Each case is loaded and then saved again, and the saved bytes must equal the input byte for
    // byte.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const auto item = Load(registry, c.bytes);
        ASSERT_NE(item, nullptr);
        EXPECT_EQ(Saved(*item), c.bytes);
    }
}

TEST(SoundStoredItems, NewItemsWriteTheStoredLayout) {
    EXPECT_EQ(Saved(*CustomWav()), WavBytes());
}

TEST(SoundStoredItems, FieldsLandInTheirMembers) {
    const Registry registry;
    const auto item = Load(registry, WavBytes());
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->wavFile.key(), (FileLinkKey{u"C:\\sounds\\birds.wav", 1262304000}));
    EXPECT_EQ(item->volume.value, 80u);
    EXPECT_EQ(item->pan.value, 30u);
    EXPECT_EQ(item->mode.value, -1);
    EXPECT_EQ(item->minInterval.value, 2u);
    EXPECT_EQ(item->maxInterval.value, 9u);
    EXPECT_EQ(item->name, u"Birds");
    EXPECT_EQ(item->nextPlayTime, 0.0f) << "runtime state is not stored";
}

TEST(SoundStoredItems, NewItemsCarryTheDocumentedDefaults) {
    const DS_WAV_Constructor item;
    EXPECT_EQ(item.volume.value, 100u);
    EXPECT_EQ(item.pan.value, 50u);
    EXPECT_EQ(item.mode.value, 0) << "loop while active";
    EXPECT_EQ(item.minInterval.value, 0u);
    EXPECT_EQ(item.maxInterval.value, 5u);
    EXPECT_TRUE(item.wavFile.empty());
    EXPECT_EQ(item.flag, 1);
}

TEST(SoundStoredItems, CutAtEveryByteRaisesFormatError) {
    const Registry registry;
    const Bytes bytes = WavBytes();
    // Every proper prefix, from zero bytes up to one byte short, must throw. The full length is
    // left out because it reads fine.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ByteReader reader(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        EXPECT_THROW(ReadPolymorphicSection(reader.archive(), registry.constructors), FormatError)
            << "cut at " << cut << " of " << bytes.size();
    }
}

TEST(SoundStoredItems, ToolsRebuildTheSameItemFromUniqueKeys) {
    const Registry registry;
    const auto item = Load(registry, WavBytes());
    ASSERT_NE(item, nullptr);
    RecordingVisitor described;
    item->VisitFields(described, "item");
    EXPECT_TRUE(described.repeatedKeys.empty()) << described.repeatedKeys.front();

    // The recorded values are fed back by key into a default item, so any key that repeats would
    // leave the rebuilt value unclear.
    RecordingVisitor supplier(described.values);
    DS_WAV_Constructor rebuilt;
    rebuilt.VisitFields(supplier, "item");
    EXPECT_EQ(Saved(rebuilt), WavBytes());
}

}  // namespace
}  // namespace lumivane::testing
