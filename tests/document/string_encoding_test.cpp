/*
 * Tests the archive's string encoding: a 3-byte marker, a length in UTF-16 units, then the units
 * low byte first. The length takes one byte below 255. 0xFF escapes to a 16-bit length, and 0xFFFF
 * there escapes again to a 32-bit length. The writer always picks the shortest form, while the
 * reader also accepts longer ones and does not check the marker bytes. Reading stops the text at
 * the first NUL but skips every unit. An empty or failing read leaves the destination as it was.
 * The last test covers UTF-8 conversion.
 */
#include <gtest/gtest.h>

#include "document/archive_writer.h"
#include "document/format_error.h"
#include "test_bytes.h"

namespace lumivane::testing {
namespace {

// Builds a text of `n` copies of one UTF-16 unit, for the length-boundary cases.
ds_string Repeat(char16_t c, std::size_t n) { return ds_string(n, c); }

// The matching expected bytes: each ASCII character becomes one unit, followed by a zero byte.
Bytes RepeatUnits(char c, std::size_t n) { return Units(std::string(n, c)); }

struct StringCase {
    const char* label;
    ds_string text;
    Bytes encoded;
};

// Canonical encodings: the writer produces them and the reader decodes them.
std::vector<StringCase> CanonicalStrings() {
    // 300 is 0x012C, so its 16-bit length is 2C 01. 70000 is 0x00011170, so its 32-bit length is
    // 70 11 01 00. Units 254, 255 and 65535 sit on the boundaries between the three forms.
    return {
        {"empty", u"", {0xFF, 0xFE, 0xFF, 0x00}},
        {"header", u"QRN v 4.0.0", Concat({{0xFF, 0xFE, 0xFF, 0x0B}, Units("QRN v 4.0.0")})},
        {"254 units", Repeat(u'a', 254), Concat({{0xFF, 0xFE, 0xFF, 0xFE}, RepeatUnits('a', 254)})},
        {"255 units take the 16-bit form", Repeat(u'b', 255),
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}, RepeatUnits('b', 255)})},
        {"256 units", Repeat(u'c', 256),
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x00, 0x01}, RepeatUnits('c', 256)})},
        {"300 units", Repeat(u'd', 300),
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}, RepeatUnits('d', 300)})},
        {"65535 units take the 32-bit form", Repeat(u'e', 65535),
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00}, RepeatUnits('e', 65535)})},
        {"70000 units", Repeat(u'f', 70000),
         Concat({{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}, RepeatUnits('f', 70000)})},
        {"non-ASCII and a surrogate pair", u"\u00e9\u4e2d\U0001F525",
         {0xFF, 0xFE, 0xFF, 0x04, 0xE9, 0x00, 0x2D, 0x4E, 0x3D, 0xD8, 0x25, 0xDD}},
    };
}

TEST(DocumentStrings, CanonicalEncodingsRoundTrip) {
    for (const StringCase& c : CanonicalStrings()) {
        SCOPED_TRACE(c.label);
        DS_IOF_W writer;
        writer.WriteString(c.text);
        EXPECT_EQ(writer.Bytes(), c.encoded);

        // Decoding the canonical bytes must give the text back and consume exactly all of them.
        ByteReader reader(c.encoded);
        ds_string decoded;
        reader.archive().ReadString(decoded);
        EXPECT_EQ(decoded, c.text);
        EXPECT_EQ(reader.buffer().Remaining(), 0u);
    }
}

TEST(DocumentStrings, EmptyStringLeavesDestinationUnchanged) {
    ByteReader reader({0xFF, 0xFE, 0xFF, 0x00, 0x01});
    ds_string destination = u"kept";
    reader.archive().ReadString(destination);
    EXPECT_EQ(destination, u"kept");
    // The offset 4 covers the 3 marker bytes and the length byte. The trailing 0x01 is left for
    // the next read.
    EXPECT_EQ(reader.buffer().Offset(), 4u);
}

TEST(DocumentStrings, TextEndsAtFirstNulButReaderSkipsAllUnits) {
    // "ab\0cd" followed by a count 7.
    ByteReader reader(Concat({{0xFF, 0xFE, 0xFF, 0x05}, Units("ab"), {0, 0}, Units("cd"), {7, 0, 0, 0}}));
    ds_string text = u"previous";
    reader.archive().ReadString(text);
    // The length says 5 units, which is 10 bytes. All of them are consumed, so the next 4 bytes
    // read as the count 7.
    EXPECT_EQ(text, u"ab");
    EXPECT_EQ(reader.archive().Count(), 7u);
}

TEST(DocumentStrings, LeadingNulGivesEmptyText) {
    ByteReader reader(Concat({{0xFF, 0xFE, 0xFF, 0x02}, {0, 0}, Units("x")}));
    ds_string text = u"previous";
    reader.archive().ReadString(text);
    // A stored length of 2 whose first unit is NUL overwrites the destination with empty text. A
    // stored length of 0 leaves the destination unchanged.
    EXPECT_EQ(text, u"");
}

TEST(DocumentStrings, MarkerBytesAreNotChecked) {
    // Any three bytes are accepted as the marker. Only the fourth byte is read as the length.
    ByteReader reader(Concat({{0x00, 0x12, 0x34, 0x02}, Units("ok")}));
    EXPECT_EQ(reader.archive().String(), u"ok");
}

TEST(DocumentStrings, NonCanonicalLengthFormsDecode) {
    // A 3-unit text stored with the 16-bit and with the 32-bit escape.
    for (const Bytes& prefix : {Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0x03, 0x00},
                                Bytes{0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x03, 0x00, 0x00, 0x00}}) {
        ByteReader reader(Concat({prefix, Units("abc")}));
        EXPECT_EQ(reader.archive().String(), u"abc");
    }
}

TEST(DocumentStrings, LengthBeyondTheDataIsAFormatError) {
    // Each input ends before the marker, a length field or the units are complete. The last one
    // claims 0xFFFFFFFF units with no data after it.
    const Bytes cases[] = {
        {0xFF, 0xFE},                                              // marker cut short
        {0xFF, 0xFE, 0xFF},                                        // no length byte
        {0xFF, 0xFE, 0xFF, 0xFF, 0x00},                            // 16-bit length cut short
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x01, 0x00},          // 32-bit length cut short
        Concat({{0xFF, 0xFE, 0xFF, 0x03}, Units("ab")}),           // units cut short
        {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF},  // 4 G units claimed
    };
    for (const Bytes& bytes : cases) {
        ByteReader reader(bytes);
        ds_string text = u"kept";
        try {
            reader.archive().ReadString(text);
            ADD_FAILURE() << "no error for " << bytes.size() << " bytes";
        } catch (const FormatError& error) {
            // Every cut-off form reports the same error code.
            EXPECT_EQ(error.code(), 0x8200000Bu);
            // The reported offset always lies within the input.
            EXPECT_LE(error.offset(), bytes.size());
        }
        // The destination is left untouched whenever the read fails.
        EXPECT_EQ(text, u"kept");
    }
}

TEST(DocumentStrings, Utf8ConversionKeepsTextAndReplacesLoneSurrogates) {
    EXPECT_EQ(ToUtf8(u"Sl\u00efde \U0001F525"), "Sl\xc3\xaf" "de \xf0\x9f\x94\xa5");
    EXPECT_EQ(FromUtf8("Sl\xc3\xaf" "de \xf0\x9f\x94\xa5"), u"Sl\u00efde \U0001F525");
    const char16_t lone[] = {u'a', 0xD800, u'b', 0};
    // A lone high surrogate becomes U+FFFD, encoded as EF BF BD.
    EXPECT_EQ(ToUtf8(lone), "a\xef\xbf\xbd" "b");
    // The invalid byte 0xFF and the cut-off sequence E2 82 at the end each become one U+FFFD.
    EXPECT_EQ(FromUtf8("a\xff" "b\xe2\x82"), u"a\uFFFDb\uFFFD");
}

}  // namespace
}  // namespace lumivane::testing
