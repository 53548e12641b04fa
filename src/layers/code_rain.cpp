/*
 * Runs the code rain's grid and its column writers. The constructor sizes the grid and marks
 * mutating cells, Spawn starts columns and sparkles, and ColumnStep writes into cells. Next scans
 * the cells for drawing and advances their counters. Every random choice goes through Draw, so the
 * order of calls fixes the pattern. BeginFrame resets the scan, and each later Next resumes after
 * the cell it last returned until it returns false.
 */
#include "layers/code_rain.h"

#include <algorithm>

#include "params/scene_random.h"

namespace lumivane {

namespace {

std::uint32_t Draw() {
    return static_cast<std::uint32_t>(SceneRand());
}

}  // namespace

// Returns the chance of the first step whose bound exceeds d. For example, d = 20 stops at {25,
// 25}, one start in 25 draws. From 90 on the chance is 1, and any draw modulo 1 is 0, so an idle
// column always starts.
std::uint32_t SpawnChance(std::uint32_t d) {
    struct Step {
        std::uint32_t below;
        std::uint32_t chance;
    };
    static constexpr Step kSteps[] = {{10, 85}, {15, 60}, {20, 45}, {25, 25}, {30, 20}, {35, 15},
                                      {45, 10}, {50, 8},  {55, 7},  {65, 5},  {80, 3},  {90, 2}};
    for (const Step& step : kSteps) {
        if (d < step.below) {
            return step.chance;
        }
    }
    return 1;
}

// The counts are 64-bit, so they cannot wrap. A 1920 x 1080 picture at size 1 needs 1921 * 1081
// cells, and at size 2 it needs 961 * 541; both are too many. Size 3 gives 641 * 361 = 231401 and
// is returned. Once the size passes both sides the grid is one cell, so the loop ends.
std::uint32_t CodeCellSize(std::uint32_t requested, std::uint32_t pictureWidth,
                           std::uint32_t pictureHeight) {
    std::uint32_t size = std::max(requested, 1u);
    const auto cellsFor = [&](std::uint32_t s) {
        return (std::uint64_t{pictureWidth} / s + 1) * (std::uint64_t{pictureHeight} / s + 1);
    };
    while (cellsFor(size) > kMaxCodeCells) {
        ++size;
    }
    return size;
}

// The extra column and row cover partial cells at the edges. startMode 0 starts columns at the
// top, 1 at random rows, and any other value picks per column. glyphCount is at least 1, so the
// modulo on it never divides by zero.
CodeRain::CodeRain(const CodeRainSettings& settings, std::uint32_t width, std::uint32_t height)
    : pictureWidth(width),
      pictureHeight(height),
      cellSize(CodeCellSize(settings.cellSize, width, height)),
      startMode(settings.startMode),
      density(settings.density),
      mutations(settings.mutations),
      sparkle(settings.sparkle != 0),
      columns(width / cellSize + 1),
      rows(height / cellSize + 1),
      cells(std::size_t{columns} * rows, 0),
      columnState(columns),
      randomStart(settings.startMode != 0),
      mixedStart(settings.startMode != 1),
      glyphCount(std::max(settings.glyphCount, 1u)) {
    MutationReset();
}

void CodeRain::MutationReset() {
    for (std::uint32_t& cell : cells) {
        cell &= ~kMutating;
    }
    // The stored count is unsigned: 0 would make "count - 1" endless.
    const std::uint64_t marks =
        std::min<std::uint64_t>(mutations > 0 ? mutations - 1 : 0, cells.size());
    for (std::uint64_t k = 0; k < marks; ++k) {
        const std::uint32_t column = Draw() % columns;
        const std::uint32_t row = Draw() % rows;
        Cell(column, row) |= kMutating;
    }
}

void CodeRain::Write(std::int32_t row, std::uint32_t glyph, std::uint32_t column) {
    if (row >= static_cast<std::int32_t>(rows)) {
        return;
    }
    std::uint32_t* target = nullptr;
    if (row < 0) {
        // Works bottom up, so each cell copies its neighbour above before that one changes; with
        // one row nothing scrolls.
        for (std::uint32_t c = rows - 1; c >= 1; --c) {
            std::uint32_t& cell = Cell(column, c);
            const std::uint32_t above = Cell(column, c - 1);
            if (Glyph(cell) != 0 && Glyph(above) == 0) {
                cell = WithCounter(cell, -1);  // the end of a trail starts fading
            } else {
                // Only the glyph and counter move down; the dirty and mutating bits stay, so
                // mutation marks belong to grid places.
                cell = (cell & ~(kGlyphBits | 0xFF00u)) | (above & (kGlyphBits | 0xFF00u));
            }
            cell |= kDirty;
        }
        target = &Cell(column, 0);
    } else {
        target = &Cell(column, static_cast<std::uint32_t>(row));
    }
    *target = (*target & ~kGlyphBits) | glyph | kDirty;
    if (glyph != 0) {
        // A glyph scrolled in at the top starts as trail (0), and one written at a fixed row
        // flares for 1 or 2 frames. A blank keeps the old counter.
        const std::int32_t counter = row < 0 ? 0 : 1 + static_cast<std::int32_t>(Draw() % 2);
        *target = WithCounter(*target, counter);
    }
}

void CodeRain::ColumnStep(bool throttled) {
    for (std::uint32_t column = 0; column < columns; ++column) {
        ColumnState& s = columnState[column];
        if (s.delay > 0) {
            --s.delay;
        } else {
            if (s.remaining <= 0) {
                // With remaining spent, the column writes blanks and erases as it goes. A
                // throttled step still spends one glyph of remaining.
                Write(s.row, 0, column);
            } else {
                Write(s.row, throttled ? 0 : Draw() % glyphCount + 1, column);
                --s.remaining;
            }
            if (s.row >= 0) {
                ++s.row;
            }
        }
        // Whether waiting or not, one column step in 10 draws a new delay of 0 to 8. Summing two
        // draws makes middle values likelier.
        if (Draw() % 10 == 0) {
            const std::uint32_t r1 = Draw();
            const std::uint32_t r2 = Draw();
            s.delay = static_cast<std::int32_t>(r1 % 5 + r2 % 5);
        }
    }
}

void CodeRain::Spawn() {
    if (sparkle && columns >= 2) {
        // With 641 columns and divisor 10 the draw is below 3200, so n runs from -1 to 318;
        // because it is signed, -1 skips the loop.
        const std::int64_t n =
            static_cast<std::int64_t>(Draw() % (columns / 2 * sparkleDivisor)) / sparkleDivisor - 1;
        for (std::int64_t k = 0; k < n; ++k) {
            const std::uint32_t column = Draw() % columns;
            std::uint32_t& cell = Cell(column, Draw() % rows);
            if (Glyph(cell) != 0 && Counter(cell) == 0) {
                cell = WithCounter(cell, static_cast<std::int32_t>(Draw() % 20)) | kDirty;
            }
        }
    }
    const std::uint32_t chance = SpawnChance(density);
    for (ColumnState& s : columnState) {
        if (s.remaining > 0 || Draw() % chance != 0) {
            continue;
        }
        // A run is 3 to rows + 2 glyphs long, but 3 starts in 4 set it back to 0 below, which
        // makes an eraser column.
        s.remaining = static_cast<std::int32_t>(Draw() % rows + 3);
        const std::uint32_t r1 = Draw();
        const std::uint32_t r2 = Draw();
        s.delay = static_cast<std::int32_t>(r1 % 5 + r2 % 5);
        if ((Draw() & 3) != 0) {
            s.remaining = 0;  // an eraser column
        }
        const bool random = randomStart && mixedStart ? Draw() % 2 == 1 : randomStart;
        s.row = random ? static_cast<std::int32_t>(Draw() % std::max(rows / 2, 1u)) : -1;
    }
    if (Draw() % 500 == 0) {
        MutationReset();
    }
}

void CodeRain::BeginFrame() {
    emittedBefore = emitted;
    emitted = 0;
    scanColumn = 0;
    scanRow = 0;
}

bool CodeRain::Next(float left, float top, float half, float halfV, EmittedGlyph& out) {
    while (scanRow < rows) {
        const std::uint32_t column = scanColumn;
        const std::uint32_t row = scanRow;
        if (++scanColumn == columns) {
            scanColumn = 0;
            ++scanRow;
        }
        std::uint32_t& cell = Cell(column, row);
        const std::uint32_t glyph = Glyph(cell);
        if (glyph == 0) {
            continue;
        }
        const std::int32_t counter = Counter(cell);
        out.x = half + left + static_cast<float>(column) * 2 * half;
        out.y = halfV + top + static_cast<float>(row) * 2 * halfV;
        // Glyph g of n takes the strip's g-th slice; for example, glyph 3 of 4 takes v from 0.5 to
        // 0.75.
        out.v0 = static_cast<float>(glyph - 1) / static_cast<float>(glyphCount);
        out.v1 = static_cast<float>(glyph) / static_cast<float>(glyphCount);
        out.kind = counter > 0 || (cell & kMutating) != 0 ? 2 : (counter == 0 ? 1 : 0);
        out.row = row;
        out.column = column;
        // Only dirty cells advance. A flare counts down one per frame, and a fading counter rises
        // to -1, at which point the cell empties. A cell at counter 0 stays dirty only if the
        // mutation step below sets the bit again.
        if ((cell & kDirty) != 0) {
            cell &= ~kDirty;
            if (counter > 0) {
                cell = WithCounter(cell, counter - 1) | kDirty;
            } else if (counter < 0) {
                // A fading glyph goes at its last step.
                cell = counter == -1 ? WithCounter(cell & ~kGlyphBits, 0) | kDirty
                                     : WithCounter(cell, counter + 1) | kDirty;
            }
            // Checked after the fade so an emptied cell stays empty; the new glyph replaces the
            // one just emitted.
            if ((cell & kMutating) != 0 && Glyph(cell) != 0) {
                cell = (cell & ~kGlyphBits) | (Draw() % glyphCount) | kDirty;
            }
        }
        ++emitted;
        return true;
    }
    return false;
}

}  // namespace lumivane
