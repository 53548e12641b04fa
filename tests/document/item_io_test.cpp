/*
 * Covers ItemReader and ItemWriter driving one Transfer template in both directions, so reading
 * and writing share a single field order. Each level writes its own fields and then the base level
 * as a nested Section with its own tag. Fields can be gated on the stored version, and a read
 * followed by a write must give back the same bytes. Errors are expected to name the innermost
 * section's class.
 */
#include <gtest/gtest.h>

#include "document/archive_writer.h"
#include "document/item_io.h"
#include "test_bytes.h"

namespace lumivane::testing {
namespace {

// Stands in for a parameter: anything with Read/Write of its value.
struct Counter {
    std::uint32_t value = 0;
    int reads = 0;
    // Counts its reads so a test can check that the field was read exactly once.
    void Read(DS_IOF_Virtual& ar) {
        ar.ReadUnsigned(value);
        ++reads;
    }
    void Write(DS_IOF_Virtual& ar) const { ar.WriteUnsigned(value); }
};

// Two class levels stored the usual way: the derived level's own fields,
// then the base level's complete section.
class Level0 {
public:
    SectionTag baseTag{u"Level0", 1};
    ds_string name = u"default name";

    template <class Io, class Self>
    static void TransferLevel0(Io& io, Self& self) {
        io.String("name", self.name);
    }
};

class Level1 : public Level0 {
public:
    SectionTag tag{u"Level1", 3};
    Counter counter;
    float ratio = 0.25f;  // stored from version 2 on
    std::vector<FileLinkKey> links;
    bool readHookRan = false;

    template <class Io, class Self>
    static void Transfer(Io& io, Self& self) {
        io.Param("counter", self.counter);
        // When reading, version is the one stored in the section header, so version-1 data has no
        // ratio and the field keeps its default.
        if (io.version >= 2) {
            io.Float("ratio", self.ratio);
        }
        io.List("links", self.links, [](auto& lio, auto& link) { lio.Link("link", link); });
        // The base level's section comes last, after all of the derived level's fields.
        io.Section("base", self.baseTag, [&](auto& base) { TransferLevel0(base, self); });
        // Checked at compile time, so only the reading pass sets the hook flag and the writer,
        // which gets a const item, never assigns it.
        if constexpr (Io::kReading) {
            self.readHookRan = true;
        }
    }
};

Bytes Save(const Level1& item) {
    DS_IOF_W w;
    ItemWriter io(w, 0);
    io.Section("item", item.tag, [&](auto& inner) { Level1::Transfer(inner, item); });
    return w.Bytes();
}

Level1 Load(const Bytes& bytes) {
    ByteReader reader(bytes);
    Level1 item;
    ItemReader io(reader.archive(), 0);
    io.Section("item", item.tag, [&](auto& inner) { Level1::Transfer(inner, item); });
    // Any bytes left unread mean the field order of reading and writing disagree.
    EXPECT_EQ(reader.buffer().Remaining(), 0u);
    return item;
}

TEST(DocumentItemIo, ReadAndWriteShareOneFieldOrder) {
    Level1 item;
    item.counter.value = 42;
    item.ratio = 2.5f;
    item.links = {{u"a.png", 1}, {u"common_res.dll", 6}};
    item.name = u"Fire brush";
    const Bytes bytes = Save(item);

    const Level1 back = Load(bytes);
    EXPECT_EQ(back.counter.value, 42u);
    EXPECT_EQ(back.counter.reads, 1);
    EXPECT_EQ(back.ratio, 2.5f);
    EXPECT_EQ(back.links, item.links);
    EXPECT_EQ(back.name, u"Fire brush");
    EXPECT_TRUE(back.readHookRan);
    // Saving the loaded item must give the same bytes back.
    EXPECT_EQ(Save(back), bytes);
}

TEST(DocumentItemIo, OlderVersionKeepsDefaultsAndWritesBackTheSameBytes) {
    DS_IOF_W w;
    // Builds version-1 bytes by hand: counter 7, zero links and no ratio, then a base section with
    // an empty name.
    WriteSectionHeader(w, u"Level1", 1);
    w.WriteUnsigned(7);
    w.WriteCount(0);
    WriteSectionHeader(w, u"SomeOtherName", 9);  // base section under a foreign name
    w.WriteString(u"");
    const Bytes bytes = w.Bytes();

    const Level1 item = Load(bytes);
    EXPECT_EQ(item.tag.version, 1u);
    EXPECT_EQ(item.ratio, 0.25f) << "absent from version 1: keeps its default";
    EXPECT_EQ(item.name, u"") << "a stored empty string empties the field";
    EXPECT_EQ(item.baseTag.className, u"SomeOtherName");
    EXPECT_EQ(item.baseTag.version, 9u);
    // The foreign base name and version 9 are kept in baseTag and written back unchanged.
    EXPECT_EQ(Save(item), bytes);
}

TEST(DocumentItemIo, ErrorsInsideABaseSectionNameIt) {
    Level1 item;
    Bytes bytes = Save(item);
    bytes.resize(bytes.size() - 3);  // inside the base level's name
    try {
        Load(bytes);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        // The error names the innermost section being read, Level0, and not the outer Level1.
        EXPECT_EQ(error.className(), "Level0");
    }
}

}  // namespace
}  // namespace lumivane::testing
