/*
 * Splits the icon area, less a fixed margin, into equal cells and maps between cells, pixel
 * rectangles and kept offsets from the area's corner; NearestCell serves both pointer hits and
 * offsets.
 */
#include "desktop/icon_grid.h"

#include <algorithm>

namespace lumivane {

namespace {
constexpr int kMargin = 8;  // free space along the area's edges
}

IconGrid::IconGrid(const gfx::Rect& area, int cellWidth, int cellHeight)
    : area_(area),
      margin_(kMargin),
      cellWidth_(std::max(cellWidth, 1)),
      cellHeight_(std::max(cellHeight, 1)) {
    // Only whole cells count: an area 1000 wide with 100-pixel cells gives (1000 - 16) / 100 = 9
    // columns.
    columns_ = std::max(0, (area.right - area.left - 2 * margin_) / cellWidth_);
    rows_ = std::max(0, (area.bottom - area.top - 2 * margin_) / cellHeight_);
    // A grid with no columns or no rows has no cells at all, which NearestCell and Contains test
    // before anything else.
    if (columns_ == 0 || rows_ == 0) {
        columns_ = rows_ = 0;
    }
}

gfx::Rect IconGrid::CellRect(Cell cell) const {
    const int left = area_.left + margin_ + cell.column * cellWidth_;
    const int top = area_.top + margin_ + cell.row * cellHeight_;
    return {left, top, left + cellWidth_, top + cellHeight_};
}

Cell IconGrid::NearestCell(int x, int y) const {
    if (cellCount() == 0) {
        return {};
    }
    // Points before the first cell clamp to 0 and points past the last clamp to count - 1, so with
    // 9 columns an x far to the right still gives column 8.
    const auto clampTo = [](int v, int count) { return std::clamp(v, 0, count - 1); };
    const int dx = x - area_.left - margin_;
    const int dy = y - area_.top - margin_;
    return {clampTo(dx < 0 ? -1 : dx / cellWidth_, columns_),
            clampTo(dy < 0 ? -1 : dy / cellHeight_, rows_)};
}

bool IconGrid::Contains(int x, int y) const {
    return cellCount() > 0 && x >= area_.left + margin_ &&
           x < area_.left + margin_ + columns_ * cellWidth_ && y >= area_.top + margin_ &&
           y < area_.top + margin_ + rows_ * cellHeight_;
}

// The offset includes the margin: with 100-pixel cells, cell (1, 0) gives {108, 8}, and
// CellFromOffset turns {108, 8} back into column 1 through dx = 150.
desk::IconPosition IconGrid::OffsetOf(Cell cell) const {
    const gfx::Rect r = CellRect(cell);
    return {r.left - area_.left, r.top - area_.top};
}

Cell IconGrid::CellFromOffset(desk::IconPosition offset) const {
    // The cell whose corner is nearest: the centre of a cell-sized box at the offset.
    return NearestCell(area_.left + offset.x + cellWidth_ / 2,
                       area_.top + offset.y + cellHeight_ / 2);
}

}  // namespace lumivane
