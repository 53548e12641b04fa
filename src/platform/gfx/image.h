#pragma once
// A read-back image: 0xAARRGGBB words, row 0 at the top.

#include <cstdint>
#include <string>
#include <vector>

namespace lumivane::gfx {

struct Image {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint32_t> pixels;

    uint32_t at(uint32_t x, uint32_t y) const { return pixels[size_t{y} * width + x]; }
    bool empty() const { return pixels.empty(); }
};

// Turns the image upside down: OpenGL reads framebuffers bottom row first.
void flipRows(Image& image);

// Writes an 8-bit RGBA PNG. False when the file cannot be written.
bool writePng(const Image& image, const std::string& path);

}  // namespace lumivane::gfx
