/*
 * Turns read-back images upside down in place and encodes them as 8-bit RGBA PNG files through
 * libpng's simplified write API.
 */
#include "platform/gfx/image.h"

#include <png.h>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace lumivane::gfx {

void flipRows(Image& image) {
    // row(y) is an iterator to the first pixel of row y, so row(y + 1) is that row's end.
    const auto row = [&](uint32_t y) {
        return image.pixels.begin() + static_cast<ptrdiff_t>(size_t{y} * image.width);
    };
    // Swaps rows from the two ends toward the middle: height 5 swaps rows 0 and 4, then 1 and 3,
    // and leaves row 2 in place.
    for (uint32_t y = 0; y < image.height / 2; ++y)
        std::swap_ranges(row(y), row(y + 1), row(image.height - 1 - y));
}

bool writePng(const Image& image, const std::string& path) {
    if (image.empty())
        return false;
    // Splits each 0xAARRGGBB word into R, G, B, A bytes in the order PNG_FORMAT_RGBA expects.
    std::vector<uint8_t> rgba(image.pixels.size() * 4);
    for (size_t i = 0; i < image.pixels.size(); ++i) {
        const uint32_t p = image.pixels[i];
        rgba[4 * i + 0] = static_cast<uint8_t>(p >> 16);
        rgba[4 * i + 1] = static_cast<uint8_t>(p >> 8);
        rgba[4 * i + 2] = static_cast<uint8_t>(p);
        rgba[4 * i + 3] = static_cast<uint8_t>(p >> 24);
    }
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    png.width = image.width;
    png.height = image.height;
    png.format = PNG_FORMAT_RGBA;
    // A row stride of 0 lets libpng derive it from the width.
    const int ok = png_image_write_to_file(&png, path.c_str(), 0, rgba.data(), 0, nullptr);
    png_image_free(&png);
    return ok != 0;
}

}  // namespace lumivane::gfx
