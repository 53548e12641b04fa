#pragma once
// The desktop's icon grid: cells of one size laid out from the top-left corner of the icon
// area (the primary monitor, in the scene's pixels), filled column by column as desktops do.
// Kept positions are pixel offsets of a cell's corner from the area's corner, so a grid of
// another cell size or monitor still finds the nearest cell. Pure arithmetic.

#include "platform/desktop/desktop_folder.h"
#include "platform/gfx/types.h"

namespace lumivane {

struct Cell {
    int column = 0;
    int row = 0;
    friend bool operator==(const Cell&, const Cell&) = default;
};

class IconGrid {
  public:
    IconGrid() = default;
    IconGrid(const gfx::Rect& area, int cellWidth, int cellHeight);

    const gfx::Rect& area() const { return area_; }
    int columns() const { return columns_; }
    int rows() const { return rows_; }
    int cellCount() const { return columns_ * rows_; }

    // Column-major order: down the first column, then the next.
    int Index(Cell cell) const { return cell.column * rows_ + cell.row; }
    Cell CellOf(int index) const { return {index / rows_, index % rows_}; }
    gfx::Rect CellRect(Cell cell) const;
    // The cell under a point, or the nearest one when it lies outside the grid.
    Cell NearestCell(int x, int y) const;
    bool Contains(int x, int y) const;

    desk::IconPosition OffsetOf(Cell cell) const;
    Cell CellFromOffset(desk::IconPosition offset) const;

  private:
    gfx::Rect area_{};
    int margin_ = 0;
    int cellWidth_ = 1;
    int cellHeight_ = 1;
    int columns_ = 0;
    int rows_ = 0;
};

}  // namespace lumivane
