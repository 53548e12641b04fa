#pragma once
// The matrix code layer's simulation: a grid of cells over the picture, each
// a 32-bit word (bits 0-7 glyph number, 0 empty; bits 8-15 a signed counter:
// frames of flare left when positive, fading when negative; bit 16 dirty;
// bit 17 mutating), and per column a small state machine that writes glyphs
// or blanks into it. Advanced once per drawn frame with the scene's random
// generator; CPU only. Main thread only.

#include <cstdint>
#include <vector>

namespace lumivane {

// The values the code rain is created from; the layer copies its parameters in.
struct CodeRainSettings {
    std::uint32_t cellSize = 16;
    std::uint32_t density = 20;
    std::uint32_t mutations = 10;
    std::int32_t sparkle = 0;
    std::int32_t startMode = 0;
    std::uint32_t glyphCount = 1;
};

// At most this many cells (and glyph quads): a larger grid (glyph size 1 on
// a large picture) takes a larger cell size.
inline constexpr std::uint64_t kMaxCodeCells = 262144;

// One visible glyph: its cell centre in screen pixels, its v range in the
// glyph strip, kind 2 head, 1 trail, 0 fading.
struct EmittedGlyph {
    float x = 0;
    float y = 0;
    float v0 = 0;
    float v1 = 0;
    std::int32_t kind = 0;
    std::uint32_t row = 0;
    std::uint32_t column = 0;
};

// How often (1 in the chance) an idle column starts at a density of 1 to 100.
std::uint32_t SpawnChance(std::uint32_t density);

// The cell size a grid over the picture uses: `requested` (0 taken as 1),
// raised until the grid holds at most kMaxCodeCells cells.
std::uint32_t CodeCellSize(std::uint32_t requested, std::uint32_t pictureWidth,
                           std::uint32_t pictureHeight);

class CodeRain {
  public:
    static constexpr std::uint32_t kGlyphBits = 0xFF;
    static constexpr std::uint32_t kDirty = 1u << 16;
    static constexpr std::uint32_t kMutating = 1u << 17;

    struct ColumnState {
        std::int32_t remaining = 0;  // glyphs still to write
        std::int32_t delay = 0;      // frames to wait
        std::int32_t row = 0;        // write position; -1 writes at the top and scrolls
    };

    CodeRain(const CodeRainSettings& settings, std::uint32_t pictureWidth,
             std::uint32_t pictureHeight);

    std::uint32_t pictureWidth = 0;
    std::uint32_t pictureHeight = 0;
    std::uint32_t cellSize = 1;
    std::int32_t startMode = 0;
    std::uint32_t density = 1;
    std::uint32_t mutations = 0;
    bool sparkle = false;
    std::uint32_t sparkleDivisor = 10;
    bool fade = true;
    std::uint32_t columns = 1;
    std::uint32_t rows = 1;
    std::vector<std::uint32_t> cells;  // row by row
    std::vector<ColumnState> columnState;
    bool randomStart = false;
    bool mixedStart = false;
    std::uint32_t glyphCount = 1;
    std::uint32_t scanColumn = 0;
    std::uint32_t scanRow = 0;
    std::uint32_t emitted = 0;
    std::uint32_t emittedBefore = 0;

    std::uint32_t& Cell(std::uint32_t column, std::uint32_t row) {
        return cells[std::size_t{row} * columns + column];
    }
    static std::uint32_t Glyph(std::uint32_t cell) { return cell & kGlyphBits; }
    static std::int32_t Counter(std::uint32_t cell) {
        return static_cast<std::int8_t>((cell >> 8) & 0xFF);
    }
    static std::uint32_t WithCounter(std::uint32_t cell, std::int32_t counter) {
        return (cell & ~0xFF00u) | ((static_cast<std::uint32_t>(counter) & 0xFF) << 8);
    }

    // Mutation flags cleared, then set on `mutations` - 1 random cells (none
    // for 0 or 1; at most one try per cell).
    void MutationReset();
    // Writes `glyph` (0 a blank) at `row` of `column`; a row below 0 scrolls
    // the column down by one and writes at the top.
    void Write(std::int32_t row, std::uint32_t glyph, std::uint32_t column);
    // Every column's step; throttled columns write blanks.
    void ColumnStep(bool throttled);
    // Sparkles, new columns, now and then a new set of mutating cells.
    void Spawn();
    // The frame's start: counts and scan position reset.
    void BeginFrame();
    // The next cell with a glyph, from where the scan stopped, placed on a
    // screen whose picture starts at (left, top) with half cell sizes (half,
    // halfV); its counters advance. False when no cell is left.
    bool Next(float left, float top, float half, float halfV, EmittedGlyph& out);
};

}  // namespace lumivane
