/*
 * Checks the byte encoding of each archive primitive, such as integers, floats, strings, GUIDs,
 * resource entries and lists, against literal bytes, and reads those bytes back. One table of
 * cases drives two tests: the exact layout with a full round trip, and a format error for every
 * shortened copy of the same bytes. Further tests cover float bit patterns, size claims larger
 * than the data, GUID parsing and ordering, and file link key ordering. Readers run over
 * `ByteReader`, so each test can check how far reading got in the buffer.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>

#include "document/archive_writer.h"
#include "document/file_link_key.h"
#include "document/format_error.h"
#include "document/guid.h"
#include "document/list_io.h"
#include "test_bytes.h"

namespace lumivane::testing {
namespace {

// Copies the listed bytes into the `ByteVector` that `ResourceEntry` and `NamedBlob` hold as data.
ByteVector Data(std::initializer_list<std::uint8_t> bytes) { return ByteVector(bytes); }

// One case per primitive kind: how the writer encodes a value, and a check
// that reading those bytes restores it.
struct PrimitiveCase {
    // Label passed to SCOPED_TRACE, so a failure names the case it came from.
    const char* kind;
    // Writes one value through the virtual archive interface, which both the writer and the reader
    // implement.
    std::function<void(DS_IOF_Virtual&)> write;
    // The exact bytes the writer must produce. The truncation test also reads every prefix of
    // them.
    Bytes encoded;
    // Reads one value from the archive and compares it with what `write` stored, using gtest
    // EXPECTs.
    std::function<void(DS_IOF_Virtual&)> readAndCheck;
};

// The lambdas capture `entry` and `blob` by value (`[=]`), so each case keeps its own copies after
// this function returns.
std::vector<PrimitiveCase> Primitives() {
    ResourceEntry entry;
    // Written first as a 4-byte little-endian id, which is the leading {63, 0, 0, 0} in the
    // expected bytes.
    entry.id = 63;
    entry.module = u"m";
    entry.data = Data({0xAA, 0xBB});
    // Set to match the two data bytes, so the size field encodes as {2, 0, 0, 0} and the read-back
    // entry compares equal.
    entry.size = 2;
    entry.name = u"n";
    NamedBlob blob;
    blob.data = Data({1, 2, 3});
    blob.size = 3;
    blob.name = u"b";
    return {
        {"resource entry: id, module, size, bytes, name",
         [=](DS_IOF_Virtual& a) { a.WriteResourceEntry(entry); },
         Concat({{63, 0, 0, 0}, {0xFF, 0xFE, 0xFF, 1}, Units("m"), {2, 0, 0, 0}, {0xAA, 0xBB},
                 {0xFF, 0xFE, 0xFF, 1}, Units("n")}),
         [=](DS_IOF_Virtual& a) {
             ResourceEntry e;
             a.ReadResourceEntry(e);
             EXPECT_EQ(e, entry);
         }},
        {"named blob: size, bytes, name", [=](DS_IOF_Virtual& a) { a.WriteNamedBlob(blob); },
         Concat({{3, 0, 0, 0}, {1, 2, 3}, {0xFF, 0xFE, 0xFF, 1}, Units("b")}),
         [=](DS_IOF_Virtual& a) {
             NamedBlob b;
             a.ReadNamedBlob(b);
             EXPECT_EQ(b, blob);
         }},
        {"64-bit integer, low bytes first", [](DS_IOF_Virtual& a) { a.WriteInt64(-2); },
         {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Int64(), -2); }},
        {"64-bit integer, words", [](DS_IOF_Virtual& a) { a.WriteInt64(0x0102030405060708); },
         {8, 7, 6, 5, 4, 3, 2, 1},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Int64(), 0x0102030405060708); }},
        {"float, IEEE single", [](DS_IOF_Virtual& a) { a.WriteFloat(1.5f); }, {0, 0, 0xC0, 0x3F},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Float(), 1.5f); }},
        {"pair, low word first", [](DS_IOF_Virtual& a) { a.WritePair64({5, 0xFFFFFFFF}); },
         {5, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF},
         [](DS_IOF_Virtual& a) {
             Pair64 p;
             a.ReadPair64(p);
             EXPECT_EQ(p, (Pair64{5, 0xFFFFFFFF}));
         }},
        {"count", [](DS_IOF_Virtual& a) { a.WriteCount(0x01020304); }, {4, 3, 2, 1},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Count(), 0x01020304u); }},
        {"unsigned", [](DS_IOF_Virtual& a) { a.WriteUnsigned(0xFFFFFFFE); }, {0xFE, 0xFF, 0xFF, 0xFF},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Unsigned(), 0xFFFFFFFEu); }},
        {"flag", [](DS_IOF_Virtual& a) { a.WriteFlag(1); }, {1},
         [](DS_IOF_Virtual& a) {
             std::uint8_t f = 0;
             a.ReadFlag(f);
             EXPECT_EQ(f, 1);
         }},
        {"byte", [](DS_IOF_Virtual& a) { a.WriteByte(0xC3); }, {0xC3},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Byte(), 0xC3); }},
        {"signed", [](DS_IOF_Virtual& a) { a.WriteSigned(-1000); }, {0x18, 0xFC, 0xFF, 0xFF},
         [](DS_IOF_Virtual& a) { EXPECT_EQ(a.Signed(), -1000); }},
        {"GUID in its braced text form",
         [](DS_IOF_Virtual& a) {
             // `Parse` returns an optional. It is dereferenced because this text is valid. The
             // GUID is written as a string of 38 units: 32 hex digits, 4 hyphens and 2 braces.
             WriteGuid(a, *Guid::Parse(u"{01234567-89AB-CDEF-0123-456789ABCDEF}"));
         },
         Concat({{0xFF, 0xFE, 0xFF, 38}, Units("{01234567-89AB-CDEF-0123-456789ABCDEF}")}),
         [](DS_IOF_Virtual& a) {
             const Guid g = ReadGuid(a);
             EXPECT_EQ(g.ToString(), u"{01234567-89AB-CDEF-0123-456789ABCDEF}");
             // First three groups little-endian in memory, the last eight bytes in text order.
             const std::array<std::uint8_t, 16> expected = {0x67, 0x45, 0x23, 0x01, 0xAB, 0x89,
                                                            0xEF, 0xCD, 0x01, 0x23, 0x45, 0x67,
                                                            0x89, 0xAB, 0xCD, 0xEF};
             // Data1 0x01234567 is stored as 67 45 23 01, and Data2 and Data3 are each
             // byte-swapped. The final 0123-456789ABCDEF bytes keep the order they have in the
             // text.
             EXPECT_EQ(g.bytes, expected);
         }},
        {"file link key: string then 64-bit number",
         [](DS_IOF_Virtual& a) { WriteFileLinkKey(a, {u"x.dll", 63}); },
         Concat({{0xFF, 0xFE, 0xFF, 5}, Units("x.dll"), {63, 0, 0, 0, 0, 0, 0, 0}}),
         [](DS_IOF_Virtual& a) { EXPECT_EQ(ReadFileLinkKey(a), (FileLinkKey{u"x.dll", 63})); }},
        {"list: count then elements",
         [](DS_IOF_Virtual& a) {
             // The count 2 is written as 4 bytes, then each element through the callback. 1.0f is
             // 0x3F800000 and 2.0f is 0x40000000, so they appear low byte first as 00 00 80 3F and
             // 00 00 00 40.
             WriteList(a, std::vector<float>{1.0f, 2.0f},
                       [](DS_IOF_Virtual& w, float f) { w.WriteFloat(f); });
         },
         {2, 0, 0, 0, 0, 0, 0x80, 0x3F, 0, 0, 0, 0x40},
         [](DS_IOF_Virtual& a) {
             std::vector<float> values;
             ReadList(a, values, [](DS_IOF_Virtual& r) { return r.Float(); });
             EXPECT_EQ(values, (std::vector<float>{1.0f, 2.0f}));
         }},
    };
}

// For each case, writing must give the exact bytes, and reading those bytes must restore the value
// and use up all of them.
TEST(DocumentPrimitives, ByteLayoutAndRoundTrip) {
    for (const PrimitiveCase& c : Primitives()) {
        SCOPED_TRACE(c.kind);
        DS_IOF_W writer;
        c.write(writer);
        EXPECT_EQ(writer.Bytes(), c.encoded);

        ByteReader reader(c.encoded);
        c.readAndCheck(reader.archive());
        // A nonzero remainder means the read consumed fewer bytes than the write produced, so the
        // two sides disagree on the layout.
        EXPECT_EQ(reader.buffer().Remaining(), 0u) << "read a different number of bytes";
    }
}

// Every proper prefix, from empty up to one byte short, must throw FormatError. No prefix may
// return a partial value quietly.
TEST(DocumentPrimitives, EveryTruncationIsAFormatError) {
    for (const PrimitiveCase& c : Primitives()) {
        SCOPED_TRACE(c.kind);
        for (std::size_t cut = 0; cut < c.encoded.size(); ++cut) {
            ByteReader reader(Bytes(c.encoded.begin(), c.encoded.begin() + static_cast<long>(cut)));
            EXPECT_THROW(c.readAndCheck(reader.archive()), FormatError) << "cut at " << cut;
        }
    }
}

// The floats are compared as raw 32-bit patterns through memcpy, because `==` on floats is false
// for any NaN and would hide a lost payload.
TEST(DocumentPrimitives, FloatKeepsNonFiniteBits) {
    const std::uint32_t patterns[] = {0x7FC00001, 0xFF800000, 0x80000000, 0x00000001};
    for (std::uint32_t bits : patterns) {
        float f;
        std::memcpy(&f, &bits, 4);
        DS_IOF_W writer;
        writer.WriteFloat(f);
        ByteReader reader(writer.Bytes());
        const float back = reader.archive().Float();
        std::uint32_t backBits;
        std::memcpy(&backBits, &back, 4);
        EXPECT_EQ(backBits, bits);
    }
}

// The bytes decode as id 0, an empty module string (marker plus length 0), then a size field of
// 0xFFFFFFFF followed by only two data bytes.
TEST(DocumentPrimitives, OversizedEmbeddedFileFailsBeforeAllocating) {
    // Claims 4 GiB of data with 2 bytes present.
    ByteReader reader({0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0, 0xFF, 0xFF, 0xFF, 0xFF, 1, 2});
    ResourceEntry entry;
    EXPECT_THROW(reader.archive().ReadResourceEntry(entry), FormatError);
    // The entry's data must still be empty after the throw, so the claimed size is rejected before
    // any buffer of that size is filled.
    EXPECT_TRUE(entry.data.empty());
}

// The count claims 0xFFFFFFFF elements. Two whole 4-byte elements follow, then one stray byte that
// cannot make a third.
TEST(DocumentPrimitives, HugeListCountEndsAtTheData) {
    ByteReader reader({0xFF, 0xFF, 0xFF, 0xFF, 1, 0, 0, 0, 2, 0, 0, 0, 3});
    std::vector<std::uint32_t> values;
    EXPECT_THROW(ReadList(reader.archive(), values, [](DS_IOF_Virtual& a) { return a.Count(); }),
                 FormatError);
    // The elements read before the failure stay in `values`. Elements are appended one at a time,
    // and reading stops at the first one that runs past the data.
    EXPECT_EQ(values, (std::vector<std::uint32_t>{1, 2}));
}

// A default-constructed ResourceBuffer has no bytes, so even a 4-byte count read must throw rather
// than read from nowhere.
TEST(DocumentPrimitives, BufferWithoutDataRaisesTheFormatError) {
    ResourceBuffer empty;
    DS_IOF_R<ResourceBuffer> archive(empty);
    EXPECT_THROW(archive.Count(), FormatError);
}

TEST(DocumentPrimitives, GuidParsing) {
    struct Case {
        std::u16string_view text;
        bool valid;
    };
    // Braces are required, letters may be either case, and any non-hex character, misplaced hyphen
    // or missing digit makes the text invalid.
    const Case cases[] = {
        {u"{01234567-89ab-cdef-0123-456789abcdef}", true},
        {u"{01234567-89AB-CDEF-0123-456789ABCDEF}", true},
        {u"01234567-89AB-CDEF-0123-456789ABCDEF", false},
        {u"{01234567-89AB-CDEF-0123-456789ABCDEG}", false},
        {u"{0123456789AB-CDEF-0123-456789ABCDEF-}", false},
        {u"{01234567-89AB-CDEF-0123-456789ABCDE}", false},
        {u"", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Guid::Parse(c.text).has_value(), c.valid) << ToUtf8(c.text);
    }
    // Parsing ignores case, but `ToString` always gives uppercase hex.
    EXPECT_EQ(Guid::Parse(u"{01234567-89ab-cdef-0123-456789abcdef}")->ToString(),
              u"{01234567-89AB-CDEF-0123-456789ABCDEF}");

    // Unparsable text reads as the all-zero GUID.
    DS_IOF_W writer;
    // Writes a plain string where a GUID is expected, so `ReadGuid` gets text it cannot parse.
    writer.WriteString(u"not a guid");
    ByteReader reader(writer.Bytes());
    // `ReadGuid` does not throw on bad text. It returns a default-constructed Guid.
    EXPECT_EQ(ReadGuid(reader.archive()), Guid{});
}

TEST(DocumentPrimitives, GuidsOrderByTheirMemoryBytes) {
    // Data1 is little-endian in memory, so 0x00000100 sorts before 0x00000001.
    const Guid a = *Guid::Parse(u"{00000100-0000-0000-0000-000000000000}");
    const Guid b = *Guid::Parse(u"{00000001-0000-0000-0000-000000000000}");
    // The memory bytes begin 00 01 for `a` and 01 00 for `b`, so `a` sorts first at byte zero,
    // even though its numeric Data1 value is larger.
    EXPECT_LT(a, b);
}

TEST(DocumentPrimitives, FileLinkKeysOrderByPathThenNumber) {
    // Paths compare by UTF-16 unit, case-sensitively: "" < "B" (0x42) < "a" (0x61). A prefix sorts
    // before a longer path. The signed number breaks ties, so -1 comes before 3.
    const FileLinkKey ordered[] = {{u"", 5}, {u"B", 0}, {u"a", -1}, {u"a", 3}, {u"a.dll", 0}};
    for (std::size_t i = 0; i + 1 < std::size(ordered); ++i) {
        EXPECT_LT(ordered[i], ordered[i + 1]) << i;
    }
}

}  // namespace
}  // namespace lumivane::testing
