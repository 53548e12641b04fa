/*
 * Builds a small document, a header string followed by a TestContainer section, and checks three
 * things against it. It must round-trip byte for byte. It must match the fixture file stored with
 * the tests. Cutting it short at any byte must raise the format error. Reading resolves the
 * polymorphic elements through a registry, so every test builds a Fixture first and passes its
 * registry to each container.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "document/archive_writer.h"
#include "test_bytes.h"
#include "test_items.h"

namespace lumivane::testing {
namespace {

// The registry maps the class name stored in a section to a reader. Registering TestThing lets the
// container's list build TestThing elements from its sections.
struct Fixture {
    ClassRegistry<IOF_Virtual_Reader> registry{"constructor"};
    RegisteredReader<IOF_Virtual_ReaderT<TestThing>> thing{registry, u"TestThing"};
};

// A small document: header string, then a container with two polymorphic
// elements (one per version), a link, a GUID, an embedded file and a flag.
Bytes SmallDocument(const Fixture& f) {
    TestContainer container(f.registry);
    // One element of each version, so the optional `extra` field is tested both absent (version 1)
    // and present (version 2).
    for (std::uint32_t version : {1u, 2u}) {
        auto thing = std::make_unique<TestThing>();
        thing->tag.version = version;
        thing->name = u"thing";
        container.things.push_back(std::move(thing));
    }
    container.link = {u"C:\\pictures\\a.jpg", 1234567890};
    container.guid = *Guid::Parse(u"{0A1B2C3D-4E5F-6071-8293-A4B5C6D7E8F9}");
    container.entry.id = 7;
    container.entry.module = u"common_res.dll";
    container.entry.data = ByteVector{1, 2, 3, 4, 5};
    container.entry.size = 5;
    container.flag = 1;

    DS_IOF_W w;
    w.WriteString(u"QRN v 4.0.0");
    container.Save(w);
    return w.Bytes();
}

void ReadSmallDocument(DS_IOF_Virtual& ar, TestContainer& out) {
    // The header string is read and discarded. Only the container section that follows is checked.
    ar.String();
    ReadFixedSection(ar, out);
}

TEST(DocumentTruncation, SmallDocumentRoundTripsByteForByte) {
    Fixture f;
    const Bytes bytes = SmallDocument(f);
    ByteReader reader(bytes);
    TestContainer container(f.registry);
    ReadSmallDocument(reader.archive(), container);
    EXPECT_EQ(reader.buffer().Remaining(), 0u);
    ASSERT_EQ(container.things.size(), 2u);

    DS_IOF_W w;
    w.WriteString(u"QRN v 4.0.0");
    container.Save(w);
    // Writing the read-back container must reproduce every byte, including the version 1 element
    // without `extra`.
    EXPECT_EQ(w.Bytes(), bytes);
}

// The committed fixture pins the byte layout: a change to any encoding shows here.
TEST(DocumentTruncation, WriterOutputMatchesTheCommittedFixture) {
    Fixture f;
    // The fixture directory comes from the environment. The test fails, rather than skips, when
    // the variable is not set.
    const char* dir = std::getenv("LUMIVANE_TEST_DATA");
    ASSERT_NE(dir, nullptr);
    std::ifstream in(std::string(dir) + "/fixtures/small-document.bin", std::ios::binary);
    ASSERT_TRUE(in) << "fixture missing";
    const Bytes fixture{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_EQ(SmallDocument(f), fixture);
}

TEST(DocumentTruncation, CutAtEveryByteRaisesTheFormatError) {
    Fixture f;
    const Bytes bytes = SmallDocument(f);
    // Every prefix, from empty to one byte short, must fail. The offset reported must not lie past
    // the cut.
    for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
        ByteReader reader(Bytes(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        TestContainer container(f.registry);
        try {
            ReadSmallDocument(reader.archive(), container);
            ADD_FAILURE() << "no error when cut at " << cut;
        } catch (const FormatError& error) {
            EXPECT_EQ(error.code(), kFormatErrorCode);
            EXPECT_LE(error.offset(), cut);
        }
    }
}

}  // namespace
}  // namespace lumivane::testing
