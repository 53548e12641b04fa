#pragma once
// An overview of rendered frames: thumbnails in a grid, left to right and
// top to bottom, with a thin dark gap between them and around the edge.
// The layout depends only on the frame size and count, so a test can
// compute the sheet's size; thumbnails are box-filtered with integer sums,
// so the same frames always give the same sheet.

#include <cstdint>
#include <vector>

#include "platform/gfx/image.h"

namespace lumivane::tools {

struct ContactSheetLayout {
    // Largest frame count a sheet takes (32 x 32 thumbnails).
    static constexpr std::uint32_t kMaxFrames = 1024;
    static constexpr std::uint32_t kGap = 2;                // pixels
    static constexpr std::uint32_t kGapColor = 0xFF202020;  // also fills unused cells

    std::uint32_t thumbWidth = 0;
    std::uint32_t thumbHeight = 0;
    std::uint32_t columns = 0;
    std::uint32_t rows = 0;
    std::uint32_t width = 0;  // of the whole sheet
    std::uint32_t height = 0;
};

// columns = ceil(sqrt(count)), rows as many as needed; each thumbnail is the
// frame fitted into a square of 2048 / columns pixels (at least 64, at most
// 256) keeping its aspect, never enlarged. count must be 1 ... kMaxFrames.
ContactSheetLayout LayOutContactSheet(std::uint32_t frameWidth, std::uint32_t frameHeight,
                                      std::uint32_t count);

class ContactSheet {
  public:
    // Allocates the whole sheet once; Add() does not allocate.
    ContactSheet(std::uint32_t frameWidth, std::uint32_t frameHeight, std::uint32_t count);

    // Shrinks frame `index` (of the size given above) into its cell.
    void Add(std::uint32_t index, const gfx::Image& frame);

    const ContactSheetLayout& layout() const { return layout_; }
    const gfx::Image& image() const { return sheet_; }

  private:
    ContactSheetLayout layout_;
    std::uint32_t frameWidth_;
    std::uint32_t frameHeight_;
    // Source columns [xStart_[i], xStart_[i + 1]) make thumbnail column i;
    // rows likewise.
    std::vector<std::uint32_t> xStart_;
    std::vector<std::uint32_t> yStart_;
    gfx::Image sheet_;
};

}  // namespace lumivane::tools
