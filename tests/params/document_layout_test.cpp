// Document bytes of every parameter kind: Write produces the exact layout, and
// Read of those bytes restores every stored field (checked by writing again).

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "document/archive_reader.h"
#include "document/archive_writer.h"
#include "document/format_error.h"
#include "document/resource_buffer.h"
#include "params/font_media_param.h"
#include "params/media_color.h"
#include "params/media_direction.h"
#include "params/media_param.h"
#include "params/media_quad.h"
#include "params/media_rectangle.h"
#include "params/media_speed_param.h"
#include "params/point.h"
#include "params/scaled_integer.h"

namespace lumivane {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Little-endian words built by hand, independent of the archive.
Bytes Le32(std::initializer_list<std::uint32_t> words) {
    // Least significant byte first: 0x01020304 becomes 04 03 02 01.
    Bytes out;
    for (std::uint32_t w : words) {
        for (int shift = 0; shift < 32; shift += 8) {
            out.push_back(static_cast<std::uint8_t>(w >> shift));
        }
    }
    return out;
}

// Each float's bit pattern as a little-endian word, so 1.0f gives 00 00 80 3F.
Bytes F32(std::initializer_list<float> values) {
    Bytes out;
    for (float v : values) {
        const Bytes word = Le32({std::bit_cast<std::uint32_t>(v)});
        out.insert(out.end(), word.begin(), word.end());
    }
    return out;
}

// Concatenation, used to join a font's fixed words to its string bytes.
Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// One parameter kind: its expected bytes, a writer of the values, and a reader that must reproduce
// them.
struct LayoutCase {
    std::string name;
    Bytes expected;
    std::function<Bytes()> write;               // a parameter holding the values, written
    std::function<Bytes(const Bytes&)> reread;  // a fresh parameter, read then written
};

template <class P, class Fill>
LayoutCase Case(std::string name, Fill fill, Bytes expected) {
    return LayoutCase{std::move(name), std::move(expected),
                      [fill] {
                          P p;
                          fill(p);
                          DS_IOF_W out;
                          p.Write(out);
                          return out.TakeBytes();
                      },
                      [](const Bytes& bytes) {
                          ResourceBuffer buffer(bytes);
                          DS_IOF_R<ResourceBuffer> in(buffer);
                          P p;
                          p.Read(in);
                          EXPECT_EQ(buffer.Remaining(), 0u) << "Read left bytes unread";
                          DS_IOF_W out;
                          p.Write(out);
                          return out.TakeBytes();
                      }};
}

std::vector<LayoutCase> Cases() {
    // Strings in these cases take three fixed bytes FF FE FF, a one-byte character count, then two
    // bytes per character, low byte first. A default font writes height 32, weight 700 and italic
    // 0 before this face.
    const Bytes arial = Bytes{0xFF, 0xFE, 0xFF, 5, 'A', 0, 'r', 0, 'i', 0, 'a', 0, 'l', 0};
    // Worked from the table: -2 is FE FF FF FF in two's complement, and direction 270 = 0x10E
    // gives 0E 01 00 00.
    return {
        Case<MediaParamT<std::int32_t>>(
            "int", [](auto& p) { p.Set(-2, nullptr); }, Bytes{0xFE, 0xFF, 0xFF, 0xFF}),
        Case<MediaParamTB<std::uint32_t>>(
            "unsigned", [](auto& p) { p.Set(0x01020304u, nullptr); }, Bytes{4, 3, 2, 1}),
        Case<MediaColor>(
            "colour", [](auto& p) { p.Set(0x00336699u, nullptr); }, Bytes{0x99, 0x66, 0x33, 0}),
        Case<MediaDirection>(
            "direction", [](auto& p) { p.Set(270u, nullptr); }, Bytes{0x0E, 0x01, 0, 0}),
        Case<UINTSclaleTo<unsigned char>>(
            "scaled byte", [](auto& p) { p.SetScale(2.0f, 1.0f), p.Set(130u, nullptr); },
            Le32({130})),
        Case<MediaFloat<unsigned int>>(
            "media float", [](auto& p) { p.SetScale(0.01f, 0.0f), p.Set(120u, nullptr); },
            Le32({120})),
        Case<MediaSpeedParam>(
            "speed",
            [](auto& p) {
                // Speed writes only its stored value, 3, and the state changed by Advance is not
                // part of the bytes; likewise the scaled byte and media float cases write the raw
                // 130 and 120 as full words, not their scaled results.
                p.Set(3u, nullptr);
                p.Advance(0.1f);
            },
            Le32({3})),
        Case<MediaParamT<Vector3>>(
            "vector",
            [](auto& p) {
                // Three floats, 1.0 = 0x3F800000, -2.0 = 0xC0000000 and 0.5 = 0x3F000000, each low
                // byte first.
                p.Set(Vector3{1.0f, -2.0f, 0.5f}, nullptr);
            },
            Bytes{0, 0, 0x80, 0x3F, 0, 0, 0, 0xC0, 0, 0, 0, 0x3F}),
        Case<MediaParamTB<Point>>(
            "point",
            [](auto& p) {
                p.Set(Point{-1, 2}, nullptr);
            },
            Bytes{0xFF, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0}),
        Case<MediaParamT<ds_string>>(
            "string", [](auto& p) { p.Set(u"Hi", nullptr); },
            Bytes{0xFF, 0xFE, 0xFF, 2, 'H', 0, 'i', 0}),
        Case<MediaRectangle>(
            "rectangle",
            [](auto& r) {
                // Six signed words in the order left, right, top, bottom, extraA, extraB; -2 is
                // written as 0xFFFFFFFE.
                r.left.Set(1, nullptr);
                r.right.Set(-2, nullptr);
                r.top.Set(3, nullptr);
                r.bottom.Set(4, nullptr);
                r.extraA.Set(5, nullptr);
                r.extraB.Set(6, nullptr);
            },
            Le32({1, 0xFFFFFFFEu, 3, 4, 5, 6})),
        Case<MediaQuad>(
            "quad",
            [](auto& q) {
                q.corner0.Set(Vector3{1, 2, 3}, nullptr);
                q.corner1.Set(Vector3{4, 5, 6}, nullptr);
                q.corner2.Set(Vector3{7, 8, 9}, nullptr);
                q.corner3.Set(Vector3{10, 11, 12.5f}, nullptr);
            },
            F32({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12.5f})),
        Case<FontMediaParam>(
            "default font", [](auto&) {}, Le32({32, 700, 0}) + arial),
        Case<FontMediaParam>(
            "font",
            [](auto& f) {
                // The fields are set on another font and assigned, then written as height, weight
                // and italic words followed by the face; -24 is 0xFFFFFFE8.
                FontMediaParam other;
                other.height = -24;
                other.weight = 400;
                other.italic = 1;
                other.face = u"Tahoma";
                f = other;
            },
            Le32({0xFFFFFFE8u, 400, 1}) +
                Bytes{0xFF, 0xFE, 0xFF, 6, 'T', 0, 'a', 0, 'h', 0, 'o', 0, 'm', 0, 'a', 0}),
    };
}

TEST(ParamsDocumentLayout, WriteGivesTheExactBytesAndReadRestoresThem) {
    for (const LayoutCase& c : Cases()) {
        SCOPED_TRACE(c.name);
        // Writing must give the expected bytes, and reading them then writing again must give the
        // same bytes.
        EXPECT_EQ(c.write(), c.expected);
        EXPECT_EQ(c.reread(c.expected), c.expected);
    }
}

TEST(ParamsDocumentLayout, ReadStoresThroughSetSoDerivedValuesFollow) {
    // Read goes through Set, so undo and the scaled result follow: 120 × 0.01 = 1.2.
    const Bytes bytes = Le32({120});
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> in(buffer);
    UINTSclaleTo<float> p;
    p.SetScale(0.01f, 0.0f);
    p.Read(in);
    EXPECT_EQ(p.value, 120u);
    EXPECT_EQ(p.undo.last, 120u);
    EXPECT_FLOAT_EQ(p.result, 1.2f);
}

TEST(ParamsDocumentLayout, FontReadWithAnEmptyFaceKeepsItEmptyAndNotifies) {
    // A face with a count of 0: the read must leave the face empty rather than fall back to the
    // default, and must tell attached controls once.
    const Bytes bytes = Le32({20, 400, 0}) + Bytes{0xFF, 0xFE, 0xFF, 0};
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> in(buffer);
    FontMediaParam f;
    int calls = 0;
    struct Counter : MediaControl {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        void OnChanged(const MediaControl*) override { ++*calls; }
    } counter(&calls);
    f.Attach(&counter);
    f.Read(in);
    EXPECT_EQ(f.height, 20);
    EXPECT_EQ(f.face, u"");
    EXPECT_EQ(calls, 1);
    // counter is destroyed before f, so it is detached first.
    f.Remove(&counter);
}

TEST(ParamsDocumentLayout, TruncatedDataRaisesTheFormatErrorAndKeepsTheValue) {
    // The count says 3 characters but only one follows; the throw must leave the font at its
    // defaults, height 32 and face Arial.
    const Bytes bytes = Le32({20, 400, 0}) + Bytes{0xFF, 0xFE, 0xFF, 3, 'A', 0};
    FontMediaParam f;
    ResourceBuffer fontBuffer(bytes);
    DS_IOF_R<ResourceBuffer> fontIn(fontBuffer);
    EXPECT_THROW(f.Read(fontIn), FormatError);
    EXPECT_EQ(f.height, 32);
    EXPECT_EQ(f.face, u"Arial");

    // Two bytes cannot hold an int word, so Read throws and the value stays 5.
    const Bytes partial{1, 2};
    MediaParamT<int> p(5);
    ResourceBuffer buffer(partial);
    DS_IOF_R<ResourceBuffer> in(buffer);
    EXPECT_THROW(p.Read(in), FormatError);
    EXPECT_EQ(p.value, 5);
}

}  // namespace
}  // namespace lumivane
