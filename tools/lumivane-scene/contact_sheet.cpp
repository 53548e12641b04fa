/*
 * Lays out a grid of thumbnails from the frame size and count alone, then shrinks each frame into
 * its cell by averaging the block of source pixels behind every thumbnail pixel. The constructor
 * computes the layout, the source span starts for each thumbnail column and row, and a sheet
 * filled with the gap colour. Add then writes one cell per call, in any order. Cells never added
 * keep the gap colour.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cstddef>

namespace lumivane::tools {

namespace {

// Start of each of `parts` spans covering [0, size), plus `size` at the end.
std::vector<std::uint32_t> Spans(std::uint32_t size, std::uint32_t parts) {
    // Example: size 1920 in 256 parts gives starts 0, 7, 15, ..., 1920; the 64-bit product keeps i
    // * size from overflowing.
    std::vector<std::uint32_t> starts(std::size_t{parts} + 1);
    for (std::uint32_t i = 0; i <= parts; ++i) {
        starts[i] = static_cast<std::uint32_t>(std::uint64_t{i} * size / parts);
    }
    return starts;
}

}  // namespace

ContactSheetLayout LayOutContactSheet(std::uint32_t frameWidth, std::uint32_t frameHeight,
                                      std::uint32_t count) {
    ContactSheetLayout layout;
    count = std::clamp<std::uint32_t>(count, 1, ContactSheetLayout::kMaxFrames);
    frameWidth = std::max<std::uint32_t>(frameWidth, 1);
    frameHeight = std::max<std::uint32_t>(frameHeight, 1);

    std::uint32_t columns = 1;
    // Finds the smallest columns whose square reaches count. For 10 frames this gives 4 columns
    // and (10 + 3) / 4 = 3 rows, which leaves two cells unused.
    while (columns * columns < count) {
        ++columns;
    }
    layout.columns = columns;
    layout.rows = (count + columns - 1) / columns;

    // 4 columns give 512, clamped to 256; 32 columns give 64.
    const std::uint32_t box = std::clamp<std::uint32_t>(2048 / columns, 64, 256);
    layout.thumbWidth = frameWidth;
    layout.thumbHeight = frameHeight;
    // Worked: 1920x1080 in a 256 box gives 256 by (1080*256 + 960) / 1920 = 144. With 4 columns
    // and 3 rows the sheet is 4*258+2 = 1034 by 3*146+2 = 440.
    if (frameWidth > box || frameHeight > box) {
        // Scale the longer side to the box, the other side rounded, at least 1.
        const std::uint64_t longer = std::max(frameWidth, frameHeight);
        auto scaled = [&](std::uint64_t side) {
            return std::max<std::uint32_t>(
                1, static_cast<std::uint32_t>((side * box + longer / 2) / longer));
        };
        layout.thumbWidth = scaled(frameWidth);
        layout.thumbHeight = scaled(frameHeight);
    }

    constexpr std::uint32_t gap = ContactSheetLayout::kGap;
    layout.width = layout.columns * (layout.thumbWidth + gap) + gap;
    layout.height = layout.rows * (layout.thumbHeight + gap) + gap;
    return layout;
}

ContactSheet::ContactSheet(std::uint32_t frameWidth, std::uint32_t frameHeight, std::uint32_t count)
    : layout_(LayOutContactSheet(frameWidth, frameHeight, count)),
      frameWidth_(frameWidth),
      frameHeight_(frameHeight),
      xStart_(Spans(frameWidth, layout_.thumbWidth)),
      yStart_(Spans(frameHeight, layout_.thumbHeight)) {
    sheet_.width = layout_.width;
    sheet_.height = layout_.height;
    sheet_.pixels.assign(std::size_t{layout_.width} * layout_.height,
                         ContactSheetLayout::kGapColor);
}

void ContactSheet::Add(std::uint32_t index, const gfx::Image& frame) {
    // Frames of another size and indices past the grid are dropped without a message, so the
    // precomputed spans match every frame that is drawn.
    if (index >= layout_.columns * layout_.rows || frame.width != frameWidth_ ||
        frame.height != frameHeight_ ||
        frame.pixels.size() != std::size_t{frameWidth_} * frameHeight_) {
        return;
    }
    constexpr std::uint32_t gap = ContactSheetLayout::kGap;
    const std::uint32_t left = gap + (index % layout_.columns) * (layout_.thumbWidth + gap);
    const std::uint32_t top = gap + (index / layout_.columns) * (layout_.thumbHeight + gap);
    for (std::uint32_t ty = 0; ty < layout_.thumbHeight; ++ty) {
        std::uint32_t* out = sheet_.pixels.data() + std::size_t{top + ty} * layout_.width + left;
        const std::uint32_t y0 = yStart_[ty];
        const std::uint32_t y1 = yStart_[ty + 1];
        for (std::uint32_t tx = 0; tx < layout_.thumbWidth; ++tx) {
            const std::uint32_t x0 = xStart_[tx];
            const std::uint32_t x1 = xStart_[tx + 1];
            std::uint32_t r = 0, g = 0, b = 0;
            for (std::uint32_t y = y0; y < y1; ++y) {
                const std::uint32_t* in = frame.pixels.data() + std::size_t{y} * frameWidth_;
                for (std::uint32_t x = x0; x < x1; ++x) {
                    r += (in[x] >> 16) & 0xFF;
                    g += (in[x] >> 8) & 0xFF;
                    b += in[x] & 0xFF;
                }
            }
            // n is the block's pixel count; mean rounds to nearest by adding half of n before
            // dividing.
            const std::uint32_t n = (x1 - x0) * (y1 - y0);
            const auto mean = [n](std::uint32_t sum) { return (sum + n / 2) / n; };
            // Reads pixels as 0xAARRGGBB by the shifts above and writes each thumbnail pixel fully
            // opaque, ignoring the frame's alpha.
            out[tx] = 0xFF000000 | (mean(r) << 16) | (mean(g) << 8) | mean(b);
        }
    }
}

}  // namespace lumivane::tools
