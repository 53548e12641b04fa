/*
 * Decodes DDS files into TextureData. decodeDds checks the 128-byte header and rejects cube maps,
 * volumes, empty or oversized pictures and level counts beyond the full chain. pickFormat then
 * turns the pixel-format block into a device Format and a layout. The sizes of all levels are
 * summed against the input before any allocation; each level is then copied as stored, or widened
 * to 32-bit texels through channel masks. decompressDxt separately expands DXT1, DXT3 or DXT5
 * blocks into 0xAARRGGBB words, using the colour and alpha block decoders.
 */
#include "platform/gfxutil/dds_reader.h"

#include <algorithm>
#include <bit>
#include <cstring>

#include "platform/gfx/resources.h"
#include "platform/gfxutil/little_endian.h"

namespace lumivane::textures {

namespace {

using gfx::Format;

constexpr uint32_t kHeaderBytes = 128;  // magic + 124-byte header

// Header flags and capabilities.
constexpr uint32_t kFlagDepth = 0x800000;
constexpr uint32_t kCaps2Cubemap = 0x200;
constexpr uint32_t kCaps2Volume = 0x200000;
// Pixel format flags.
constexpr uint32_t kPfAlphaPixels = 0x1;
constexpr uint32_t kPfAlpha = 0x2;
constexpr uint32_t kPfFourCC = 0x4;
constexpr uint32_t kPfRgb = 0x40;
constexpr uint32_t kPfLuminance = 0x20000;
constexpr uint32_t kPfBumpDuDv = 0x80000;

// Packs four characters into the little-endian word a header stores, the first character in the
// low byte.
constexpr uint32_t fourCC(char a, char b, char c, char d) {
    return uint32_t(uint8_t(a)) | uint32_t(uint8_t(b)) << 8 | uint32_t(uint8_t(c)) << 16 |
           uint32_t(uint8_t(d)) << 24;
}

// One channel described by a bit mask: where it sits and how to widen it to 8 bits.
struct Channel {
    uint32_t mask = 0;
    int shift = 0;
    // 64-bit because c * 255 would overflow 32 bits for a full 32-bit mask.
    uint64_t max = 0;

    // shift is the mask's lowest set bit and max the channel's largest value: mask 0xF800 gives
    // shift 11 and max 31. A zero mask leaves max 0, which marks the channel absent.
    explicit Channel(uint32_t m) : mask(m) {
        if (m != 0) {
            shift = std::countr_zero(m);
            max = m >> shift;
        }
    }
    uint8_t get(uint32_t v, uint8_t absent) const {
        if (max == 0)
            return absent;
        const uint64_t c = (v & mask) >> shift;
        // Rescales to 0..255 with rounding: with max 31, 31 becomes 255 and 16 becomes (4080 + 15)
        // / 31 = 132.
        return uint8_t((c * 255 + max / 2) / max);
    }
};

// How stored texels become device texels.
enum class Layout : uint8_t {
    Copy,    // stored bytes are the device's bytes
    Masked,  // 16/24/32-bit texels unpacked through channel masks
};

struct PixelFormat {
    Format format = Format::Unknown;  // what the texture will hold
    Layout layout = Layout::Copy;
    uint32_t bitsPerTexel = 0;  // stored, uncompressed only
    // Channel masks; a stays 0 unless the alpha-pixels flag is set.
    uint32_t r = 0, g = 0, b = 0, a = 0;
    bool luminance = false;
};

// Reads the 32-byte pixel-format block: flags at 4, code at 8, bit count at 12, masks at 16 to 28.
// Tests run in order: a code, bump data, alpha only, then RGB or luminance. The first that matches
// decides, and a flags word matching none fails.
bool pickFormat(const uint8_t* pf, PixelFormat& out, std::string& error) {
    const uint32_t flags = le32(pf + 4);
    const uint32_t code = le32(pf + 8);
    const uint32_t bits = le32(pf + 12);
    const uint32_t r = le32(pf + 16), g = le32(pf + 20), b = le32(pf + 24), a = le32(pf + 28);

    if (flags & kPfFourCC) {
        switch (code) {
            case fourCC('D', 'X', 'T', '1'):
                out.format = Format::DXT1;
                return true;
            case fourCC('D', 'X', 'T', '3'):
                out.format = Format::DXT3;
                return true;
            case fourCC('D', 'X', 'T', '5'):
                out.format = Format::DXT5;
                return true;
            // Direct3D format numbers written in place of a code.
            case 20:
                // Case 20 stores 24-bit texels; these are widened to 32 bits through the masks,
                // since the device formats have no 3-byte texel.
                out = {Format::X8R8G8B8, Layout::Masked, 24, 0xFF0000, 0xFF00, 0xFF, 0};
                return true;
            case 21:
                out = {Format::A8R8G8B8, Layout::Copy, 32};
                return true;
            case 22:
                out = {Format::X8R8G8B8, Layout::Copy, 32};
                return true;
            case 28:
                out = {Format::A8, Layout::Copy, 8};
                return true;
            case 50:
                // Case 50 is 8-bit luminance: the red mask 0xFF feeds all three colour channels
                // through masked unpacking.
                out = {Format::X8R8G8B8, Layout::Masked, 8, 0xFF, 0, 0, 0, true};
                return true;
            case 60:
                out = {Format::V8U8, Layout::Copy, 16};
                return true;
            case fourCC('D', 'X', '1', '0'):
                error = "extended (DX10) header not supported";
                return false;
            default:
                error = "unsupported compressed format";
                return false;
        }
    }
    if (flags & kPfBumpDuDv) {
        // Only the 16-bit layout with du in the low byte and dv in the high one matches V8U8; any
        // other bump layout fails.
        if (bits == 16 && r == 0xFF && g == 0xFF00) {
            out = {Format::V8U8, Layout::Copy, 16};
            return true;
        }
        error = "unsupported bump format";
        return false;
    }
    if ((flags & kPfAlpha) && !(flags & (kPfRgb | kPfLuminance))) {
        if (bits == 8 && a == 0xFF) {
            out = {Format::A8, Layout::Copy, 8};
            return true;
        }
        error = "unsupported alpha format";
        return false;
    }
    if (flags & (kPfRgb | kPfLuminance)) {
        if (bits != 8 && bits != 16 && bits != 24 && bits != 32) {
            error = "unsupported bit count";
            return false;
        }
        // An alpha mask without the alpha-pixels flag is ignored, so such files load as opaque
        // X8R8G8B8.
        const uint32_t alpha = (flags & kPfAlphaPixels) ? a : 0;
        // The largest value a texel of this width can hold: 16 bits gives 0xFFFF.
        const uint64_t limit = bits == 32 ? 0xFFFFFFFFull : (1ull << bits) - 1;
        // Shifted down, a single run of bits is 2^k - 1, so adding 1 clears every bit it shares:
        // 0xF0 becomes 0xF, and 0xF & 0x10 is 0. 0x50 becomes 0x5, and 5 & 6 is 4, so it is
        // rejected.
        for (uint32_t m : {r, g, b, alpha}) {
            if (m > limit) {
                error = "channel mask outside the texel";
                return false;
            }
            // A mask must be one run of bits.
            if (m != 0 && ((m >> std::countr_zero(m)) & ((m >> std::countr_zero(m)) + 1)) != 0) {
                error = "bad channel mask";
                return false;
            }
        }
        out.bitsPerTexel = bits;
        out.r = r;
        out.g = g;
        out.b = b;
        out.a = alpha;
        // Any alpha mask selects A8R8G8B8; no alpha mask selects X8R8G8B8.
        out.format = alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
        // Luminance always goes through masks, with the red mask taken as brightness.
        if (flags & kPfLuminance) {
            if (r == 0) {
                error = "luminance without a mask";
                return false;
            }
            out.luminance = true;
            out.layout = Layout::Masked;
            return true;
        }
        if (r == 0 && g == 0 && b == 0) {
            error = "colour format without colour masks";
            return false;
        }
        // Only 32-bit texels already in 0xAARRGGBB order, with alpha absent or in the top byte,
        // are copied as they stand; every other mask set is unpacked.
        const bool argb = bits == 32 && r == 0xFF0000 && g == 0xFF00 && b == 0xFF &&
                          (alpha == 0 || alpha == 0xFF000000u);
        out.layout = argb ? Layout::Copy : Layout::Masked;
        return true;
    }
    error = "unknown pixel format";
    return false;
}

// Writes four bytes per texel into dst, which must hold texels * 4 bytes; src advances by the
// stored texel size of 1 to 4 bytes.
void unpackMasked(const PixelFormat& pf, const uint8_t* src, uint32_t texels, uint8_t* dst) {
    const Channel r(pf.r), g(pf.g), b(pf.b), a(pf.a);
    const uint32_t step = pf.bitsPerTexel / 8;
    for (uint32_t i = 0; i < texels; ++i, src += step) {
        uint32_t v = 0;
        // Assembles the stored bytes little-endian, so a 24-bit texel stored as 0x11 0x22 0x33
        // reads as 0x332211.
        for (uint32_t k = 0; k < step; ++k)
            v |= uint32_t(src[k]) << (8 * k);
        uint32_t word;
        // A missing alpha mask reads as 255 and a missing colour mask as 0.
        if (pf.luminance) {
            const uint32_t l = r.get(v, 0);
            word = uint32_t(a.get(v, 255)) << 24 | l << 16 | l << 8 | l;
        } else {
            word = uint32_t(a.get(v, 255)) << 24 | uint32_t(r.get(v, 0)) << 16 |
                   uint32_t(g.get(v, 0)) << 8 | b.get(v, 0);
        }
        // memcpy writes the word in host byte order without needing dst to be aligned.
        std::memcpy(dst + size_t{i} * 4, &word, 4);
    }
}

// Expands a 5:6:5 colour to 0x00RRGGBB.
uint32_t expand565(uint32_t c) {
    const uint32_t r = (c >> 11) & 31, g = (c >> 5) & 63, b = c & 31;
    // The low bits repeat the top ones so the ends map exactly: 31 becomes 255 and 0 stays 0.
    return ((r << 3) | (r >> 2)) << 16 | ((g << 2) | (g >> 4)) << 8 | ((b << 3) | (b >> 2));
}

// Blends bytes 0, 8 and 16 only, with weights w0 and w1 over div, truncating; callers set alpha
// themselves. Weights 2, 1 over 3 on 255 and 0 give 170.
uint32_t mix(uint32_t c0, uint32_t c1, uint32_t w0, uint32_t w1, uint32_t div) {
    uint32_t out = 0;
    for (int s = 0; s <= 16; s += 8) {
        const uint32_t a = (c0 >> s) & 0xFF, b = (c1 >> s) & 0xFF;
        out |= ((a * w0 + b * w1) / div) << s;
    }
    return out;
}

// The 16 colours of a DXT colour block as 0xAARRGGBB; `fourColour` forces the
// four-colour mode (DXT3 and DXT5).
void colourBlock(const uint8_t* p, bool fourColour, uint32_t out[16]) {
    const uint32_t c0 = uint32_t(p[0]) | uint32_t(p[1]) << 8;
    const uint32_t c1 = uint32_t(p[2]) | uint32_t(p[3]) << 8;
    uint32_t palette[4];
    palette[0] = expand565(c0) | 0xFF000000u;
    palette[1] = expand565(c1) | 0xFF000000u;
    // DXT1 picks its mode by comparing the two stored colours as 16-bit numbers; c0 <= c1 gives
    // three colours plus transparent black.
    if (c0 > c1 || fourColour) {
        palette[2] = mix(palette[0], palette[1], 2, 1, 3) | 0xFF000000u;
        palette[3] = mix(palette[0], palette[1], 1, 2, 3) | 0xFF000000u;
    } else {
        palette[2] = mix(palette[0], palette[1], 1, 1, 2) | 0xFF000000u;
        palette[3] = 0;  // transparent black
    }
    // Two index bits per texel, texel 0 in the lowest bits, in rows of four from the top.
    const uint32_t indices = le32(p + 4);
    for (int i = 0; i < 16; ++i)
        out[i] = palette[(indices >> (2 * i)) & 3];
}

void alphaBlock3(const uint8_t* p, uint32_t colours[16]) {
    for (int i = 0; i < 16; ++i) {
        // Four bits per texel, low nibble first; multiplying by 17 maps 15 to 255.
        const uint32_t a = (p[i / 2] >> (4 * (i & 1))) & 0xF;
        colours[i] = (colours[i] & 0xFFFFFF) | (a * 17) << 24;
    }
}

void alphaBlock5(const uint8_t* p, uint32_t colours[16]) {
    uint32_t a[8];
    a[0] = p[0];
    a[1] = p[1];
    // When a0 > a1 there are six interpolated steps; otherwise there are four, plus fixed 0 and
    // 255 in slots 6 and 7.
    if (a[0] > a[1]) {
        for (uint32_t i = 1; i < 7; ++i)
            a[i + 1] = ((7 - i) * a[0] + i * a[1]) / 7;
    } else {
        for (uint32_t i = 1; i < 5; ++i)
            a[i + 1] = ((5 - i) * a[0] + i * a[1]) / 5;
        a[6] = 0;
        a[7] = 255;
    }
    // The six bytes after the two endpoints hold 48 bits, three per texel.
    uint64_t bits = 0;
    for (int k = 0; k < 6; ++k)
        bits |= uint64_t(p[2 + k]) << (8 * k);
    for (int i = 0; i < 16; ++i)
        colours[i] = (colours[i] & 0xFFFFFF) | a[(bits >> (3 * i)) & 7] << 24;
}

}  // namespace

// Checks only the four-byte magic; decodeDds checks the rest.
bool isDds(std::span<const uint8_t> bytes) {
    return bytes.size() >= 4 && std::memcmp(bytes.data(), "DDS ", 4) == 0;
}

// out must hold width * height words. Blocks cover the picture rounded up to multiples of 4: width
// 6 gives 2 blocks per row.
void decompressDxt(Format format, const uint8_t* blocks, uint32_t width, uint32_t height,
                   uint32_t* out) {
    const uint32_t blockBytes = format == Format::DXT1 ? 8 : 16;
    const uint32_t bw = (width + 3) / 4, bh = (height + 3) / 4;
    uint32_t texels[16];
    for (uint32_t by = 0; by < bh; ++by) {
        for (uint32_t bx = 0; bx < bw; ++bx) {
            const uint8_t* p = blocks + (size_t{by} * bw + bx) * blockBytes;
            if (format == Format::DXT1) {
                colourBlock(p, false, texels);
            } else {
                // In DXT3 and DXT5 blocks the alpha half comes first and the colour half second.
                colourBlock(p + 8, true, texels);
                if (format == Format::DXT3)
                    alphaBlock3(p, texels);
                else
                    alphaBlock5(p, texels);
            }
            // Texels of edge blocks that fall past the picture are dropped.
            for (uint32_t y = 0; y < 4 && by * 4 + y < height; ++y)
                for (uint32_t x = 0; x < 4 && bx * 4 + x < width; ++x)
                    out[size_t{by * 4 + y} * width + bx * 4 + x] = texels[y * 4 + x];
        }
    }
}

bool decodeDds(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    // Cleared first so every failure returns an empty result.
    out = {};
    if (!isDds(bytes)) {
        error = "not a DDS file";
        return false;
    }
    if (bytes.size() < kHeaderBytes) {
        error = "truncated header";
        return false;
    }
    const uint8_t* h = bytes.data() + 4;
    // The header and its embedded pixel-format block must state their own sizes, 124 and 32.
    if (le32(h) != 124 || le32(h + 72) != 32) {
        error = "bad header size";
        return false;
    }
    const uint32_t flags = le32(h + 4);
    const uint32_t height = le32(h + 8);
    const uint32_t width = le32(h + 12);
    const uint32_t depth = le32(h + 20);
    const uint32_t storedLevels = le32(h + 24);
    const uint32_t caps2 = le32(h + 108);
    if (caps2 & kCaps2Cubemap) {
        error = "cube maps not supported";
        return false;
    }
    // A depth flag with depth 0 or 1 is accepted as a flat picture.
    if ((caps2 & kCaps2Volume) || ((flags & kFlagDepth) && depth > 1)) {
        error = "volume textures not supported";
        return false;
    }
    if (width == 0 || height == 0) {
        error = "empty picture";
        return false;
    }
    if (width > kMaxSide || height > kMaxSide) {
        error = "picture larger than " + std::to_string(kMaxSide) + " pixels on a side";
        return false;
    }
    PixelFormat pf;
    if (!pickFormat(h + 72, pf, error))
        return false;

    // The level count is only believed within the full chain; 0 and 1 mean one level.
    const uint32_t chain = gfx::fullMipCount(width, height);
    const uint32_t levels = std::max(storedLevels, 1u);
    if (levels > chain) {
        error = "more mip levels than the size allows";
        return false;
    }
    const bool compressed = gfx::isCompressed(pf.format);

    // Every level must be present before anything is allocated.
    size_t need = kHeaderBytes;
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t w = mipSize(width, l), hh = mipSize(height, l);
        // Stored sizes: levelBytes for compressed levels, the stored texel size for the rest; for
        // masked layouts this is less than the device level holds.
        need += compressed ? levelBytes(pf.format, w, hh) : size_t{w} * hh * (pf.bitsPerTexel / 8);
    }
    if (need > bytes.size()) {
        error = "truncated pixel data";
        return false;
    }

    out.format = pf.format;
    out.width = width;
    out.height = height;
    out.levels.resize(levels);
    const uint8_t* src = bytes.data() + kHeaderBytes;
    for (uint32_t l = 0; l < levels; ++l) {
        const uint32_t w = mipSize(width, l), hh = mipSize(height, l);
        Texels& level = out.levels[l];
        // The device level is sized for the chosen format, 4 bytes per texel for masked layouts.
        level.resize(levelBytes(pf.format, w, hh));
        if (compressed || pf.layout == Layout::Copy) {
            std::memcpy(level.data(), src, level.size());
            src += level.size();
        } else {
            unpackMasked(pf, src, w * hh, level.data());
            // The source advances by the stored size, not the widened one.
            src += size_t{w} * hh * (pf.bitsPerTexel / 8);
        }
    }
    return true;
}

}  // namespace lumivane::textures
