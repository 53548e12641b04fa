#include "frame_png.h"

#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdint>
#include <cstdio>

namespace lumivane::tools {

namespace {

// libpng reports errors by longjmp back to here, so this frame holds no
// object with a destructor.
bool WriteRows(png_structp png, png_infop info, std::FILE* file, const gfx::Image& image) {
    if (setjmp(png_jmpbuf(png))) {
        return false;
    }
    png_init_io(png, file);
    png_set_IHDR(png, info, image.width, image.height, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // A 0xAARRGGBB word is B, G, R, A in memory on a little-endian machine
    // and A, R, G, B on a big-endian one; the A byte is dropped.
    if constexpr (std::endian::native == std::endian::little) {
        png_set_bgr(png);
        png_set_filler(png, 0, PNG_FILLER_AFTER);
    } else {
        png_set_filler(png, 0, PNG_FILLER_BEFORE);
    }
    const std::uint32_t* row = image.pixels.data();
    for (std::uint32_t y = 0; y < image.height; ++y, row += image.width) {
        png_write_row(png, reinterpret_cast<png_const_bytep>(row));
    }
    png_write_end(png, nullptr);
    return true;
}

}  // namespace

bool WriteFramePng(const gfx::Image& image, const std::string& path) {
    if (image.empty() || image.pixels.size() != std::size_t{image.width} * image.height) {
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = info != nullptr && WriteRows(png, info, file, image);
    png_destroy_write_struct(&png, &info);
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::remove(path.c_str());
    }
    return ok;
}

}  // namespace lumivane::tools
