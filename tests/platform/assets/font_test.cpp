/*
 * These tests render text with Font::create into plain Image buffers and into a null-device
 * texture, then judge the result by where ink landed. blank fills an image with transparent white,
 * so any non-zero alpha byte marks drawn text, and inkOf scans every pixel to find the inclusive
 * bounding box and the number of inked rows. Each test creates a font, draws into a target
 * rectangle, and compares that box or the alpha values with what the format flags, colour or face
 * request. The texture test snapshots liveObjectCount around a scope to check that the device,
 * textures and font release everything they create.
 */
#include "platform/gfxutil/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>

#include "platform/gfx/null_device.h"

namespace lumivane::gfx {
namespace {

// The colour bits equal kWhite's, so only alpha changes where text is drawn; the half-alpha test
// relies on this to check the colour stays white.
constexpr uint32_t kClear = 0x00FFFFFFu;  // white, fully transparent
constexpr uint32_t kWhite = 0xFFFFFFFFu;

Image blank(uint32_t width, uint32_t height) {
    // size_t{width} makes the multiplication happen in size_t rather than in 32-bit unsigned
    // arithmetic.
    return Image{width, height, std::vector<uint32_t>(size_t{width} * height, kClear)};
}

// The box around every pixel with any alpha; empty when nothing was drawn.
struct Ink {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = -1;  // inclusive
    int32_t bottom = -1;
    int rows = 0;
    bool empty() const { return right < left; }
};

Ink inkOf(const Image& image) {
    // The box starts at left = width, top = height, right = bottom = −1, so the first inked pixel
    // sets all four sides; an untouched box keeps right < left, which empty() reports.
    Ink ink{static_cast<int32_t>(image.width), static_cast<int32_t>(image.height), -1, -1, 0};
    for (uint32_t y = 0; y < image.height; ++y) {
        bool row = false;
        for (uint32_t x = 0; x < image.width; ++x) {
            // Shifting right by 24 leaves only the alpha byte, so any partly covered pixel counts
            // as ink.
            if (image.at(x, y) >> 24) {
                row = true;
                ink.left = std::min(ink.left, static_cast<int32_t>(x));
                ink.right = std::max(ink.right, static_cast<int32_t>(x));
                ink.top = std::min(ink.top, static_cast<int32_t>(y));
                ink.bottom = std::max(ink.bottom, static_cast<int32_t>(y));
            }
        }
        // rows counts the rows that hold ink, not the box height, so gaps between wrapped lines
        // don't add to it.
        ink.rows += row ? 1 : 0;
    }
    return ink;
}

std::unique_ptr<Font> sans(int32_t height = 24) {
    return Font::create({height, 400, false, "DejaVu Sans"});
}

// In a 256 × 64 target, centred text should leave at least 64 pixels on each side and 8 above and
// below, and its horizontal midpoint should sit within 3 pixels of 128.
TEST(AssetsFont, CentredTextInksTheMiddleAndNotTheBorders) {
    auto font = sans();
    ASSERT_TRUE(font);
    Image image = blank(256, 64);
    const int32_t height = font->drawText(image, {0, 0, 256, 64}, u"Hello",
                                          textFormat::Center | textFormat::VCenter, kWhite);
    EXPECT_GT(height, 0);

    const Ink ink = inkOf(image);
    ASSERT_FALSE(ink.empty());
    EXPECT_GT(ink.left, 64);
    EXPECT_LT(ink.right, 192);
    EXPECT_GT(ink.top, 8);
    EXPECT_LT(ink.bottom, 56);
    EXPECT_NEAR((ink.left + ink.right) / 2.0, 128.0, 3.0);
    // Fully covered pixels are the colour itself.
    EXPECT_NE(std::count(image.pixels.begin(), image.pixels.end(), kWhite), 0);
}

TEST(AssetsFont, AlignmentFlagsPlaceTheBlock) {
    struct Case {
        uint32_t format;
        bool (*where)(const Ink&);
    };
    // Each predicate allows a few pixels for glyph bearings. For Center | Bottom, left + right
    // close to 256 means the box's midpoint is near 128.
    const Case cases[] = {
        {textFormat::Left | textFormat::Top, [](const Ink& i) { return i.left < 6 && i.top < 10; }},
        {textFormat::Right | textFormat::Bottom,
         [](const Ink& i) { return i.right > 248 && i.bottom > 56 && i.left > 128; }},
        {textFormat::Center | textFormat::Bottom,
         [](const Ink& i) { return i.bottom > 56 && std::abs(i.left + i.right - 256) < 8; }},
    };
    auto font = sans();
    ASSERT_TRUE(font);
    for (const Case& c : cases) {
        Image image = blank(256, 64);
        font->drawText(image, {0, 0, 256, 64}, u"Hello", c.format, kWhite);
        const Ink ink = inkOf(image);
        ASSERT_FALSE(ink.empty()) << c.format;
        EXPECT_TRUE(c.where(ink)) << "format " << c.format << ": ink " << ink.left << "," << ink.top
                                  << " to " << ink.right << "," << ink.bottom;
    }
}

TEST(AssetsFont, WordBreakWrapsWhereSingleLineDoesNot) {
    const std::u16string text = u"the quick brown fox jumps over the lazy dog\nand again";
    auto font = sans(16);
    ASSERT_TRUE(font);
    Image wrapped = blank(160, 160);
    Image single = blank(160, 160);
    const int32_t wrappedHeight =
        font->drawText(wrapped, {0, 0, 160, 160}, text, textFormat::WordBreak, kWhite);
    const int32_t singleHeight = font->drawText(
        single, {0, 0, 160, 160}, text, textFormat::WordBreak | textFormat::SingleLine, kWhite);
    EXPECT_EQ(singleHeight, font->lineHeight());
    EXPECT_GE(wrappedHeight, 4 * font->lineHeight());
    // Comparing inked row counts rather than heights checks that wrapping really drew more lines,
    // not just that it reported them.
    EXPECT_GT(inkOf(wrapped).rows, 3 * inkOf(single).rows);
    EXPECT_LT(inkOf(wrapped).right, 160);
}

TEST(AssetsFont, TextIsClippedToTheRectangleUnlessNoClip) {
    auto font = sans(32);
    ASSERT_TRUE(font);
    // The 40 × 20 rectangle is far smaller than "Wide text" at 32 pixels, so without clipping the
    // ink must spill outside it. Right and bottom are exclusive, hence the < checks.
    const Rect rect{40, 10, 80, 30};
    for (const bool noClip : {false, true}) {
        Image image = blank(200, 60);
        font->drawText(image, rect, u"Wide text", noClip ? textFormat::NoClip : 0u, kWhite);
        const Ink ink = inkOf(image);
        ASSERT_FALSE(ink.empty());
        const bool inside = ink.left >= rect.left && ink.right < rect.right &&
                            ink.top >= rect.top && ink.bottom < rect.bottom;
        EXPECT_EQ(inside, !noClip);
    }

    // A rectangle at the limits of its type is laid out without overflow.
    Image image = blank(200, 60);
    // right − left here is 2^32 − 1, which does not fit in int32_t, so centring and wrapping must
    // work in a wider type for the call to return a positive height.
    const Rect huge{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX};
    EXPECT_GT(
        font->drawText(image, huge, u"Wide text",
                       textFormat::Center | textFormat::VCenter | textFormat::WordBreak, kWhite),
        0);
}

TEST(AssetsFont, ColourAlphaWeightsTheInk) {
    auto font = sans();
    ASSERT_TRUE(font);
    Image image = blank(256, 64);
    // With colour alpha 0x80 over fully transparent pixels, fully covered pixels reach exactly
    // 0x80 and the colour bits stay white.
    font->drawText(image, {0, 0, 256, 64}, u"Hello", textFormat::Center | textFormat::VCenter,
                   0x80FFFFFFu);
    uint32_t maxAlpha = 0;
    for (uint32_t p : image.pixels) {
        maxAlpha = std::max(maxAlpha, p >> 24);
        if (p >> 24) {
            ASSERT_EQ(p & 0xFFFFFF, 0xFFFFFFu) << "the text stays white";
        }
    }
    EXPECT_EQ(maxAlpha, 0x80u);

    // Redrawing the same text over it reuses the raster and blends again.
    font->drawText(image, {0, 0, 256, 64}, u"Hello", textFormat::Center | textFormat::VCenter,
                   0x80FFFFFFu);
    maxAlpha = 0;
    for (uint32_t p : image.pixels)
        maxAlpha = std::max(maxAlpha, p >> 24);
    // Blending 0x80 over 0x80: 128 + 128 × (255 − 128) / 255 ≈ 191.7, which the test expects as
    // 0xC0.
    EXPECT_EQ(maxAlpha, 0xC0u);
}

// A positive height is expected to be the line height within one pixel. A negative height sets the
// em size, whose line height comes out larger than the magnitude.
TEST(AssetsFont, HeightFollowsTheCellOrEmRule) {
    for (const int32_t height : {12, 32, 64}) {
        auto font = sans(height);
        ASSERT_TRUE(font);
        EXPECT_NEAR(font->lineHeight(), height, 1) << "a positive height is the line";
        auto byEm = sans(-height);
        ASSERT_TRUE(byEm);
        EXPECT_GT(byEm->lineHeight(), height) << "a negative height is the em";
    }
}

// An unknown face and an empty name are expected to resolve to the same non-empty family, and the
// result must still draw ink.
TEST(AssetsFont, UnknownOrEmptyFaceFallsBackToTheDefaultSans) {
    auto fallback = Font::create({24, 700, true, "No Such Face Xyzzy"});
    auto empty = Font::create({24, 700, true, ""});
    ASSERT_TRUE(fallback && empty);
    EXPECT_FALSE(fallback->family().empty());
    EXPECT_EQ(fallback->family(), empty->family());
    EXPECT_NE(fallback->family(), "No Such Face Xyzzy");

    Image image = blank(256, 64);
    fallback->drawText(image, {0, 0, 256, 64}, u"Hello", textFormat::Center | textFormat::VCenter,
                       kWhite);
    EXPECT_FALSE(inkOf(image).empty());
}

TEST(AssetsFont, DrawsIntoALockableTexture) {
    // The count is read before the device exists, so the comparison at the end covers everything
    // created inside the block.
    const int64_t liveAtStart = liveObjectCount();
    {
        NullDevice device(64, 64);
        Texture texture = device.createTexture(128, 32, 1, 0, Format::A8R8G8B8, Pool::Managed);
        ASSERT_TRUE(texture);
        LockedRect locked = texture.lock(0);
        ASSERT_NE(locked.bits, nullptr);
        // Rows are addressed through locked.pitch because a locked row may be longer than 128 × 4
        // bytes; the whole texture is cleared before drawing.
        for (uint32_t y = 0; y < 32; ++y)
            std::fill_n(
                reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.bits) + y * locked.pitch),
                128, kClear);
        texture.unlock(0);

        auto font = sans(20);
        ASSERT_TRUE(font);
        EXPECT_GT(font->drawText(texture, {0, 0, 128, 32}, u"Hi",
                                 textFormat::Center | textFormat::VCenter, kWhite),
                  0);
        // The texture is locked again after drawing and copied row by row into an Image, so inkOf
        // can measure it like the plain-buffer tests.
        Image copy = blank(128, 32);
        locked = texture.lock(0);
        ASSERT_NE(locked.bits, nullptr);
        for (uint32_t y = 0; y < 32; ++y)
            std::copy_n(reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(locked.bits) +
                                                          y * locked.pitch),
                        128, copy.pixels.begin() + y * 128);
        texture.unlock(0);
        const Ink ink = inkOf(copy);
        ASSERT_FALSE(ink.empty());
        EXPECT_NEAR((ink.left + ink.right) / 2.0, 64.0, 3.0);

        // V8U8 holds two signed bytes per texel, so drawText is expected to refuse it and return 0
        // rather than write colour into it.
        Texture bump = device.createTexture(16, 16, 1, 0, Format::V8U8, Pool::Managed);
        EXPECT_EQ(font->drawText(bump, {0, 0, 16, 16}, u"Hi", 0, kWhite), 0)
            << "not a colour texture";
    }
    EXPECT_EQ(liveObjectCount(), liveAtStart);
}

}  // namespace
}  // namespace lumivane::gfx
