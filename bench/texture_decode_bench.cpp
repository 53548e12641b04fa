// Picture decoding at start-up size: a 1920 x 1080 photo-like picture (smooth
// gradients with fine noise, as a wallpaper photograph compresses) encoded at
// bench start as baseline JPEG, progressive JPEG and RGB PNG, then decoded by
// the texture loader's decoders. Bytes/s counts the compressed input;
// "Mpixel/s" the decoded pixels. The encoded files are left in the temporary
// directory (named in the context) so command-line decoders can be timed on
// the same bytes. The full load adds the enlargement to 2048 x 2048.

#include <benchmark/benchmark.h>

#include <jpeglib.h>
#include <png.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/gfx/null_device.h"
#include "platform/gfxutil/image_decode.h"
#include "platform/gfxutil/texture_loader.h"

namespace {

using namespace lumivane;
using namespace lumivane::textures;

// 1920 x 1080 is 2 073 600 pixels and 6 220 800 RGB bytes; the encoders and the Mpixel/s counter
// all use this size.
constexpr uint32_t kWidth = 1920;
constexpr uint32_t kHeight = 1080;

// Builds the same interleaved RGB picture on every run, so that encoded sizes and decode times
// compare between runs. Each channel is one slow sine or cosine wave over the normalised
// coordinates, plus per-pixel noise.
std::vector<uint8_t> photoRgb() {
    std::vector<uint8_t> rgb(size_t{kWidth} * kHeight * 3);
    uint32_t state = 12345;
    for (uint32_t y = 0; y < kHeight; ++y) {
        for (uint32_t x = 0; x < kWidth; ++x) {
            // A linear congruential step from a fixed seed. Bits 16 to 19 give 0 to 15, and
            // subtracting 8 gives noise from -8 to 7, added to all three channels of the pixel.
            state = state * 214013 + 2531011;
            const int noise = int((state >> 16) & 15) - 8;
            const double fx = x / double(kWidth), fy = y / double(kHeight);
            const double r = 128 + 100 * std::sin(fx * 6.0 + fy * 2.0);
            const double g = 120 + 90 * std::cos(fy * 5.0 - fx * 1.5);
            const double b = 110 + 80 * std::sin((fx + fy) * 9.0);
            uint8_t* p = &rgb[(size_t{y} * kWidth + x) * 3];
            p[0] = uint8_t(std::clamp(int(r) + noise, 0, 255));
            p[1] = uint8_t(std::clamp(int(g) + noise, 0, 255));
            p[2] = uint8_t(std::clamp(int(b) + noise, 0, 255));
        }
    }
    return rgb;
}

// Compresses at quality 90 into a buffer that libjpeg allocates, then copies it into a vector.
// When progressive is set, jpeg_simple_progression spreads the image over several scans.
std::vector<uint8_t> encodeJpeg(const std::vector<uint8_t>& rgb, bool progressive) {
    jpeg_compress_struct ci{};
    jpeg_error_mgr err{};
    ci.err = jpeg_std_error(&err);
    jpeg_CreateCompress(&ci, JPEG_LIB_VERSION, sizeof(ci));
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&ci, &buffer, &size);
    ci.image_width = kWidth;
    ci.image_height = kHeight;
    ci.input_components = 3;
    ci.in_color_space = JCS_RGB;
    // The defaults must come after in_color_space is set, because libjpeg derives the colour
    // conversion from it.
    jpeg_set_defaults(&ci);
    jpeg_set_quality(&ci, 90, TRUE);
    if (progressive)
        jpeg_simple_progression(&ci);
    jpeg_start_compress(&ci, TRUE);
    while (ci.next_scanline < ci.image_height) {
        // libjpeg takes non-const rows but only reads the input, so the const_cast leaves rgb
        // unchanged.
        JSAMPROW row = const_cast<uint8_t*>(&rgb[size_t{ci.next_scanline} * kWidth * 3]);
        jpeg_write_scanlines(&ci, &row, 1);
    }
    jpeg_finish_compress(&ci);
    // The size is final only after jpeg_finish_compress. The bytes are copied before the buffer is
    // released with free, as jpeg_mem_dest allocated it with malloc.
    std::vector<uint8_t> out(buffer, buffer + size);
    jpeg_destroy_compress(&ci);
    std::free(buffer);
    return out;
}

// libpng's write callback: appends each chunk of encoded bytes to the vector that encodePng
// registered as the I/O pointer.
void pngWrite(png_structp png, png_bytep data, size_t length) {
    auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}
void pngFlush(png_structp) {}

std::vector<uint8_t> encodePng(const std::vector<uint8_t>& rgb) {
    std::vector<uint8_t> out;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png_create_info_struct(png);
    png_set_write_fn(png, &out, pngWrite, pngFlush);
    png_set_IHDR(png, info, kWidth, kHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (uint32_t y = 0; y < kHeight; ++y)
        png_write_row(png, &rgb[size_t{y} * kWidth * 3]);
    png_write_end(png, info);
    png_destroy_write_struct(&png, &info);
    return out;
}

// Holds the three encodings of one picture, so every benchmark decodes the same bytes. The
// constructor also writes them to the temporary directory.
struct Pictures {
    std::vector<uint8_t> jpeg, progressive, png;

    Pictures() {
        const std::vector<uint8_t> rgb = photoRgb();
        jpeg = encodeJpeg(rgb, false);
        progressive = encodeJpeg(rgb, true);
        png = encodePng(rgb);
        const auto dir = std::filesystem::temp_directory_path();
        save(dir / "lumivane-bench-1080p.jpg", jpeg);
        save(dir / "lumivane-bench-1080p-progressive.jpg", progressive);
        save(dir / "lumivane-bench-1080p.png", png);
        benchmark::AddCustomContext("pictures", (dir / "lumivane-bench-1080p.{jpg,png}").string());
    }
    static void save(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
};

// Built on first use, inside a benchmark but before its timed loop starts, so the encoding is not
// timed. The static keeps one copy for the whole run.
const Pictures& pictures() {
    static const Pictures p;
    return p;
}

// The decoder is a template argument, so each benchmark calls it directly. TextureData and the
// error string are created inside the loop, so their allocation is timed along with the decode.
template <bool (*Decode)(std::span<const uint8_t>, TextureData&, std::string&)>
void decodeBench(benchmark::State& bench, const std::vector<uint8_t>& bytes) {
    for (auto _ : bench) {
        TextureData data;
        std::string error;
        if (!Decode(bytes, data, error))
            bench.SkipWithError(error.c_str());
        benchmark::DoNotOptimize(data.levels.data());
    }
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
    // Each iteration decodes 1920 * 1080 * 1e-6 = 2.0736 Mpixel. kIsRate divides by the elapsed
    // time, so a 20 ms decode reads about 104 Mpixel/s.
    bench.counters["Mpixel/s"] = benchmark::Counter(
        double(kWidth) * kHeight * 1e-6 * double(bench.iterations()), benchmark::Counter::kIsRate);
}

void BM_DecodeJpegBaseline(benchmark::State& bench) {
    decodeBench<decodeJpeg>(bench, pictures().jpeg);
}
void BM_DecodeJpegProgressive(benchmark::State& bench) {
    decodeBench<decodeJpeg>(bench, pictures().progressive);
}
void BM_DecodePng(benchmark::State& bench) {
    decodeBench<decodePng>(bench, pictures().png);
}

// Decode, enlarge to 2048 x 2048 with the triangle filter, create the texture.
void BM_LoadTextureJpeg(benchmark::State& bench) {
    gfx::NullDevice device(16, 16);
    const std::vector<uint8_t>& bytes = pictures().jpeg;
    for (auto _ : bench) {
        TextureInfo info = loadTextureFromBytes(device, bytes);
        if (!info.texture)
            bench.SkipWithError("load failed");
        benchmark::DoNotOptimize(info.texture.object());
    }
    // Counts the same compressed bytes as BM_DecodeJpegBaseline, so the gap between the two rates
    // shows the cost of enlarging and creating the texture.
    bench.SetBytesProcessed(int64_t(bench.iterations()) * int64_t(bytes.size()));
}

BENCHMARK(BM_DecodeJpegBaseline)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodeJpegProgressive)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DecodePng)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LoadTextureJpeg)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
