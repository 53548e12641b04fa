// `lumivane-scene render`: the real tool binary run on the scenes in
// tests/scenes (built into LUMIVANE_TEST_SCENES), its frames read back with
// the project's PNG decoder; and the contact sheet's layout and filter.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "contact_sheet.h"
#include "tools/tool_run.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;
using namespace toolrun;

constexpr std::uint32_t kRed = 0xFF0000;
constexpr std::uint32_t kYellow = 0xFFFF00;
constexpr std::uint32_t kGreen = 0x00FF00;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kWhite = 0xFFFFFF;

fs::path Scene(const char* name) {
    return fs::path(LUMIVANE_TEST_SCENES) / name;
}

std::vector<std::string> RenderArgs(const fs::path& document, const std::string& size, int frames,
                                    const std::string& step, const fs::path& out) {
    // The five options every render needs, in a fixed order; callers append extras after --out,
    // e.g. RenderArgs(Scene("fit.dds"), "64x48", 1, "1", dir) gives "render <path> --size 64x48
    // --frames 1 --step 1 --out <dir>".
    return {"render",   document.string(),
            "--size",   size,
            "--frames", std::to_string(frames),
            "--step",   step,
            "--out",    out.string()};
}

// ---- Whole runs -------------------------------------------------------------

TEST(RenderCommand, SameCommandGivesIdenticalFrames) {
    // Two identical runs write into sibling directories a and b, each with its own contact sheet,
    // so every output can be compared byte for byte afterwards.
    const fs::path dir = TempDir("repeat");
    std::vector<std::vector<std::uint8_t>> first;
    for (const char* run : {"a", "b"}) {
        std::vector<std::string> args =
            RenderArgs(Scene("camera.dds"), "64x40", 4, "0.2", dir / run);
        args.insert(args.end(), {"--contact-sheet", (dir / (std::string(run) + ".png")).string()});
        const ToolRun result = RunTool(args);
        ASSERT_EQ(result.status, 0) << result.output;
    }
    for (int i = 0; i < 4; ++i) {
        // Frame files are numbered with four digits from 0000; the "frame-000" prefix only spells
        // names right for single-digit indices, which holds for these four frames.
        const std::string name = "frame-000" + std::to_string(i) + ".png";
        const auto a = ReadBytes(dir / "a" / name);
        ASSERT_FALSE(a.empty()) << name;
        EXPECT_EQ(a, ReadBytes(dir / "b" / name)) << name;
        first.push_back(a);
    }
    // A fifth file must not exist: --frames 4 writes exactly frame-0000 to frame-0003.
    EXPECT_FALSE(fs::exists(dir / "a" / "frame-0004.png"));
    EXPECT_EQ(ReadBytes(dir / "a.png"), ReadBytes(dir / "b.png"));
    // The camera moves, so the frames themselves differ.
    EXPECT_NE(first.front(), first.back());
    fs::remove_all(dir);
}

TEST(RenderCommand, ContactSheetHasThumbnailsInAGrid) {
    const fs::path dir = TempDir("sheet");
    std::vector<std::string> args = RenderArgs(Scene("fades.dds"), "64x48", 5, "3", dir / "frames");
    args.insert(args.end(), {"--contact-sheet", (dir / "sheet.png").string()});
    const ToolRun result = RunTool(args);
    ASSERT_EQ(result.status, 0) << result.output;

    // Five 64 x 48 frames: 3 columns, 2 rows, unscaled, 2-pixel gaps around.
    const Frame sheet = ReadPng(dir / "sheet.png");
    // Width is columns * 64 plus a 2-pixel gap before, between and after the columns: 3 * 64 + 4 *
    // 2 = 200; height 2 * 48 + 3 * 2 = 102. The literal asserts below guard the sample coordinates
    // that depend on these sizes.
    EXPECT_EQ(sheet.width, 3u * 64 + 4 * 2);
    EXPECT_EQ(sheet.height, 2u * 48 + 3 * 2);
    ASSERT_EQ(sheet.width, 200u);
    ASSERT_EQ(sheet.height, 102u);
    // Only the colour bits of the gap constant are compared against the read-back sheet, while the
    // in-memory sheet in ThumbnailsAverageTheirPixels is compared with the full constant.
    const std::uint32_t gap = ContactSheetLayout::kGapColor & 0xFFFFFF;
    // Probes: (0,0) and (1,1) lie in the outer border; x 66 and 67 are the gap between columns 0
    // and 1, since cell 0 covers 2..65; y 50 is the gap under row 0 (2 + 48); (199,101) is the far
    // corner; (150,80) falls in the sixth cell, column 2 from x 134 and row 1 from y 52, which
    // five frames leave empty.
    for (auto [x, y] : {std::pair{0u, 0u},
                        {1u, 1u},
                        {66u, 20u},
                        {67u, 20u},
                        {20u, 50u},
                        {199u, 101u},
                        {150u, 80u}}) {
        EXPECT_EQ(sheet.at(x, y), gap) << "(" << x << ", " << y << ") is gap or an empty cell";
    }
    for (std::uint32_t i = 0; i < 5; ++i) {
        const Frame frame = ReadPng(dir / "frames" / ("frame-000" + std::to_string(i) + ".png"));
        ASSERT_EQ(frame.width, 64u);
        // Each cell advances by the thumbnail plus one gap: 66 across and 50 down, so frame 4
        // (column 1, row 1) starts at (68, 52).
        const std::uint32_t left = 2 + (i % 3) * 66;
        const std::uint32_t top = 2 + (i / 3) * 50;
        // Frames this small are copied unscaled, so a sparse grid every 7 pixels must match the
        // frame exactly.
        for (std::uint32_t y = 0; y < 48; y += 7) {
            for (std::uint32_t x = 0; x < 64; x += 7) {
                ASSERT_EQ(sheet.at(left + x, top + y), frame.at(x, y))
                    << "frame " << i << " at (" << x << ", " << y << ")";
            }
        }
    }
    fs::remove_all(dir);
}

TEST(RenderCommand, FitPlacesThePictureBetweenBands) {
    const fs::path dir = TempDir("fit");
    std::vector<std::string> args = RenderArgs(Scene("fit.dds"), "1280x1024", 1, "0.1", dir);
    // --picpos 1 is expected to give the fitted layout that the checks below spell out.
    args.insert(args.end(), {"--picpos", "1"});
    const ToolRun result = RunTool(args);
    ASSERT_EQ(result.status, 0) << result.output;
    const Frame frame = ReadPng(dir / "frame-0000.png");
    ASSERT_EQ(frame.width, 1280u);
    ASSERT_EQ(frame.height, 1024u);

    // 1600 x 1000 fitted into 1280 x 1024: 1280 x 800 from row 112.
    for (std::uint32_t x : {100u, 640u, 1180u}) {
        for (std::uint32_t y = 0; y < 1024; ++y) {
            // 1600 x 1000 scaled by 1280 / 1600 = 0.8 is 1280 x 800; (1024 - 800) / 2 = 112 rows
            // of band above, so the picture covers rows 112 to 911 and row 912 is band again.
            // Columns 100, 640 and 1180 sample the left, middle and right.
            const bool picture = y >= 112 && y < 912;
            ASSERT_EQ(Near(frame.at(x, y), kRed), picture)
                << "(" << x << ", " << y << ") is " << Hex(frame.at(x, y))
                << (picture ? ", expected the picture's red" : ", expected a band");
        }
    }
    // The corner marks (40 picture pixels, 32 on screen) keep their places.
    const std::pair<std::pair<std::uint32_t, std::uint32_t>, std::uint32_t> marks[] = {
        {{12, 124}, kYellow}, {{1267, 124}, kGreen}, {{12, 899}, kBlue}, {{1267, 899}, kWhite}};
    // Marks of 40 picture pixels become 32 on screen; each probe sits 12 pixels inside a picture
    // corner, e.g. y 124 = 112 + 12 and x 1267 = 1280 - 13, well inside its mark.
    for (const auto& [where, color] : marks) {
        EXPECT_TRUE(Near(frame.at(where.first, where.second), color))
            << "(" << where.first << ", " << where.second << ") is "
            << Hex(frame.at(where.first, where.second)) << ", expected " << Hex(color);
    }
    fs::remove_all(dir);
}

TEST(RenderCommand, MissingPictureDrawsBlack) {
    const fs::path dir = TempDir("missing");
    const ToolRun result = RunTool(RenderArgs(Scene("missing.dds"), "64x48", 2, "0.5", dir));
    ASSERT_EQ(result.status, 0) << result.output;
    for (const char* name : {"frame-0000.png", "frame-0001.png"}) {
        const Frame frame = ReadPng(dir / name);
        ASSERT_EQ(frame.width, 64u);
        // With no picture the layer fits a square: 48 x 48 from column 8.
        for (std::uint32_t y = 0; y < 48; ++y) {
            // The square is centred: (64 - 48) / 2 = 8, so columns 8 to 55, and every pixel in it
            // must read exactly 0.
            for (std::uint32_t x = 8; x < 56; ++x) {
                ASSERT_EQ(frame.at(x, y), 0u) << name << " (" << x << ", " << y << ")";
            }
        }
    }
    fs::remove_all(dir);
}

// ---- Errors -----------------------------------------------------------------

TEST(RenderCommand, BadArgumentsExitWithTwo) {
    const fs::path dir = TempDir("arguments");
    const std::string doc = Scene("fit.dds").string();
    // Every case shares this one --out path, so the check after the loop covers all of them at
    // once.
    const std::string out = (dir / "out").string();
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"render"}, "missing DOC, --size, --frames, --step, --out"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1"}, "missing --out"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1", "--out"},
         "--out needs a value"},
        {{"render", doc, "--size", "64", "--frames", "1", "--step", "1", "--out", out},
         "--size wants WIDTHxHEIGHT"},
        {{"render", doc, "--size", "0x48", "--frames", "1", "--step", "1", "--out", out},
         "--size wants"},
        {{"render", doc, "--size", "64x48", "--frames", "0", "--step", "1", "--out", out},
         "--frames wants"},
        {{"render", doc, "--size", "64x48", "--frames", "two", "--step", "1", "--out", out},
         "--frames wants"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "-1", "--out", out},
         "--step wants"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "inf", "--out", out},
         "--step wants"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1", "--start", "x", "--out",
          out},
         "--start wants"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1", "--picpos", "3",
          "--out", out},
         "--picpos wants"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1", "--out", out,
          "--frames", "2"},
         "--frames is given twice"},
        {{"render", doc, "--size", "64x48", "--frames", "1", "--step", "1", "--out", out, "--fps",
          "2"},
         "unknown option \"--fps\""},
        {{"render", doc, doc, "--size", "64x48", "--frames", "1", "--step", "1", "--out", out},
         "one document only"},
        {{"render", doc, "--size", "64x48", "--frames", "2000", "--step", "1", "--out", out,
          "--contact-sheet", out + ".png"},
         "at most 1024 frames"},
        {{"render", (dir / "absent.dds").string(), "--size", "64x48", "--frames", "1", "--step",
          "1", "--out", out},
         "cannot read"},
    };
    // Each case is a separate tool run that must exit with 2 and print the expected text somewhere
    // in its output.
    for (const auto& c : cases) {
        const ToolRun result = RunTool(c.args);
        // The joined arguments are only used to make a failure message show which command failed.
        std::string command;
        for (const std::string& arg : c.args) {
            command += " " + arg;
        }
        EXPECT_EQ(result.status, 2) << command << "\n" << result.output;
        EXPECT_NE(result.output.find(c.says), std::string::npos)
            << command << "\nsays: " << result.output << "expected: " << c.says;
    }
    EXPECT_FALSE(fs::exists(out)) << "nothing is written after bad arguments";
    fs::remove_all(dir);
}

TEST(RenderCommand, DamagedDocumentExitsWithOne) {
    const fs::path dir = TempDir("damaged");
    // The assert makes sure cutting the file at 200 bytes really removes data, so the tool is
    // given a truncated document rather than an intact one.
    std::vector<std::uint8_t> bytes = ReadBytes(Scene("fit.dds"));
    ASSERT_GT(bytes.size(), 200u);
    bytes.resize(200);
    const fs::path damaged = dir / "damaged.dds";
    std::ofstream(damaged, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    const ToolRun result = RunTool(RenderArgs(damaged, "64x48", 1, "1", dir / "out"));
    // A document that cannot be read exits with 1, apart from the 2 of bad arguments and the 3 of
    // a missing OpenGL, and the message names the file and an offset.
    EXPECT_EQ(result.status, 1) << result.output;
    EXPECT_NE(result.output.find("Cannot open file: Wrong file format."), std::string::npos)
        << result.output;
    EXPECT_NE(result.output.find("damaged.dds: offset"), std::string::npos) << result.output;
    EXPECT_FALSE(fs::exists(dir / "out")) << "nothing is written for a damaged document";
    fs::remove_all(dir);
}

TEST(RenderCommand, UnwritableOutputIsNamed) {
    const fs::path dir = TempDir("unwritable");
    const fs::path file = dir / "file";
    // A regular file stands where a directory is needed, so any path below it cannot be created;
    // the first run puts the frames there, the second puts only the contact sheet there.
    std::ofstream(file) << "not a directory";
    const ToolRun frames = RunTool(RenderArgs(Scene("fit.dds"), "64x48", 1, "1", file / "frames"));
    EXPECT_EQ(frames.status, 2) << frames.output;
    EXPECT_NE(frames.output.find("cannot write frames into " + (file / "frames").string()),
              std::string::npos)
        << frames.output;

    std::vector<std::string> args = RenderArgs(Scene("fit.dds"), "64x48", 1, "1", dir / "frames");
    args.insert(args.end(), {"--contact-sheet", (file / "sheet.png").string()});
    const ToolRun sheet = RunTool(args);
    // An unwritable contact sheet is reported with status 2 just like unwritable frames, even
    // though the frames directory itself is fine.
    EXPECT_EQ(sheet.status, 2) << sheet.output;
    EXPECT_NE(sheet.output.find("cannot write the contact sheet"), std::string::npos)
        << sheet.output;
    fs::remove_all(dir);
}

TEST(RenderCommand, NoOpenGlExitsWithThree) {
    const fs::path dir = TempDir("no-gl");
    // GLVND finds no EGL vendor library, so there is no EGL display.
    const ToolRun result = RunTool(RenderArgs(Scene("fit.dds"), "64x48", 1, "1", dir / "out"),
                                   {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent/egl-vendor.json"});
    // Status 0 means the environment override had no effect on finding an OpenGL device, so the
    // check cannot be made on this system and the test is skipped.
    if (result.status == 0) {
        GTEST_SKIP() << "this system's EGL does not go through GLVND";
    }
    EXPECT_EQ(result.status, 3) << result.output;
    EXPECT_NE(result.output.find("no OpenGL"), std::string::npos) << result.output;
    fs::remove_all(dir);
}

// ---- The contact sheet on its own ---------------------------------------------

TEST(ContactSheet, LayoutKeepsTheFrameAspectInABox) {
    // Expected layouts follow columns = ceil(sqrt(count)), rows = ceil(count / columns), width =
    // columns * thumbWidth + (columns + 1) * 2 and likewise for height, e.g. 24 frames give 5 x 5
    // cells and 5 * 256 + 12 = 1292.
    const struct {
        std::uint32_t width, height, count;
        ContactSheetLayout expected;
    } cases[] = {
        // Small frames are not enlarged; columns = ceil(sqrt(count)).
        {64,
         48,
         5,
         {.thumbWidth = 64,
          .thumbHeight = 48,
          .columns = 3,
          .rows = 2,
          .width = 200,
          .height = 102}},
        {64,
         48,
         1,
         {.thumbWidth = 64, .thumbHeight = 48, .columns = 1, .rows = 1, .width = 68, .height = 52}},
        // Up to 8 columns the box is 256 pixels: 1280 x 1024 becomes 256 x 205.
        {1280,
         1024,
         24,
         {.thumbWidth = 256,
          .thumbHeight = 205,
          .columns = 5,
          .rows = 5,
          .width = 1292,
          .height = 1037}},
        // Tall frames fit by their height.
        {300,
         600,
         2,
         {.thumbWidth = 128,
          .thumbHeight = 256,
          .columns = 2,
          .rows = 1,
          .width = 262,
          .height = 260}},
        // Many frames get smaller thumbnails: 32 columns of 64.
        {1280,
         720,
         1024,
         {.thumbWidth = 64,
          .thumbHeight = 36,
          .columns = 32,
          .rows = 32,
          .width = 2114,
          .height = 1218}},
        // A side never shrinks below one pixel.
        {4096,
         1,
         1,
         {.thumbWidth = 256, .thumbHeight = 1, .columns = 1, .rows = 1, .width = 260, .height = 5}},
    };
    // In the 1280 x 1024 case the box of 256 gives a scale of 0.2, so 1024 * 0.2 = 204.8 rounds to
    // 205; for 4096 x 1 the height 0.0625 is raised to 1, so 1 + 4 = 5.
    for (const auto& c : cases) {
        const ContactSheetLayout layout = LayOutContactSheet(c.width, c.height, c.count);
        const std::string what = std::to_string(c.count) + " frames of " + std::to_string(c.width) +
                                 " x " + std::to_string(c.height);
        EXPECT_EQ(layout.thumbWidth, c.expected.thumbWidth) << what;
        EXPECT_EQ(layout.thumbHeight, c.expected.thumbHeight) << what;
        EXPECT_EQ(layout.columns, c.expected.columns) << what;
        EXPECT_EQ(layout.rows, c.expected.rows) << what;
        EXPECT_EQ(layout.width, c.expected.width) << what;
        EXPECT_EQ(layout.height, c.expected.height) << what;
    }
}

TEST(ContactSheet, ThumbnailsAverageTheirPixels) {
    // 512 x 256 shrinks to 256 x 128: each thumbnail pixel is a 2 x 2 block.
    gfx::Image frame{512, 256, std::vector<std::uint32_t>(512 * 256)};
    for (std::uint32_t y = 0; y < 256; ++y) {
        for (std::uint32_t x = 0; x < 512; ++x) {
            // A checkerboard puts exactly two white and two black pixels in every 2 x 2 block of
            // the left half.
            const bool on = (x + y) % 2 == 0;
            // Left half: black and white pixels; right half: one red pixel in four.
            const std::uint32_t color = x < 256
                                            ? (on ? 0xFFFFFFFF : 0xFF000000)
                                            : (x % 2 == 0 && y % 2 == 0 ? 0xFFFF0000 : 0xFF000000);
            frame.pixels[std::size_t{y} * 512 + x] = color;
        }
    }
    // Two 512 x 256 frames lay out as two 256 x 128 thumbnails: 2 * 256 + 3 * 2 = 518 wide, 128 +
    // 4 tall. Only cell 1 is filled, so cell 0 keeps the gap colour.
    ContactSheet sheet(512, 256, 2);
    sheet.Add(1, frame);
    const gfx::Image& image = sheet.image();
    ASSERT_EQ(image.width, 2u * 258 + 2);
    ASSERT_EQ(image.height, 128u + 4);
    // Cell 1 starts after the outer gap, thumbnail 0 and the gap between them: 2 + 256 + 2 = 260.
    const std::uint32_t left = 2 + 258;
    // Thumbnail x 10 maps to source x 20 in the checkerboard, and each channel gives (255 + 255) /
    // 4 = 127.5, which rounds to 0x80.
    EXPECT_EQ(image.at(left + 10, 2 + 10), 0xFF808080u) << "(255 + 255 + 0 + 0) / 4, rounded";
    // Thumbnail x 200 maps to source x 400 in the right half, where one red pixel in four gives
    // 63.75, which rounds to 0x40 in red only.
    EXPECT_EQ(image.at(left + 200, 2 + 100), 0xFF400000u) << "255 / 4, rounded";
    EXPECT_EQ(image.at(2 + 10, 2 + 10), ContactSheetLayout::kGapColor) << "cell 0 was not added";
    // x 259 is the second pixel of the gap between the cells, since cell 0 covers 2 to 257.
    EXPECT_EQ(image.at(left - 1, 10), ContactSheetLayout::kGapColor);
}

}  // namespace
}  // namespace lumivane::tools
