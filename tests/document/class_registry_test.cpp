/*
 * Covers the registries that turn a stored class name into a new object. A section header stores a
 * class name and a version. ReadPolymorphicSection reads that header, looks the name up in a
 * ClassRegistry, builds the registered class and hands the stored version to its reader. Each
 * RegisteredReader is built from a registry and a name, and the polymorphic tests depend on those
 * names being found. The tests also cover fixed-class reads, duplicate registration and the three
 * process-wide registries. Errors must report the class name, the innermost class and the byte
 * offset.
 */
#include <gtest/gtest.h>

#include "document/archive_writer.h"
#include "document/class_registry.h"
#include "test_bytes.h"
#include "test_items.h"

namespace lumivane::testing {
namespace {

// Base of a small polymorphic family, standing in for layers and slides.
class Shape : public DS_IOF_Item {
public:
    // Records the version the reader passes in, so a test can check it equals the version stored
    // in the section header.
    std::uint32_t readVersion = 0;
    std::uint32_t size = 0;
    // Not an override: the typed reader calls this with the stored version, and it reads the one
    // unsigned field that ShapeSection writes after the header.
    void Read(DS_IOF_Virtual& ar, std::uint32_t version) {
        readVersion = version;
        ar.ReadUnsigned(size);
    }
    // Writes nothing; the tests build Shape bytes by hand with ShapeSection instead.
    void Save(DS_IOF_Virtual&) const override {}
    void VisitFields(FieldVisitor&, const char*) override {}
};
class Square : public Shape {};
class Circle : public Shape {};

struct Registries {
    // The kind "shape" given here is the word the unknown-name error uses ("where a shape is
    // expected").
    ClassRegistry<IOF_Virtual_ReaderII<Shape>> shapes{"shape"};
    RegisteredReader<IOF_Virtual_ReaderT_II<Square, Shape>> square{shapes, u"Square"};
    RegisteredReader<IOF_Virtual_ReaderT_II<Circle, Shape>> circle{shapes, u"Circle"};

    // A second registry, of kind "constructor"; its names are not in the shape registry, and the
    // unknown-name test relies on that.
    ClassRegistry<IOF_Virtual_Reader> things{"constructor"};
    RegisteredReader<IOF_Virtual_ReaderT<TestThing>> thing{things, u"TestThing"};
};

// Lays out one section the way Shape::Read expects: the header with class name and version, then
// the size as one unsigned.
Bytes ShapeSection(const ds_string& name, std::uint32_t version, std::uint32_t size) {
    DS_IOF_W w;
    WriteSectionHeader(w, name, version);
    w.WriteUnsigned(size);
    return w.Bytes();
}

TEST(DocumentRegistry, PolymorphicReadCreatesTheNamedClassWithItsVersion) {
    Registries r;
    // Two sections back to back; each ReadPolymorphicSection call below consumes exactly one, in
    // order, so the first object is the Circle.
    ByteReader reader(Concat({ShapeSection(u"Circle", 2, 10), ShapeSection(u"Square", 5, 20)}));
    const std::unique_ptr<Shape> first = ReadPolymorphicSection(reader.archive(), r.shapes);
    const std::unique_ptr<Shape> second = ReadPolymorphicSection(reader.archive(), r.shapes);
    ASSERT_NE(dynamic_cast<Circle*>(first.get()), nullptr);
    ASSERT_NE(dynamic_cast<Square*>(second.get()), nullptr);
    EXPECT_EQ(first->readVersion, 2u);
    EXPECT_EQ(first->size, 10u);
    EXPECT_EQ(second->readVersion, 5u);
    EXPECT_EQ(second->size, 20u);
}

TEST(DocumentRegistry, ConstructorReaderPassesTheStoredVersion) {
    Registries r;
    TestThing old;
    old.tag.version = 1;
    old.name = u"old";
    DS_IOF_W w;
    old.Save(w);
    ByteReader reader(w.Bytes());
    const auto item = ReadPolymorphicSection(reader.archive(), r.things);
    const auto* thing = dynamic_cast<TestThing*>(item.get());
    ASSERT_NE(thing, nullptr);
    EXPECT_EQ(thing->tag.version, 1u);
    EXPECT_EQ(thing->name, u"old");
    EXPECT_EQ(thing->extra, 99u) << "a field the version does not store keeps its default";
}

TEST(DocumentRegistry, UnknownNameIsAFormatErrorNamingTheClass) {
    Registries r;
    // A valid body under a name the registry does not hold (a name from another registry).
    ByteReader reader(Concat({{0, 0}, ShapeSection(u"TestThing", 1, 10)}));
    // Skips the two leading zero bytes so the class name starts at offset 2, the offset the error
    // is expected to report.
    reader.archive().Byte();
    reader.archive().Byte();
    try {
        ReadPolymorphicSection(reader.archive(), r.shapes);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.code(), kFormatErrorCode);
        EXPECT_EQ(error.offset(), 2u) << "offset of the class name";
        EXPECT_NE(std::string(error.what()).find("\"TestThing\" where a shape is expected"),
                  std::string::npos)
            << error.what();
    }
}

TEST(DocumentRegistry, FixedClassReadIgnoresTheStoredName) {
    TestThing stored;
    // The stored class name matches nothing registered; ReadFixedSection reads into the given
    // object and does not look the name up, yet it still picks up the stored version.
    stored.tag = {u"AnythingAtAll", 1};
    stored.signedValue = 12;
    stored.name = u"kept";
    DS_IOF_W w;
    stored.Save(w);
    ByteReader reader(w.Bytes());
    TestThing thing;
    ReadFixedSection(reader.archive(), thing);
    EXPECT_EQ(thing.signedValue, 12);
    EXPECT_EQ(thing.name, u"kept");
    EXPECT_EQ(thing.tag.version, 1u);
}

TEST(DocumentRegistry, LookupsAndFirstRegistrationWins) {
    ClassRegistry<IOF_Virtual_ReaderII<Shape>> shapes{"shape"};
    IOF_Virtual_ReaderT_II<Square, Shape> squareReader;
    IOF_Virtual_ReaderT_II<Circle, Shape> circleReader;
    EXPECT_TRUE(shapes.Add(u"Square", squareReader));
    // A second Add under a name already held returns false and leaves the first reader in place,
    // as the Find and the single entry below confirm.
    EXPECT_FALSE(shapes.Add(u"Square", circleReader));
    EXPECT_EQ(shapes.Find(u"Square"), &squareReader);
    // Lookup is exact: a different case or a prefix of a held name finds nothing.
    EXPECT_EQ(shapes.Find(u"square"), nullptr) << "names compare exactly";
    EXPECT_EQ(shapes.Find(u"Squar"), nullptr);
    EXPECT_EQ(shapes.Entries().size(), 1u);
}

TEST(DocumentRegistry, ProcessWideRegistriesAreDistinctAndStable) {
    // Each call returns the same object, so registrations made through one call are seen through
    // every later one.
    EXPECT_EQ(&LayerRegistry(), &LayerRegistry());
    EXPECT_STREQ(LayerRegistry().Kind(), "layer");
    EXPECT_STREQ(SlideRegistry().Kind(), "slide");
    EXPECT_STREQ(ConstructorRegistry().Kind(), "constructor");
}

TEST(DocumentRegistry, NestedErrorNamesTheInnermostClassAndOffset) {
    Registries r;
    TestThing thing;
    DS_IOF_W w;
    thing.Save(w);
    Bytes bytes = w.Bytes();
    // Cut inside the nested TestBase section's float.
    const std::size_t baseFloatEnd = 4 + 9 * 2 + 4 + 4 + 8 * 2 + 4 + 4 + 4;
    // Truncating one byte short of baseFloatEnd leaves the float incomplete; the error is expected
    // at baseFloatEnd - 4, where that field begins, and must name TestBase rather than the outer
    // TestThing.
    bytes.resize(baseFloatEnd - 1);
    ByteReader reader(bytes);
    try {
        ReadPolymorphicSection(reader.archive(), r.things);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_EQ(error.className(), "TestBase");
        EXPECT_EQ(error.offset(), baseFloatEnd - 4);
    }
}

}  // namespace
}  // namespace lumivane::testing
