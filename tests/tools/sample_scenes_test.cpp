// The sample scenes of the sprite fields, effect sprites and 3D objects,
// rendered as `lumivane-scene render` renders them: every slide draws and its
// objects move. The frames and a
// contact sheet of each scene stay in LUMIVANE_SAMPLE_RENDERS for a look.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "render_command.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;

std::vector<std::uint8_t> ReadBytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

struct SampleCase {
    const char* name;
    std::uint32_t slides;
};

// Frames 31 s apart from 2 s: the first slide twice, then (for scenes of two
// slides of 60 s without fades) the second one twice.
TEST(SampleScenes, EverySlideDrawsAndMoves) {
    const SampleCase cases[] = {{"sky", 2}, {"garden", 1}, {"weather", 2}, {"tower", 1},
                                {"autumn", 1}};
    for (const SampleCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> document =
            ReadBytes(fs::path(LUMIVANE_SAMPLE_SCENES) / (std::string(c.name) + ".dds"));
        ASSERT_FALSE(document.empty());
        RenderOptions options;
        options.width = 480;
        options.height = 270;
        options.frames = 4;
        options.start = 2;
        options.step = 31;
        options.outDir = fs::path(LUMIVANE_SAMPLE_RENDERS) / c.name;
        options.contactSheet = fs::path(LUMIVANE_SAMPLE_RENDERS) / (std::string(c.name) + ".png");
        fs::remove_all(options.outDir);
        const RenderResult result = RenderDocument(document, options);
        if (result.status == RenderStatus::NoOpenGl) {
            GTEST_SKIP() << result.message;
        }
        ASSERT_EQ(result.status, RenderStatus::Done) << result.message;
        ASSERT_EQ(result.framesWritten, 4u);
        std::vector<std::vector<std::uint8_t>> frames;
        for (int i = 0; i < 4; ++i) {
            frames.push_back(
                ReadBytes(options.outDir / ("frame-000" + std::to_string(i) + ".png")));
        }
        EXPECT_NE(frames[0], frames[1]) << "the first slide's objects move";
        EXPECT_NE(frames[2], frames[3]) << "and the last slide's";
        if (c.slides == 2) {
            EXPECT_NE(frames[1], frames[2]) << "the second slide shows";
        }
        std::printf("contact sheet: %s\n", options.contactSheet->c_str());
    }
}

}  // namespace
}  // namespace lumivane::tools
