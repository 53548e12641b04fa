// Texture loading: the fixture pictures (made by fixtures/make-fixtures.sh)
// load with their own size, the power-of-two texture size, the right format
// and the right texels; damaged, hostile and oversize data give no texture.

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "platform/gfx/null_device.h"
#include "platform/gfx/resources.h"
#include "platform/gfxutil/dds_reader.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/gfxutil/texture_loader.h"
#include "platform/system/diagnostics.h"
#include "platform/system/regular_file.h"

namespace lumivane::textures {
namespace {

using gfx::Format;
using ::testing::HasSubstr;

// Falls back to the working directory when LUMIVANE_TEST_DATA is unset.
std::string fixturePath(const std::string& name) {
    const char* root = std::getenv("LUMIVANE_TEST_DATA");
    return std::string(root ? root : ".") + "/gfxutil/fixtures/" + name;
}

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(fixturePath(name), std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    // A missing or empty file fails the current test but still returns the empty vector, so the
    // caller then sees a load failure rather than a crash.
    EXPECT_FALSE(bytes.empty()) << "missing fixture " << name;
    return bytes;
}

// A texel of a prepared level as 0xAARRGGBB; A8 gives alpha << 24, V8U8 the
// raw word (v << 8 | u), DXT levels are expanded first.
uint32_t texelAt(const TextureData& data, uint32_t level, uint32_t x, uint32_t y) {
    // Level sizes come from mipSize of the level-0 size. A DXT level is fully expanded on every
    // call, and at() throws on a probe outside the level instead of reading past it.
    const uint32_t w = mipSize(data.width, level), h = mipSize(data.height, level);
    const Texels& bytes = data.levels.at(level);
    switch (data.format) {
        case Format::DXT1:
        case Format::DXT3:
        case Format::DXT5: {
            std::vector<uint32_t> words(size_t{w} * h);
            decompressDxt(data.format, bytes.data(), w, h, words.data());
            return words.at(size_t{y} * w + x);
        }
        case Format::A8:
            return uint32_t(bytes.at(size_t{y} * w + x)) << 24;
        case Format::V8U8: {
            const size_t i = (size_t{y} * w + x) * 2;
            // u is in the low byte and v in the high byte, so (u, v) = (-100, 0) reads as 0x009C.
            return uint32_t(bytes.at(i)) | uint32_t(bytes.at(i + 1)) << 8;
        }
        default: {
            uint32_t word = 0;
            // memcpy copies the four stored bytes in host order and avoids an unaligned uint32_t
            // read.
            std::memcpy(&word, &bytes.at((size_t{y} * w + x) * 4), 4);
            return word;
        }
    }
}

bool near(uint32_t a, uint32_t b, int tolerance) {
    // Each of the four bytes is compared separately and the tolerance is inclusive. For example,
    // 0x80FF0000 against 0x82FE0000 passes at 2 and fails at 1.
    for (int s = 0; s < 32; s += 8)
        if (std::abs(int((a >> s) & 0xFF) - int((b >> s) & 0xFF)) > tolerance)
            return false;
    return true;
}

struct Probe {
    uint32_t x, y, argb;
};

// sourceWidth and sourceHeight are the picture's own size, width and height the texture made from
// it, and tolerance is the allowed per-byte difference for lossy formats.
struct FixtureCase {
    const char* file;
    uint32_t sourceWidth, sourceHeight;
    uint32_t width, height;
    Format format;
    int tolerance;
    std::vector<Probe> probes;
};

// Quadrant pictures are probed at the quadrant centres, scaled to the texture.
const std::vector<FixtureCase>& fixtureCases() {
    // Built once on first call and shared by the load test and allFixtures(), so a case added here
    // also joins the truncation and bit-flip tests. Sizes round up to powers of two. 80 x 48
    // becomes 128 x 64, whose quadrant centres are x 32 and 96, y 16 and 48. 24 x 12 becomes 32 x
    // 16, probed at x 8 and 24, y 4 and 12. In dds-v8u8, (0, 0) holds u = -100 = 0x9C and v = 0,
    // and (3, 1) holds u = 20 = 0x14 and v = -90 = 0xA6.
    static const std::vector<FixtureCase> cases = {
        {"jpeg-baseline.jpg",
         80,
         48,
         128,
         64,
         Format::X8R8G8B8,
         8,
         {{32, 16, 0xFFFF0000}, {96, 16, 0xFF00FF00}, {32, 48, 0xFF0000FF}, {96, 48, 0xFFFFFFFF}}},
        {"jpeg-progressive.jpg",
         80,
         48,
         128,
         64,
         Format::X8R8G8B8,
         8,
         {{32, 16, 0xFFFF0000}, {96, 16, 0xFF00FF00}, {32, 48, 0xFF0000FF}, {96, 48, 0xFFFFFFFF}}},
        {"jpeg-grey.jpg",
         80,
         48,
         128,
         64,
         Format::X8R8G8B8,
         3,
         {{32, 16, 0xFF202020}, {96, 16, 0xFF606060}, {32, 48, 0xFFA0A0A0}, {96, 48, 0xFFE0E0E0}}},
        {"png-palette.png",
         24,
         12,
         32,
         16,
         Format::A8R8G8B8,
         0,
         {{8, 4, 0xFFFF0000}, {24, 4, 0xFF00FF00}, {8, 12, 0xFF0000FF}, {24, 12, 0x00000000}}},
        {"png-grey.png",
         24,
         12,
         32,
         16,
         Format::X8R8G8B8,
         0,
         {{8, 4, 0xFF000000}, {24, 4, 0xFF555555}, {8, 12, 0xFFAAAAAA}, {24, 12, 0xFFFFFFFF}}},
        {"png-grey-alpha.png",
         24,
         12,
         32,
         16,
         Format::A8R8G8B8,
         0,
         {{8, 4, 0x00000000}, {24, 4, 0x55555555}, {8, 12, 0xAAAAAAAA}, {24, 12, 0xFFFFFFFF}}},
        {"png-rgb.png",
         24,
         12,
         32,
         16,
         Format::X8R8G8B8,
         0,
         {{8, 4, 0xFFFF0000}, {24, 4, 0xFF00FF00}, {8, 12, 0xFF0000FF}, {24, 12, 0xFF123456}}},
        {"png-rgb-interlaced.png",
         24,
         12,
         32,
         16,
         Format::X8R8G8B8,
         0,
         {{8, 4, 0xFFFF0000}, {24, 4, 0xFF00FF00}, {8, 12, 0xFF0000FF}, {24, 12, 0xFF123456}}},
        {"png-rgba.png",
         24,
         12,
         32,
         16,
         Format::A8R8G8B8,
         0,
         {{8, 4, 0x80FF0000}, {24, 4, 0x4000FF00}, {8, 12, 0xFF0000FF}, {24, 12, 0x00123456}}},
        // 16-bit samples are rounded to 8 bits: 0x8000 -> 0x80, 0x1234 -> 0x12, 0xFEDC -> 0xFE.
        {"png-rgb16.png",
         24,
         12,
         32,
         16,
         Format::X8R8G8B8,
         0,
         {{8, 4, 0xFFFF0000}, {24, 4, 0xFF0080FF}, {8, 12, 0xFF12569A}, {24, 12, 0xFFFEBA76}}},
        // 6 x 4 enlarged to 8 x 4; rows of 18 bytes padded to 20.
        {"bmp-24.bmp",
         6,
         4,
         8,
         4,
         Format::X8R8G8B8,
         0,
         {{1, 0, 0xFFFF0000}, {6, 0, 0xFF00FF00}, {1, 3, 0xFF0000FF}, {6, 3, 0xFF123456}}},
        {"bmp-24-1x1.bmp", 1, 1, 1, 1, Format::X8R8G8B8, 0, {{0, 0, 0xFF336699}}},
        {"bmp-32-alpha.bmp",
         6,
         4,
         8,
         4,
         Format::A8R8G8B8,
         0,
         {{1, 0, 0x80FF0000}, {6, 0, 0xFF00FF00}, {1, 3, 0x400000FF}, {6, 3, 0x00123456}}},
        {"tga-24.tga",
         6,
         4,
         8,
         4,
         Format::X8R8G8B8,
         0,
         {{1, 0, 0xFFFF0000}, {6, 0, 0xFF00FF00}, {1, 3, 0xFF0000FF}, {6, 3, 0xFF123456}}},
        {"tga-32-rle.tga",
         6,
         4,
         8,
         4,
         Format::A8R8G8B8,
         0,
         {{1, 0, 0x80FF0000}, {6, 0, 0xFF00FF00}, {1, 3, 0x400000FF}, {6, 3, 0x00123456}}},
        // DXT stays compressed; the fourth DXT1 block is transparent black.
        {"dds-dxt1.dds",
         8,
         8,
         8,
         8,
         Format::DXT1,
         0,
         {{2, 2, 0xFFFF0000}, {6, 2, 0xFF00FF00}, {2, 6, 0xFF0000FF}, {6, 6, 0x00000000}}},
        {"dds-dxt1-mips.dds",
         8,
         8,
         8,
         8,
         Format::DXT1,
         0,
         {{2, 2, 0xFFFF0000}, {6, 2, 0xFF00FF00}, {2, 6, 0xFF0000FF}, {6, 6, 0x00000000}}},
        // Not a power of two: expanded to texels and enlarged to 16 x 8.
        {"dds-dxt1-12x8.dds",
         12,
         8,
         16,
         8,
         Format::A8R8G8B8,
         0,
         {{2, 1, 0xFFFF0000}, {14, 1, 0xFF00FF00}, {2, 6, 0xFF0000FF}, {14, 6, 0xFFFFFFFF}}},
        {"dds-dxt3.dds",
         8,
         8,
         8,
         8,
         Format::DXT3,
         0,
         {{2, 2, 0x88FF0000}, {6, 2, 0xFF00FF00}, {2, 6, 0x000000FF}, {6, 6, 0x44FFFFFF}}},
        {"dds-dxt3-mips.dds",
         8,
         8,
         8,
         8,
         Format::DXT3,
         0,
         {{2, 2, 0x88FF0000}, {6, 2, 0xFF00FF00}, {2, 6, 0x000000FF}, {6, 6, 0x44FFFFFF}}},
        // Interpolated alpha: (6 x 140 + 0) / 7 = 120; 200 is the second endpoint; entry 6 of
        // the six-value mode is 0.
        {"dds-dxt5.dds",
         8,
         8,
         8,
         8,
         Format::DXT5,
         0,
         {{2, 2, 0xFFFF0000}, {6, 2, 0x7800FF00}, {2, 6, 0xC80000FF}, {6, 6, 0x00FFFFFF}}},
        {"dds-dxt5-mips.dds",
         8,
         8,
         8,
         8,
         Format::DXT5,
         0,
         {{2, 2, 0xFFFF0000}, {6, 2, 0x7800FF00}, {2, 6, 0xC80000FF}, {6, 6, 0x00FFFFFF}}},
        {"dds-argb.dds", 4, 2, 4, 2, Format::A8R8G8B8, 0, {{0, 0, 0x00003344}, {3, 1, 0xB4C83344}}},
        {"dds-xrgb.dds", 4, 2, 4, 2, Format::X8R8G8B8, 0, {{1, 0, 0x7F3C0044}, {3, 1, 0x7FB4C844}}},
        {"dds-rgb24.dds",
         4,
         2,
         4,
         2,
         Format::X8R8G8B8,
         0,
         {{1, 0, 0xFF3C0044}, {3, 1, 0xFFB4C844}}},
        {"dds-l8.dds", 4, 2, 4, 2, Format::X8R8G8B8, 0, {{0, 0, 0xFF000000}, {3, 1, 0xFFB5B5B5}}},
        {"dds-a8.dds", 4, 2, 4, 2, Format::A8, 0, {{0, 0, 0x00000000}, {3, 1, 0xB5000000}}},
        // (u, v) = (40 x - 100, -90 y) as signed bytes.
        {"dds-v8u8.dds", 4, 2, 4, 2, Format::V8U8, 0, {{0, 0, 0x009C}, {3, 1, 0xA614}}},
    };
    return cases;
}

TEST(TexturesLoad, FixturesGiveSourceSizeTextureSizeFormatAndTexels) {
    for (const FixtureCase& c : fixtureCases()) {
        SCOPED_TRACE(c.file);
        TextureData data;
        uint32_t sw = 0, sh = 0;
        std::string error;
        // Default options ask for one level and a power-of-two size.
        ASSERT_TRUE(prepareTexture(fixture(c.file), {}, data, sw, sh, error)) << error;
        EXPECT_EQ(sw, c.sourceWidth);
        EXPECT_EQ(sh, c.sourceHeight);
        EXPECT_EQ(data.width, c.width);
        EXPECT_EQ(data.height, c.height);
        EXPECT_EQ(data.format, c.format);
        ASSERT_EQ(data.levels.size(), 1u);
        // The byte count must match levelBytes for the format and texture size, compressed or not.
        EXPECT_EQ(data.levels[0].size(), levelBytes(c.format, c.width, c.height));
        for (const Probe& p : c.probes) {
            const uint32_t got = texelAt(data, 0, p.x, p.y);
            EXPECT_TRUE(near(got, p.argb, c.tolerance))
                << "at (" << p.x << ", " << p.y << "): " << std::hex << got << " expected "
                << p.argb;
        }
    }
}

TEST(TexturesLoad, DeviceTextureIsManagedAndHoldsThePreparedLevels) {
    // No picture is drawn here; only each texture's description and stored bytes are checked.
    gfx::NullDevice device(64, 64);
    for (const char* file :
         {"jpeg-baseline.jpg", "png-rgba.png", "dds-dxt5-mips.dds", "dds-v8u8.dds"}) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = fixture(file);
        TextureData data;
        uint32_t sw = 0, sh = 0;
        std::string error;
        // prepareTexture on the same bytes gives the reference that the device texture must match.
        ASSERT_TRUE(prepareTexture(bytes, {}, data, sw, sh, error));

        TextureInfo info = loadTextureFromBytes(device, bytes);
        ASSERT_TRUE(info.texture);
        EXPECT_EQ(info.width, sw);
        EXPECT_EQ(info.height, sh);
        // The aspect is source height over source width, for example 48 / 80 = 0.6 for the JPEG.
        EXPECT_FLOAT_EQ(info.aspect, float(sh) / float(sw));
        const gfx::TextureDesc desc = info.texture.desc();
        EXPECT_EQ(desc.width, data.width);
        EXPECT_EQ(desc.height, data.height);
        EXPECT_EQ(desc.levels, 1u);
        EXPECT_EQ(desc.format, data.format);
        EXPECT_EQ(desc.pool, gfx::Pool::Managed);
        EXPECT_EQ(desc.usage, 0u);
        gfx::LockedRect locked = info.texture.lock(0);
        ASSERT_NE(locked.bits, nullptr);
        const auto* bits = static_cast<const uint8_t*>(locked.bits);
        // The locked bytes must equal the prepared level byte for byte over the level's length.
        EXPECT_TRUE(std::equal(data.levels[0].begin(), data.levels[0].end(), bits));
        info.texture.unlock(0);
    }
}

TEST(TexturesLoad, FileLoadsLikeItsBytes) {
    gfx::NullDevice device(64, 64);
    // For the 24 x 12 picture the aspect is 12 / 24 = 0.5 and the texture width rounds up to 32.
    TextureInfo info = loadTextureFromFile(device, fixturePath("png-rgb.png"));
    ASSERT_TRUE(info.texture);
    EXPECT_EQ(info.width, 24u);
    EXPECT_EQ(info.height, 12u);
    EXPECT_FLOAT_EQ(info.aspect, 0.5f);
    EXPECT_EQ(info.texture.desc().width, 32u);
}

TEST(TexturesLoad, OnlyRegularFilesAreRead) {
    gfx::NullDevice device(64, 64);
    // The process id in the directory name keeps concurrent runs from sharing the FIFO.
    const std::string dir = ::testing::TempDir() + "textures-files-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    const std::string fifo = dir + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // A directory, a FIFO, a device file and a missing path: none of them is a regular file.
    for (const std::string& path : {dir, fifo, std::string("/dev/zero"), dir + "/missing.png"}) {
        SCOPED_TRACE(path);
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_FALSE(ReadRegularFile(path, bytes, error));
        // Each refusal must say why.
        EXPECT_FALSE(error.empty());
        EXPECT_FALSE(loadTextureFromFile(device, path).texture);
    }
    std::filesystem::remove_all(dir);
}

// ------------------------------------------------------------------ levels

TextureData prepared(const std::string& file, const TextureLoadOptions& options) {
    TextureData data;
    uint32_t sw = 0, sh = 0;
    std::string error;
    // EXPECT rather than ASSERT, since gtest's fatal assertions need a void function. On failure
    // the returned data is whatever prepareTexture left.
    EXPECT_TRUE(prepareTexture(fixture(file), options, data, sw, sh, error))
        << file << ": " << error;
    return data;
}

TextureLoadOptions fullChain() {
    TextureLoadOptions o;
    // A level count of 0 asks for every level down to 1 x 1.
    o.mipLevels = 0;
    return o;
}

TEST(TexturesMips, StoredCompressedLevelsAreKept) {
    const TextureData data = prepared("dds-dxt1-mips.dds", fullChain());
    EXPECT_EQ(data.format, Format::DXT1);
    // An 8 x 8 chain has sizes 8, 4, 2 and 1, which is four levels.
    ASSERT_EQ(data.levels.size(), 4u);
    // A box filter of level 0 would give transparent black at level 1 (3, 3). White shows the
    // stored level is used.
    EXPECT_EQ(texelAt(data, 1, 3, 3), 0xFFFFFFFFu);
    EXPECT_EQ(texelAt(data, 2, 1, 1), 0xFF00FF00u);
    EXPECT_EQ(texelAt(data, 3, 0, 0), 0xFF0000FFu);
}

TEST(TexturesMips, MissingLevelsAreBoxFiltered) {
    // DXT without stored levels is expanded; each 2 x 2 texels average into one.
    TextureData data = prepared("dds-dxt1.dds", fullChain());
    // Expansion changes the format to A8R8G8B8, so the filtered levels are stored uncompressed.
    EXPECT_EQ(data.format, Format::A8R8G8B8);
    ASSERT_EQ(data.levels.size(), 4u);
    // Level 1 is 4 x 4. (0, 0) averages the red quadrant and (3, 3) the transparent one.
    EXPECT_EQ(texelAt(data, 1, 0, 0), 0xFFFF0000u);
    EXPECT_EQ(texelAt(data, 1, 3, 3), 0x00000000u);
    // 1 x 1: the mean of red, green, blue and transparent black.
    EXPECT_TRUE(near(texelAt(data, 3, 0, 0), 0xBF404040, 1)) << std::hex << texelAt(data, 3, 0, 0);

    // 32 x 16 gives six levels down to 1 x 1.
    data = prepared("png-rgb.png", fullChain());
    // The sizes are 32 x 16, 16 x 8, 8 x 4, 4 x 2, 2 x 1 and 1 x 1; the height stops at 1.
    ASSERT_EQ(data.levels.size(), 6u);
    EXPECT_EQ(data.levels[5].size(), 4u);
    // Level 2 is 8 x 4, so (1, 0) falls in the top-left quadrant and (6, 3) in the bottom-right
    // one.
    EXPECT_EQ(texelAt(data, 2, 1, 0), 0xFFFF0000u);
    EXPECT_EQ(texelAt(data, 2, 6, 3), 0xFF123456u);
}

TEST(TexturesMips, SignedTexelsAverageAsSignedValues) {
    // Level 1 (0, 0) averages u = -100, -60, -100, -60 and v = 0, 0, -90, -90.
    const TextureData data = prepared("dds-v8u8.dds", fullChain());
    // 4 x 2 halves to 2 x 1 and then 1 x 1.
    ASSERT_EQ(data.levels.size(), 3u);
    // u averages to (-100 - 60 - 100 - 60) / 4 = -80 and v to (0 + 0 - 90 - 90) / 4 = -45.
    // Averaging the raw v bytes 0, 0, 166 and 166 would give 83 instead.
    EXPECT_EQ(texelAt(data, 1, 0, 0), uint32_t(uint8_t(-45)) << 8 | uint8_t(-80));
}

TEST(TexturesMips, OneLevelIsTakenFromAStoredChain) {
    const TextureData data = prepared("dds-dxt5-mips.dds", {});
    EXPECT_EQ(data.format, Format::DXT5);
    // With default options only the top level of a stored chain is taken, and it stays compressed.
    EXPECT_EQ(data.levels.size(), 1u);
}

TEST(TexturesOptions, KeepingTheSizeAndPlacingWithoutFilter) {
    TextureLoadOptions keep;
    keep.powerOfTwo = false;
    TextureData data = prepared("jpeg-baseline.jpg", keep);
    // With powerOfTwo off the source size of 80 x 48 is kept.
    EXPECT_EQ(data.width, 80u);
    EXPECT_EQ(data.height, 48u);

    // The built-in pictures' options: no filter, so the picture sits at the top
    // left of the larger texture and the rest is transparent black.
    data = prepared("png-rgb.png", ownTextureOptions());
    EXPECT_EQ(data.width, 32u);
    EXPECT_EQ(data.levels.size(), 6u);
    // (23, 11) is the picture's last pixel and (12, 0) is in its top-right quadrant. (24, 0) and
    // (0, 12) lie just past its right and bottom edges.
    EXPECT_EQ(texelAt(data, 0, 23, 11), 0xFF123456u);
    EXPECT_EQ(texelAt(data, 0, 12, 0), 0xFF00FF00u);
    EXPECT_EQ(texelAt(data, 0, 24, 0), 0u);
    EXPECT_EQ(texelAt(data, 0, 0, 12), 0u);
}

// ------------------------------------------------------------------ damage

std::vector<std::string> allFixtures() {
    std::vector<std::string> files;
    for (const FixtureCase& c : fixtureCases())
        files.emplace_back(c.file);
    return files;
}

TEST(TexturesDamage, EveryTruncationGivesNoTexture) {
    gfx::NullDevice device(64, 64);
    for (const std::string& file : allFixtures()) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> bytes = fixture(file);
        // Every prefix length from 0 up to one byte short of the file is tried; the full length is
        // left out because it loads.
        for (size_t n = 0; n < bytes.size(); ++n) {
            TextureInfo info = loadTextureFromBytes(device, std::span(bytes.data(), n));
            EXPECT_FALSE(info.texture)
                << "loaded from the first " << n << " of " << bytes.size() << " bytes";
            // A failed load also reports a source width of 0.
            EXPECT_EQ(info.width, 0u);
        }
    }
}

// A picture that decoded despite a flipped bit must still be a sane one.
void expectConsistent(const TextureData& data) {
    EXPECT_LE(data.width, kMaxSide);
    EXPECT_LE(data.height, kMaxSide);
    ASSERT_FALSE(data.levels.empty());
    // Every level's byte count must match its format and its mip size.
    for (uint32_t l = 0; l < data.levels.size(); ++l)
        EXPECT_EQ(data.levels[l].size(),
                  levelBytes(data.format, mipSize(data.width, l), mipSize(data.height, l)));
}

TEST(TexturesDamage, BitFlipsAreSafe) {
    constexpr size_t kHeaderBytes = 160;
    for (const std::string& file : allFixtures()) {
        SCOPED_TRACE(file);
        const std::vector<uint8_t> original = fixture(file);
        const bool png = file.ends_with(".png");
        // TGA has no signature: its first byte is the length of an id field.
        const bool tga = file.ends_with(".tga");
        for (size_t i = 0; i < original.size(); ++i) {
            // Every bit of the headers; one bit of each byte after them.
            const int firstBit = i < kHeaderBytes ? 0 : int(i % 8);
            const int endBit = i < kHeaderBytes ? 8 : firstBit + 1;
            for (int bit = firstBit; bit < endBit; ++bit) {
                std::vector<uint8_t> bytes = original;
                bytes[i] ^= uint8_t(1 << bit);
                TextureData data;
                std::string error;
                // Calls decodeImage directly, without prepareTexture's resizing and level
                // building.
                const bool loaded = decodeImage(bytes, data, error);
                // Every PNG byte after the signature is under a CRC; the first
                // byte of the other formats (TGA aside) is part of a signature.
                if (png || (i == 0 && !tga)) {
                    EXPECT_FALSE(loaded) << "byte " << i << " bit " << bit;
                } else if (loaded) {
                    expectConsistent(data);
                } else {
                    // A refused picture must give a reason.
                    EXPECT_FALSE(error.empty());
                }
            }
        }
    }
}

// Writes a little-endian 32-bit value, the byte order of the DDS and BMP headers.
void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int k = 0; k < 4; ++k)
        b.at(at + k) = uint8_t(v >> (8 * k));
}
// Writes the low 16 bits of v big-endian, the byte order of the PNG and JPEG headers.
void put16be(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    b.at(at) = uint8_t(v >> 8);
    b.at(at + 1) = uint8_t(v);
}

uint32_t crc32(const uint8_t* p, size_t n) {
    // The standard CRC-32 that PNG chunks carry: reflected polynomial, start at all ones, invert
    // at the end. 0u - (c & 1) is all ones when the low bit is set, so the polynomial is XORed in
    // without a branch.
    uint32_t c = 0xFFFFFFFF;
    for (size_t i = 0; i < n; ++i) {
        c ^= p[i];
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1)));
    }
    return ~c;
}

// A PNG IHDR with a new size and a correct CRC, so only the size is wrong.
std::vector<uint8_t> pngWithSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = fixture("png-rgb.png");
    auto be32 = [&](size_t at, uint32_t v) {
        put16be(b, at, v >> 16);
        put16be(b, at + 2, v & 0xFFFF);
    };
    // IHDR data starts at 16 with width and then height, each big-endian 32-bit. The CRC at 29
    // covers the 4-byte chunk type at 12 plus the 13 data bytes, which is 17 bytes.
    be32(16, w);
    be32(20, h);
    be32(29, crc32(&b[12], 17));
    return b;
}

std::vector<uint8_t> ddsWithSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = fixture("dds-a8.dds");
    // Keeps only the 4-byte magic and the 124-byte header, dropping the fixture's texels.
    b.resize(128);
    // The DDS header stores the height before the width.
    put32(b, 12, h);
    put32(b, 16, w);
    // Filler bytes, one per A8 texel, so the data matches the declared size exactly.
    b.resize(128 + size_t{w} * h, 0x5A);
    return b;
}

std::vector<uint8_t> jpegWithSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = fixture("jpeg-baseline.jpg");
    // The bound keeps writes at i + 5 to i + 8 in range. Only the first baseline frame marker is
    // changed. After its 2-byte marker, 2-byte length and 1-byte precision come the height and
    // then the width. If no marker is found the bytes come back unchanged.
    for (size_t i = 0; i + 8 < b.size(); ++i) {
        if (b[i] == 0xFF && b[i + 1] == 0xC0) {
            put16be(b, i + 5, h);
            put16be(b, i + 7, w);
            break;
        }
    }
    return b;
}

std::vector<uint8_t> bmpWithSize(uint32_t w, uint32_t h) {
    std::vector<uint8_t> b = fixture("bmp-24.bmp");
    put32(b, 18, w);
    put32(b, 22, h);
    // Rows of 3 bytes per pixel are padded to a multiple of 4: w = 6 gives 20 and w = 16385 gives
    // 49156. The 54 bytes before them are the headers.
    b.resize(54 + size_t((w * 3 + 3) / 4 * 4) * h, 0x11);
    return b;
}

TEST(TexturesLimits, MoreThan16384PixelsOnASideIsRefused) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    const std::vector<Case> cases = {
        {"DDS wide", ddsWithSize(16385, 1)},   {"DDS tall", ddsWithSize(1, 16385)},
        {"PNG wide", pngWithSize(16385, 1)},   {"PNG tall", pngWithSize(1, 16385)},
        {"JPEG wide", jpegWithSize(16385, 8)}, {"BMP wide", bmpWithSize(16385, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureData data;
        uint32_t sw = 0, sh = 0;
        std::string error;
        // Each case is one past the limit in a single direction; the JPEG keeps a height of 8.
        EXPECT_FALSE(prepareTexture(c.bytes, {}, data, sw, sh, error));
        EXPECT_THAT(error, HasSubstr("16384"));
    }
    // The limit itself is allowed.
    gfx::NullDevice device(64, 64);
    // 16384 is already a power of two, so the texture width stays 16384.
    TextureInfo info = loadTextureFromBytes(device, ddsWithSize(16384, 1));
    ASSERT_TRUE(info.texture);
    EXPECT_EQ(info.texture.desc().width, 16384u);
}

TEST(TexturesLimits, HeaderSizesAreNotTrusted) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
    };
    std::vector<uint8_t> cube = fixture("dds-dxt1.dds");
    // Sets the DDS caps2 field, which marks cube and volume textures.
    put32(cube, 112, 0xFE00);  // cube map with all faces
    std::vector<uint8_t> volume = fixture("dds-dxt1.dds");
    put32(volume, 112, 0x200000);
    std::vector<uint8_t> dx10 = fixture("dds-dxt1.dds");
    // Replaces the fourCC so the file claims an extended header.
    put32(dx10, 84, 0x30315844);  // "DX10"
    std::vector<uint8_t> tooManyLevels = fixture("dds-dxt1-mips.dds");
    // Sets the mipmap count field.
    put32(tooManyLevels, 28, 5);  // an 8 x 8 chain has 4
    std::vector<uint8_t> zeroWidth = fixture("dds-argb.dds");
    // Sets the width field.
    put32(zeroWidth, 16, 0);
    const std::vector<Case> cases = {
        {"cube map", cube},
        {"volume", volume},
        {"DX10 header", dx10},
        {"too many levels", tooManyLevels},
        {"zero width", zeroWidth},
        // Sizes the data cannot hold: nothing is allocated for them.
        {"DDS larger than its data",
         [] {
             auto b = ddsWithSize(4096, 4096);
             // Declares 4096 x 4096 A8 texels, 16 MiB, but keeps only 3968 bytes of texels after
             // the 128-byte header.
             b.resize(4096);
             return b;
         }()},
        {"PNG larger than its data", pngWithSize(16384, 16384)},
        {"JPEG larger than its data", jpegWithSize(16384, 16384)},
        {"BMP larger than its data",
         [] {
             auto b = bmpWithSize(6, 4);
             // Sets the height to 4000 while the data holds only 4 rows.
             put32(b, 22, 4000);
             return b;
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TextureData data;
        uint32_t sw = 0, sh = 0;
        std::string error;
        EXPECT_FALSE(prepareTexture(c.bytes, {}, data, sw, sh, error));
        EXPECT_FALSE(error.empty());
        // A refused load must leave no partial data behind.
        EXPECT_TRUE(data.empty());
    }
}

// ------------------------------------------------------------------ diagnostics

TEST(TexturesDiagnostics, OneLineNamesTheResourceAndTheReason) {
    gfx::NullDevice device(64, 64);
    const std::vector<uint8_t> junk = {'n', 'o', 't', ' ', 'a', ' ', 'p', 'i', 'c'};

    // With diagnostics on, each failed load writes one stderr line naming the label passed in.
    SetDiagnostics(true);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadTextureFromBytes(device, junk, {}, "resource 110").texture);
    std::vector<uint8_t> truncated = fixture("dds-dxt1.dds");
    // That is the 128 header bytes plus 12 of the 32 bytes an 8 x 8 DXT1 level needs (4 blocks of
    // 8 bytes).
    truncated.resize(140);
    EXPECT_FALSE(loadTextureFromBytes(device, truncated, {}, "lake.dds").texture);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(),
              "lumivane: picture resource 110 not loaded: unknown picture format\n"
              "lumivane: picture lake.dds not loaded: truncated pixel data\n");

    // Switched off again, so later tests run quietly; with it off even a failing load writes
    // nothing.
    SetDiagnostics(false);
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(loadTextureFromBytes(device, junk).texture);
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

}  // namespace
}  // namespace lumivane::textures
