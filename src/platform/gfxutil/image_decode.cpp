/*
 * Decodes JPEG, PNG, BMP and TGA bytes, and passes DDS to its own reader, into TextureData holding
 * one level of 4-byte B,G,R,A texels marked A8R8G8B8 or X8R8G8B8. detectImageKind picks the format
 * from leading bytes, and TGA, which has none, is accepted only when its header and pixel data
 * check out. JPEG and PNG run libjpeg and libpng inside a session struct whose error handlers
 * longjmp back to a setjmp in jpegRun or pngRun. BMP and TGA headers are checked against the data
 * before stb_image decodes them, and all four paths refuse headers that promise more pixels than
 * the data could encode.
 */
#include "platform/gfxutil/image_decode.h"

#include <algorithm>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>

#include <jpeglib.h>
#include <png.h>

#include "platform/gfxutil/dds_reader.h"
#include "platform/gfxutil/little_endian.h"

// stb_image for BMP and TGA only, from memory, with our own size limit.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_BMP
#define STBI_ONLY_TGA
#define STBI_NO_STDIO
#define STBI_NO_LINEAR
#define STBI_NO_HDR
// stb_image refuses larger sides itself, a second limit behind the header checks.
#define STBI_MAX_DIMENSIONS 16384
#define STBI_ASSERT(x) static_cast<void>(0)
#include <stb/stb_image.h>

namespace lumivane::textures {

namespace {

using gfx::Format;

const char* const kTooLarge = "picture larger than 16384 pixels on a side";
const char* const kTooLittleData = "header promises more pixels than the data can hold";

// Takes 64-bit values so sizes widened from signed BMP fields are checked without truncation.
bool sizeAllowed(uint64_t w, uint64_t h) {
    return w > 0 && h > 0 && w <= kMaxSide && h <= kMaxSide;
}

// Sets the format from alpha and allocates a single level of w*h*4 bytes, dropping any earlier
// levels.
void startImage(TextureData& out, uint32_t w, uint32_t h, bool alpha) {
    out.format = alpha ? Format::A8R8G8B8 : Format::X8R8G8B8;
    out.width = w;
    out.height = h;
    out.levels.clear();
    out.levels.emplace_back(size_t{w} * h * 4);
}

// ---------------------------------------------------------------- JPEG

// A Huffman-coded scan spends at least one bit on every 8x8 block of the
// component with the finest sampling, so no real JPEG holds more than 512
// pixels per byte; twice that leaves room for arithmetic coding.
constexpr uint64_t kJpegPixelsPerByte = 1024;
// Progressive files with endless scans cost time without adding detail.
constexpr int kJpegMaxScans = 1000;

// cinfo must stay the first member: libjpeg hands callbacks a pointer to it, which sessionOf casts
// back to the session.
struct JpegSession {
    jpeg_decompress_struct cinfo{};
    jpeg_error_mgr errorManager{};
    jpeg_progress_mgr progress{};
    std::jmp_buf jump{};
    char message[JMSG_LENGTH_MAX] = {};
    // reason is set by this file's own checks and wins over message, which holds libjpeg's
    // formatted text.
    const char* reason = nullptr;
    TextureData* out = nullptr;
};

JpegSession& sessionOf(j_common_ptr c) {
    // cinfo is the first member of the session.
    return *reinterpret_cast<JpegSession*>(c);
}

// libjpeg's error_exit must not return, so the message is formatted into the session and control
// jumps to the setjmp in jpegRun.
[[noreturn]] void jpegFail(j_common_ptr c) {
    JpegSession& s = sessionOf(c);
    (*c->err->format_message)(c, s.message);
    std::longjmp(s.jump, 1);
}

// Warnings (level -1) report corrupt or missing data, which libjpeg would
// otherwise fill with grey: they fail the decode. Trace messages are ignored.
void jpegMessage(j_common_ptr c, int level) {
    if (level < 0)
        jpegFail(c);
}

// Called by libjpeg while decoding; once the input scan count passes kJpegMaxScans it jumps out
// with reason left null, so the message is reported.
void jpegProgress(j_common_ptr c) {
    JpegSession& s = sessionOf(c);
    if (s.cinfo.input_scan_number > kJpegMaxScans) {
        std::snprintf(s.message, sizeof s.message, "more than %d scans", kJpegMaxScans);
        std::longjmp(s.jump, 1);
    }
}

// Adobe's CMYK files store inverted ink values.
void cmykToArgb(uint8_t* px, size_t count, bool inverted) {
    // Rewrites each pixel's C,M,Y,K bytes in place as B,G,R,A. Without an Adobe marker the values
    // are inverted first so 255 means no ink; each colour is then that value times k over 255,
    // rounded. Example: c 200 and k 128 give red (25600 + 127) / 255 = 100.
    for (size_t i = 0; i < count; ++i, px += 4) {
        uint32_t c = px[0], m = px[1], y = px[2], k = px[3];
        if (!inverted) {
            c = 255 - c;
            m = 255 - m;
            y = 255 - y;
            k = 255 - k;
        }
        px[0] = uint8_t((y * k + 127) / 255);  // blue
        px[1] = uint8_t((m * k + 127) / 255);  // green
        px[2] = uint8_t((c * k + 127) / 255);  // red
        px[3] = 255;
    }
}

// Runs between setjmp and the end of the decode; no locals with destructors.
bool jpegBody(JpegSession& s, std::span<const uint8_t> bytes) {
    jpeg_decompress_struct& ci = s.cinfo;
    jpeg_mem_src(&ci, bytes.data(), static_cast<unsigned long>(bytes.size()));
    if (jpeg_read_header(&ci, TRUE) != JPEG_HEADER_OK) {
        s.reason = "no image in the stream";
        return false;
    }
    if (!sizeAllowed(ci.image_width, ci.image_height)) {
        s.reason = kTooLarge;
        return false;
    }
    // Example: a 16384 x 16384 header needs at least 268435456 / 1024 = 262144 bytes of input.
    if (uint64_t{ci.image_width} * ci.image_height > kJpegPixelsPerByte * bytes.size()) {
        s.reason = kTooLittleData;
        return false;
    }
    // CMYK and YCCK are decoded as CMYK and converted after the read; everything else is requested
    // as BGRA, which matches startImage's byte order with alpha 255.
    const bool cmyk = ci.jpeg_color_space == JCS_CMYK || ci.jpeg_color_space == JCS_YCCK;
    ci.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRA;
    ci.dct_method = JDCT_ISLOW;
    ci.mem->max_memory_to_use = 1024L * 1024 * 1024;
    s.progress.progress_monitor = jpegProgress;
    ci.progress = &s.progress;
    jpeg_start_decompress(&ci);
    // Either path must give four bytes per pixel at full size, matching the w*4 rows allocated
    // below.
    if (ci.output_components != 4 || ci.output_width != ci.image_width ||
        ci.output_height != ci.image_height) {
        s.reason = "unexpected output layout";
        return false;
    }
    startImage(*s.out, ci.output_width, ci.output_height, false);
    uint8_t* base = s.out->levels[0].data();
    const size_t pitch = size_t{ci.output_width} * 4;
    JSAMPROW rows[16];
    while (ci.output_scanline < ci.output_height) {
        const JDIMENSION first = ci.output_scanline;
        const JDIMENSION count = std::min<JDIMENSION>(16, ci.output_height - first);
        for (JDIMENSION r = 0; r < count; ++r)
            rows[r] = base + (first + r) * pitch;
        // A zero return means no rows were produced; returning keeps the loop from spinning.
        if (jpeg_read_scanlines(&ci, rows, count) == 0) {
            s.reason = "no progress reading rows";
            return false;
        }
    }
    jpeg_finish_decompress(&ci);
    if (cmyk)
        cmykToArgb(base, size_t{ci.output_width} * ci.output_height, ci.saw_Adobe_marker);
    return true;
}

bool jpegRun(JpegSession& s, std::span<const uint8_t> bytes) {
    // The handlers are installed before jpeg_CreateDecompress, which can already report errors.
    s.cinfo.err = jpeg_std_error(&s.errorManager);
    s.errorManager.error_exit = jpegFail;
    s.errorManager.emit_message = jpegMessage;
    // Non-zero when jpegFail or jpegProgress jumps back; the decompressor is destroyed on that
    // path as on the normal one.
    if (setjmp(s.jump) != 0) {
        jpeg_destroy_decompress(&s.cinfo);
        return false;
    }
    jpeg_CreateDecompress(&s.cinfo, JPEG_LIB_VERSION, sizeof(jpeg_decompress_struct));
    const bool ok = jpegBody(s, bytes);
    jpeg_destroy_decompress(&s.cinfo);
    return ok;
}

// ---------------------------------------------------------------- PNG

// Deflate expands at most 1032 : 1.
constexpr uint64_t kDeflateRatio = 1032;

// rows lives in the session, not in pngBody, because a longjmp out of libpng skips local
// destructors; decodePng destroys the session normally.
struct PngSession {
    png_structp png = nullptr;
    png_infop info = nullptr;
    std::jmp_buf jump{};
    std::span<const uint8_t> bytes;
    size_t offset = 0;
    const char* reason = nullptr;
    char message[128] = {};
    TextureData* out = nullptr;
    std::vector<png_bytep> rows;
};

[[noreturn]] void pngFail(png_structp png, png_const_charp text) {
    auto* s = static_cast<PngSession*>(png_get_error_ptr(png));
    std::snprintf(s->message, sizeof s->message, "%s", text);
    std::longjmp(s->jump, 1);
}

// Warnings are dropped; only errors fail the decode.
void pngWarn(png_structp, png_const_charp) {}

// offset never exceeds the size, so the subtraction cannot wrap; a short read raises png_error,
// which ends in pngFail.
void pngRead(png_structp png, png_bytep data, size_t length) {
    auto* s = static_cast<PngSession*>(png_get_io_ptr(png));
    if (length > s->bytes.size() - s->offset)
        png_error(png, "truncated data");
    std::memcpy(data, s->bytes.data() + s->offset, length);
    s->offset += length;
}

bool pngBody(PngSession& s) {
    png_structp png = s.png;
    png_infop info = s.info;
    png_set_read_fn(png, &s, pngRead);
    // A damaged chunk of any kind fails the picture, ancillary ones included.
    png_set_crc_action(png, PNG_CRC_ERROR_QUIT, PNG_CRC_ERROR_QUIT);
    png_read_info(png, info);

    png_uint_32 w = 0, h = 0;
    int depth = 0, colour = 0, interlace = 0;
    png_get_IHDR(png, info, &w, &h, &depth, &colour, &interlace, nullptr, nullptr);
    if (!sizeAllowed(w, h)) {
        s.reason = kTooLarge;
        return false;
    }
    // Each row is its bytes plus one filter byte. Example: 16384 x 16384 RGBA at 8 bits is 16384 *
    // 65537 bytes raw, so input under about 1040463 bytes is refused.
    const uint64_t raw = uint64_t{h} * (png_get_rowbytes(png, info) + 1);
    if (raw / kDeflateRatio > s.bytes.size()) {
        s.reason = kTooLittleData;
        return false;
    }
    // A tRNS chunk makes a picture without an alpha channel count as having alpha.
    const bool transparency = png_get_valid(png, info, PNG_INFO_tRNS) != 0;
    const bool alpha = (colour & PNG_COLOR_MASK_ALPHA) != 0 || transparency;

    // These transforms bring every colour type and depth to 8-bit B,G,R,A: palette and grey expand
    // to RGB, tRNS becomes alpha, 16-bit samples scale to 8, and opaque pictures get a 0xFF filler
    // after B,G,R.
    if (colour == PNG_COLOR_TYPE_PALETTE)
        png_set_palette_to_rgb(png);
    if (colour == PNG_COLOR_TYPE_GRAY && depth < 8)
        png_set_expand_gray_1_2_4_to_8(png);
    if (transparency)
        png_set_tRNS_to_alpha(png);
    if (depth == 16)
        png_set_scale_16(png);
    if (colour == PNG_COLOR_TYPE_GRAY || colour == PNG_COLOR_TYPE_GRAY_ALPHA)
        png_set_gray_to_rgb(png);
    png_set_bgr(png);
    if (!alpha)
        png_set_filler(png, 0xFF, PNG_FILLER_AFTER);
    // Lets png_read_image assemble interlaced passes into whole rows.
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    // Four bytes per pixel after the update confirms the transforms reached BGRA.
    if (png_get_rowbytes(png, info) != size_t{w} * 4) {
        s.reason = "unexpected row layout";
        return false;
    }

    startImage(*s.out, w, h, alpha);
    s.rows.resize(h);
    // Row pointers address the single level directly, so libpng writes straight into the output.
    for (png_uint_32 y = 0; y < h; ++y)
        s.rows[y] = s.out->levels[0].data() + size_t{y} * w * 4;
    png_read_image(png, s.rows.data());
    // Reads up to IEND, so damage after the pixels is noticed too.
    png_read_end(png, nullptr);
    return true;
}

bool pngRun(PngSession& s) {
    // The session is the error pointer, so pngFail can find the jump buffer and message buffer.
    s.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &s, pngFail, pngWarn);
    if (s.png == nullptr) {
        s.reason = "out of memory";
        return false;
    }
    s.info = png_create_info_struct(s.png);
    if (s.info == nullptr) {
        png_destroy_read_struct(&s.png, nullptr, nullptr);
        s.reason = "out of memory";
        return false;
    }
    // Reached again on any libpng error; the structs are destroyed on this path as on the normal
    // one.
    if (setjmp(s.jump) != 0) {
        png_destroy_read_struct(&s.png, &s.info, nullptr);
        return false;
    }
    const bool ok = pngBody(s);
    png_destroy_read_struct(&s.png, &s.info, nullptr);
    return ok;
}

// ---------------------------------------------------------------- BMP, TGA

// stb_image's RGBA bytes to our BGRA (little-endian ARGB) texels.
bool takeStbPixels(stbi_uc* pixels, int w, int h, bool alpha, TextureData& out,
                   std::string& error) {
    if (pixels == nullptr) {
        const char* why = stbi_failure_reason();
        error = why ? why : "cannot decode";
        return false;
    }
    startImage(out, uint32_t(w), uint32_t(h), alpha);
    uint8_t* dst = out.levels[0].data();
    const size_t count = size_t(w) * size_t(h);
    // Swaps bytes 0 and 2 of each RGBA texel; without alpha the fourth byte is forced to 255.
    for (size_t i = 0; i < count; ++i) {
        const uint8_t* p = pixels + i * 4;
        dst[i * 4 + 0] = p[2];
        dst[i * 4 + 1] = p[1];
        dst[i * 4 + 2] = p[0];
        dst[i * 4 + 3] = alpha ? p[3] : 255;
    }
    stbi_image_free(pixels);
    return true;
}

bool stbDecode(std::span<const uint8_t> bytes, uint32_t w, uint32_t h, bool alpha, TextureData& out,
               std::string& error) {
    // stb_image takes the length as an int.
    if (bytes.size() > size_t{INT_MAX}) {
        error = "data too large";
        return false;
    }
    int sw = 0, sh = 0, comp = 0;
    stbi_uc* pixels =
        stbi_load_from_memory(bytes.data(), static_cast<int>(bytes.size()), &sw, &sh, &comp, 4);
    // The decoded size must equal the size the header check validated, since the data checks
    // relied on it.
    if (pixels != nullptr && (uint32_t(sw) != w || uint32_t(sh) != h)) {
        stbi_image_free(pixels);
        error = "decoded size differs from the header";
        return false;
    }
    return takeStbPixels(pixels, sw, sh, alpha, out, error);
}

// The BMP header fields stb_image relies on, checked against the data.
struct BmpHeader {
    uint32_t width = 0;
    uint32_t height = 0;
    bool alpha = false;
};

// Reads the 14-byte file header (pixel offset at 10) and the info header after it, whose size at
// 14 picks the layout: 12 bytes has 16-bit sizes, larger ones signed 32-bit sizes plus
// compression.
bool checkBmp(std::span<const uint8_t> b, BmpHeader& out, std::string& error) {
    if (b.size() < 26 || b[0] != 'B' || b[1] != 'M') {
        error = "truncated header";
        return false;
    }
    const uint32_t offset = le32(&b[10]);
    const uint32_t headerSize = le32(&b[14]);
    if (headerSize != 12 && headerSize != 40 && headerSize != 56 && headerSize != 108 &&
        headerSize != 124) {
        error = "unsupported header";
        return false;
    }
    if (b.size() < 14 + size_t{headerSize}) {
        error = "truncated header";
        return false;
    }
    int64_t w, h;
    uint32_t bpp, compression = 0;
    if (headerSize == 12) {
        w = le16(&b[18]);
        h = le16(&b[20]);
        bpp = le16(&b[24]);
    } else {
        w = int32_t(le32(&b[18]));
        h = int32_t(le32(&b[22]));
        bpp = le16(&b[28]);
        compression = le32(&b[30]);
    }
    if (h < 0)
        h = -h;  // rows stored top-down
    if (bpp != 1 && bpp != 4 && bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) {
        error = "unsupported bit count";
        return false;
    }
    // Only uncompressed data, or bit-field masks at 16 or 32 bits, whose size follows from width
    // and depth.
    if (compression != 0 && !(compression == 3 && (bpp == 16 || bpp == 32))) {
        error = "unsupported compression";
        return false;
    }
    if (w <= 0 || !sizeAllowed(uint64_t(w), uint64_t(h))) {
        error = w <= 0 || h == 0 ? "empty picture" : kTooLarge;
        return false;
    }
    // Rows are padded to 4 bytes: width 3 at 24 bits is (72 + 31) / 32 = 3 words, 12 bytes.
    const uint64_t stride = ((uint64_t(w) * bpp + 31) / 32) * 4;
    // Pixels may not start inside the headers and must hold every padded row; the 64-bit sums
    // cannot overflow.
    if (offset < 14 + headerSize || offset + stride * uint64_t(h) > b.size()) {
        error = "truncated pixel data";
        return false;
    }
    out.width = uint32_t(w);
    out.height = uint32_t(h);
    // Alpha counts only where the header declares an alpha mask.
    out.alpha = compression == 3 && headerSize >= 56 && le32(&b[14 + 52]) != 0;
    return true;
}

// A null error pointer lets detectImageKind use this check as a silent probe.
bool checkTga(std::span<const uint8_t> b, BmpHeader& out, std::string* error) {
    auto fail = [&](const char* why) {
        if (error)
            *error = why;
        return false;
    };
    if (b.size() < 18)
        return fail("truncated header");
    // Types 1 to 3 are uncompressed colour-mapped, true-colour and grey pictures; 9 to 11 are
    // their run-length versions.
    const uint32_t idLength = b[0], mapType = b[1], type = b[2];
    const uint32_t mapLength = le16(&b[5]), mapBits = b[7];
    const uint32_t w = le16(&b[12]), h = le16(&b[14]), bpp = b[16];
    if (mapType > 1 ||
        (type != 1 && type != 2 && type != 3 && type != 9 && type != 10 && type != 11))
        return fail("not a TGA picture");
    const bool mapped = type == 1 || type == 9;
    if (mapped != (mapType == 1))
        return fail("colour map does not match the picture type");
    if (mapped ? bpp != 8 && bpp != 16
               : bpp != 8 && bpp != 15 && bpp != 16 && bpp != 24 && bpp != 32)
        return fail("unsupported bit count");
    if (mapType == 1 && mapBits != 15 && mapBits != 16 && mapBits != 24 && mapBits != 32)
        return fail("unsupported colour map");
    if (w == 0 || h == 0)
        return fail("empty picture");
    if (!sizeAllowed(w, h))
        return fail(kTooLarge);
    // Pixels start after the 18-byte header, the ID field and the colour map, whose entries round
    // up to whole bytes.
    const uint64_t start =
        18 + idLength + (mapType ? uint64_t(mapLength) * ((mapBits + 7) / 8) : 0);
    const uint64_t pixels = uint64_t(w) * h;
    if (start > b.size())
        return fail("truncated header");
    const uint64_t texelBytes = (bpp + 7) / 8;
    if (type >= 9) {
        // Walk the run-length packets: the data must cover every pixel.
        uint64_t at = start, covered = 0;
        while (covered < pixels) {
            if (at >= b.size())
                return fail("truncated pixel data");
            const uint8_t packet = b[at++];
            // The low 7 bits give 1 to 128 pixels; a run packet (high bit set) stores one texel, a
            // raw packet count texels. Example: 0x83 at 24 bits covers 4 pixels with 3 data bytes.
            const uint64_t count = (packet & 0x7F) + 1u;
            at += (packet & 0x80) ? texelBytes : count * texelBytes;
            covered += count;
        }
        // The last packet's data may run past the end even though its header byte was in range.
        if (at > b.size())
            return fail("truncated pixel data");
    } else if (start + pixels * texelBytes > b.size()) {
        return fail("truncated pixel data");
    }
    out.width = w;
    out.height = h;
    // Alpha comes from 32-bit texels or from non-zero attribute bits in the descriptor's low four
    // bits.
    out.alpha = bpp == 32 || (b[17] & 0x0F) != 0;
    return true;
}

}  // namespace

ImageKind detectImageKind(std::span<const uint8_t> b) {
    // DDS is checked first; TGA has no signature, so it is tried last.
    if (isDds(b))
        return ImageKind::Dds;
    if (b.size() >= 3 && b[0] == 0xFF && b[1] == 0xD8 && b[2] == 0xFF)
        return ImageKind::Jpeg;
    if (b.size() >= 8 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0)
        return ImageKind::Png;
    if (b.size() >= 2 && b[0] == 'B' && b[1] == 'M')
        return ImageKind::Bmp;
    BmpHeader unused;
    if (checkTga(b, unused, nullptr))
        return ImageKind::Tga;
    return ImageKind::Unknown;
}

const char* imageKindName(ImageKind kind) {
    switch (kind) {
        case ImageKind::Jpeg:
            return "JPEG";
        case ImageKind::Png:
            return "PNG";
        case ImageKind::Bmp:
            return "BMP";
        case ImageKind::Tga:
            return "TGA";
        case ImageKind::Dds:
            return "DDS";
        case ImageKind::Unknown:
            break;
    }
    return "unknown";
}

// out is cleared before the decode and again on failure, so partial pixels never reach the caller.
bool decodeJpeg(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    out = {};
    JpegSession s;
    s.out = &out;
    if (jpegRun(s, bytes))
        return true;
    error = s.reason ? s.reason : s.message;
    out = {};
    return false;
}

bool decodePng(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    out = {};
    PngSession s;
    s.bytes = bytes;
    s.out = &out;
    if (pngRun(s))
        return true;
    error = s.reason ? s.reason : s.message;
    out = {};
    return false;
}

bool decodeBmp(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    out = {};
    BmpHeader header;
    if (!checkBmp(bytes, header, error))
        return false;
    return stbDecode(bytes, header.width, header.height, header.alpha, out, error);
}

bool decodeTga(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    out = {};
    BmpHeader header;
    if (!checkTga(bytes, header, &error))
        return false;
    return stbDecode(bytes, header.width, header.height, header.alpha, out, error);
}

bool decodeImage(std::span<const uint8_t> bytes, TextureData& out, std::string& error) {
    // Inputs over INT32_MAX bytes are refused before any decoder sees them.
    if (bytes.size() > size_t{INT32_MAX}) {
        error = "data too large";
        return false;
    }
    switch (detectImageKind(bytes)) {
        case ImageKind::Jpeg:
            return decodeJpeg(bytes, out, error);
        case ImageKind::Png:
            return decodePng(bytes, out, error);
        case ImageKind::Bmp:
            return decodeBmp(bytes, out, error);
        case ImageKind::Tga:
            return decodeTga(bytes, out, error);
        case ImageKind::Dds:
            return decodeDds(bytes, out, error);
        case ImageKind::Unknown:
            break;
    }
    out = {};
    error = "unknown picture format";
    return false;
}

}  // namespace lumivane::textures
