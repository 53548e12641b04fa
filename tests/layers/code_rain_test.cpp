// The matrix code layer's rain: how columns write and scroll, how glyphs
// flare, fade and leave, where they are emitted, and settings that would
// overflow or never end.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "layers/code_rain.h"
#include "params/scene_random.h"

namespace lumivane {
namespace {

CodeRain MakeRain(std::uint32_t width, std::uint32_t height, std::int32_t startMode = 0,
                  std::uint32_t density = 100) {
    CodeRainSettings settings;
    settings.cellSize = 16;
    settings.density = density;
    settings.mutations = 0;
    settings.startMode = startMode;
    settings.glyphCount = 18;
    return CodeRain(settings, width, height);
}

TEST(CodeRain, SpawnChanceFollowsDensity) {
    const std::pair<std::uint32_t, std::uint32_t> cases[] = {{1, 85},  {9, 85}, {10, 60}, {20, 25},
                                                             {44, 10}, {64, 5}, {65, 3},  {89, 2},
                                                             {90, 1},  {100, 1}};
    for (const auto& [density, chance] : cases) {
        EXPECT_EQ(SpawnChance(density), chance) << density;
    }
}

// A 1024 x 768 picture with 16-pixel cells: 65 x 49 cells.
TEST(CodeRain, GridCoversThePictureWithOneSpareCellEachWay) {
    const CodeRain rain = MakeRain(1024, 768);
    EXPECT_EQ(rain.columns, 65u);
    EXPECT_EQ(rain.rows, 49u);
    EXPECT_EQ(rain.cells.size(), 65u * 49u);
}

// A scrolling column (row -1) moves its glyphs down one row per write; a
// blank at the top makes the glyph below it start fading. A glyph written at
// a row flares for 1 or 2 frames as a head, then stays as a trail glyph.
TEST(CodeRain, ColumnsScrollFlareAndFade) {
    CodeRain rain = MakeRain(8, 40);  // one column, three rows
    ASSERT_EQ(rain.columns, 1u);
    ASSERT_EQ(rain.rows, 3u);
    rain.Write(-1, 5, 0);
    rain.Write(-1, 7, 0);
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 0)), 7u);
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 5u);
    EXPECT_EQ(CodeRain::Counter(rain.Cell(0, 0)), 0);
    rain.Write(-1, 0, 0);  // a blank enters at the top
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 7u);
    EXPECT_EQ(CodeRain::Counter(rain.Cell(0, 1)), 0);
    rain.Write(-1, 0, 0);  // and reaches the glyph below it
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 0)), 0u);
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 7u);
    EXPECT_EQ(CodeRain::Counter(rain.Cell(0, 1)), -1) << "the trail's end fades";
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 2)), 7u);

    // Emitted: the fading glyph at half brightness (kind 0), then it is gone.
    rain.BeginFrame();
    EmittedGlyph glyph;
    std::vector<std::int32_t> kinds;
    while (rain.Next(100, 50, 4, 6, glyph)) {
        kinds.push_back(glyph.kind);
    }
    EXPECT_EQ(kinds, (std::vector<std::int32_t>{0, 1}));
    EXPECT_EQ(CodeRain::Glyph(rain.Cell(0, 1)), 0u);

    CodeRain fresh = MakeRain(8, 40);
    fresh.Write(1, 9, 0);
    const std::int32_t flare = CodeRain::Counter(fresh.Cell(0, 1));
    EXPECT_TRUE(flare == 1 || flare == 2) << flare;
    for (std::int32_t frame = 0; frame <= flare; ++frame) {
        fresh.BeginFrame();
        ASSERT_TRUE(fresh.Next(100, 50, 4, 6, glyph));
        EXPECT_EQ(glyph.kind, frame < flare ? 2 : 1) << frame;
    }
    // Cell centre: half + left + column 2 half, halfV + top + row 2 halfV;
    // glyph 9 of 18 is the v range [8/18, 9/18].
    EXPECT_FLOAT_EQ(glyph.x, 104);
    EXPECT_FLOAT_EQ(glyph.y, 50 + 6 + 12);
    EXPECT_FLOAT_EQ(glyph.v0, 8.0f / 18);
    EXPECT_FLOAT_EQ(glyph.v1, 9.0f / 18);
}

// With the generator seeded, the rain plays the same every time; glyph
// numbers stay within the strip, and columns that start at the top
// (startMode 0) carry their glyphs down one row per step.
TEST(CodeRain, SeededRainRepeatsAndScrolls) {
    const auto play = [](std::int32_t frames, std::vector<std::uint32_t>* previous) {
        SceneSrand(1234);
        CodeRain rain = MakeRain(160, 160);
        for (std::int32_t frame = 0; frame < frames; ++frame) {
            if (previous != nullptr && frame == frames - 1) {
                *previous = rain.cells;
            }
            rain.BeginFrame();
            rain.ColumnStep(false);
            rain.Spawn();
            EmittedGlyph glyph;
            while (rain.Next(0, 0, 8, 8, glyph)) {
            }
        }
        return rain;
    };
    std::vector<std::uint32_t> before;
    const CodeRain a = play(40, &before);
    const CodeRain b = play(40, nullptr);
    EXPECT_EQ(a.cells, b.cells);
    std::uint32_t glyphs = 0, moved = 0;
    for (std::uint32_t row = 1; row < a.rows; ++row) {
        for (std::uint32_t column = 0; column < a.columns; ++column) {
            const std::uint32_t glyph = CodeRain::Glyph(a.cells[row * a.columns + column]);
            const std::uint32_t above = CodeRain::Glyph(before[(row - 1) * a.columns + column]);
            EXPECT_LE(glyph, 18u);
            glyphs += glyph != 0;
            // Scrolling copies the cell above unless the column waited (one
            // frame in ten starts a wait of up to 8 frames).
            moved += glyph != 0 && glyph == above;
        }
    }
    EXPECT_GT(glyphs, 10u);
    EXPECT_GT(moved, glyphs / 3);
}

// Values the stored form leaves unbounded: a glyph size of 1 on a large
// picture takes a larger cell; mutations 0 (whose "count - 1" would never
// end) and a huge count finish.
TEST(CodeRain, ExtremeSettingsStayBounded) {
    EXPECT_EQ(CodeCellSize(0, 100, 100), 1u);
    const std::uint32_t cell = CodeCellSize(1, 16384, 16384);
    EXPECT_LE((16384 / cell + 1) * (16384 / cell + 1), kMaxCodeCells);
    EXPECT_GT((16384 / (cell - 1) + 1) * (16384 / (cell - 1) + 1), kMaxCodeCells);
    for (std::uint32_t mutations : {0u, 1u, 0xFFFFFFFFu}) {
        CodeRainSettings settings;
        settings.mutations = mutations;
        CodeRain rain(settings, 64, 64);
        std::uint32_t marked = 0;
        for (std::uint32_t cellWord : rain.cells) {
            marked += (cellWord & CodeRain::kMutating) != 0;
        }
        EXPECT_EQ(marked == 0, mutations <= 1) << mutations;
    }
}

}  // namespace
}  // namespace lumivane
