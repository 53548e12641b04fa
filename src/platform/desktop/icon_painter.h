#pragma once
// Paints desktop icons into a picture of the wallpaper's size with real alpha: each file's
// themed icon (GTK's icon theme) or its thumbnail, and its label (Pango: centred, at most two
// lines, ellipsised, white with a dark shadow so it reads on any picture), a selection
// highlight, and the rubber band of a selection being dragged out. Only the rectangles it is
// asked to paint change; CopyOut() hands them over as straight-alpha 0xAARRGGBB words.
//
// Contract: main thread. Icons come from the default screen's theme when GTK runs on a
// display, else from the Adwaita theme read without one (tests, benchmarks). An icon that
// cannot be found is drawn as a plain page; nothing here fails.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/desktop/desktop_folder.h"
#include "platform/gfx/image.h"
#include "platform/gfx/types.h"

namespace lumivane::desk {

struct TileLook {
    bool selected = false;
    bool focused = false;  // the keyboard's place
    bool dragged = false;  // drawn half transparent while it moves
};

struct TileMetrics {
    int cellWidth = 96;
    int cellHeight = 100;
    int iconSize = 48;
};

class IconPainter {
  public:
    explicit IconPainter(TileMetrics metrics = {});
    ~IconPainter();
    IconPainter(const IconPainter&) = delete;
    IconPainter& operator=(const IconPainter&) = delete;

    const TileMetrics& metrics() const { return metrics_; }
    // A new, fully transparent canvas.
    void SetCanvasSize(std::uint32_t width, std::uint32_t height);
    void Clear(const gfx::Rect& area);
    // One file's tile in the cell whose top-left corner is (x, y), clipped to `clip`.
    void PaintTile(const DesktopEntry& entry, int x, int y, TileLook look, const gfx::Rect& clip);
    void PaintBand(const gfx::Rect& band, const gfx::Rect& clip);
    // The canvas inside `area` into `image` (same size as the canvas).
    void CopyOut(const gfx::Rect& area, gfx::Image& image) const;

  private:
    struct Impl;
    TileMetrics metrics_;
    std::unique_ptr<Impl> impl_;
};

}  // namespace lumivane::desk
