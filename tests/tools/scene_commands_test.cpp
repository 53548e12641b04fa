// The authoring commands run as a user runs them: `new`, `build` and
// `render` one after the other, bad input refused with exit status 2 and no
// output file, and `classes`.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tools/tool_run.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;
using namespace toolrun;

// Source pictures, copied into each test's folder so the tool resolves names from there.
const fs::path kPictures = fs::path(LUMIVANE_SOURCE_DIR) / "tests" / "scenes";

// Uses toolrun's ReadBytes; a file that cannot be opened reads as empty text.
std::string Text(const fs::path& path) {
    const std::vector<std::uint8_t> bytes = ReadBytes(path);
    return {bytes.begin(), bytes.end()};
}

int Brightness(std::uint32_t color) {
    // Sum of red, green and blue: white gives 765, black gives 0.
    return static_cast<int>((color >> 16 & 0xFF) + (color >> 8 & 0xFF) + (color & 0xFF));
}

TEST(SceneCommands, NewBuildAndRenderFadeFromOnePictureToTheNext) {
    const fs::path dir = TempDir("starter");
    fs::copy(kPictures / "white.png", dir / "white.png");
    fs::copy(kPictures / "blue.png", dir / "blue.png");
    const fs::path scene = dir / "scene.json";
    // `new` writes a scene of the two pictures, each shown 1 s with 1 s fades.
    ToolRun run = RunTool({"new", (dir / "white.png").string(), (dir / "blue.png").string(), "-o",
                           scene.string(), "--show", "1", "--fade", "1"});
    ASSERT_EQ(run.status, 0) << run.output;
    // The JSON sits beside the pictures, so it names them by file name alone.
    EXPECT_NE(Text(scene).find(R"("picture": "white.png")"), std::string::npos)
        << "pictures are named from the JSON's folder:\n" << Text(scene);

    run = RunTool({"build", scene.string(), "-o", (dir / "scene.dds").string()});
    ASSERT_EQ(run.status, 0) << run.output;
    // 15 frames 0.25 s apart cover 0 to 3.5 s at 80 x 50.
    run = RunTool({"render", (dir / "scene.dds").string(), "--size", "80x50", "--frames", "15",
                   "--step", "0.25", "--out", (dir / "frames").string()});
    ASSERT_EQ(run.status, 0) << run.output;

    // The first slide shows at once; 1 s shown, 1 s fading out, then the second
    // slide fades in over 1 s. Frame i is at i / 4 seconds.
    struct Expected {
        int frame;
        std::uint32_t color;
        int tolerance;
    };
    // Frame 6 at 1.5 s is halfway through the fade out, so white comes out near 0x7F7F7F; frames 8
    // and 9 are black; frame 11 is half blue; frame 14 full blue; the half-way frames get
    // tolerance 4.
    for (const Expected& e : {Expected{0, 0xFFFFFF, 2}, Expected{4, 0xFFFFFF, 2},
                              Expected{6, 0x7F7F7F, 4}, Expected{8, 0x000000, 2},
                              Expected{9, 0x000000, 2}, Expected{11, 0x00007F, 4},
                              Expected{14, 0x0000FF, 2}}) {
        char name[32];
        std::snprintf(name, sizeof name, "frame-%04d.png", e.frame);
        const Frame frame = ReadPng(dir / "frames" / name);
        ASSERT_EQ(frame.width, 80u);
        // The middle pixel of the 80 x 50 frame.
        const std::uint32_t middle = frame.at(40, 25);
        EXPECT_TRUE(Near(middle, e.color, e.tolerance))
            << name << ": " << Hex(middle) << ", expected " << Hex(e.color);
    }
    // Frames 5 and 10, at 1.25 s and 2.5 s, are only checked for direction: darker than white
    // while fading out, above black while fading in.
    const Frame before = ReadPng(dir / "frames" / "frame-0005.png");
    const Frame after = ReadPng(dir / "frames" / "frame-0010.png");
    EXPECT_LT(Brightness(before.at(40, 25)), Brightness(0xFFFFFF));
    EXPECT_GT(Brightness(after.at(40, 25)), 0);
    fs::remove_all(dir);
}

TEST(SceneCommands, BadScenesExitTwoAndWriteNothing) {
    const fs::path dir = TempDir("bad");
    fs::copy(kPictures / "white.png", dir / "white.png");
    std::ofstream(dir / "notes.txt") << "not a picture";
    const struct {
        const char* label;
        const char* json;
        const char* says;
    } cases[] = {
        {"not an object", "[]", "$: expected an object"},
        {"not JSON", "{\"root\": ", "not JSON"},
        {"no slides", R"({"root": {"slides": []}})", "$.root.slides: a scene needs at least one slide"},
        {"wrong type", R"({"root": {"slides": [{"showTime": "long", "layer": {"class": "DS_2D_Light"}}]}})",
         "$.root.slides[0].showTime: expected an integer"},
        {"missing picture", R"({"root": {"slides": [{"layer": {"class": "DS_2D_Light", "picture": "gone.jpg"}}]}})",
         "$.root.slides[0].layer.picture: cannot use"},
        {"not a picture", R"({"root": {"slides": [{"layer": {"class": "DS_2D_Light", "picture": "notes.txt"}}]}})",
         "is not a picture"},
        {"unknown class", R"({"root": {"slides": [{"layer": {"class": "DS_Flame"}}]}})",
         "$.root.slides[0].layer.class: unknown class name"},
    };
    // No failing case may create this file.
    const fs::path out = dir / "scene.dds";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // Each case overwrites scene.json before the build.
        std::ofstream(dir / "scene.json") << c.json;
        const ToolRun run = RunTool({"build", (dir / "scene.json").string(), "-o", out.string()});
        // Refused input exits with status 2, and the output must hold the expected message
        // fragment.
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        EXPECT_FALSE(fs::exists(out));
    }
    // A document already there stays as it was, and no temporary file is left.
    std::ofstream(out) << "an older build";
    // scene.json still holds the last case, an unknown class, so this build fails too.
    const ToolRun run = RunTool({"build", (dir / "scene.json").string(), "-o", out.string()});
    EXPECT_EQ(run.status, 2) << run.output;
    // The failed build leaves the earlier output untouched.
    EXPECT_EQ(Text(out), "an older build");
    std::ofstream(dir / "scene.json")
        << R"({"root": {"slides": [{"layer": {"class": "DS_2D_Light", "picture": "white.png"}}]}})";
    // A good scene then replaces the old file.
    ASSERT_EQ(RunTool({"build", (dir / "scene.json").string(), "-o", out.string()}).status, 0);
    EXPECT_NE(Text(out), "an older build");
    // Exactly four entries prove no temporary file is left behind by either the failed or the good
    // builds.
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir)) {
        ++files;
    }
    EXPECT_EQ(files, 4u) << "white.png, notes.txt, scene.json and scene.dds only";
    fs::remove_all(dir);
}

TEST(SceneCommands, NewRefusesWhatItCannotUse) {
    const fs::path dir = TempDir("new");
    fs::copy(kPictures / "white.png", dir / "white.png");
    std::ofstream(dir / "notes.txt") << "not a picture";
    // An existing JSON that `new` must not overwrite without --force.
    std::ofstream(dir / "mine.json") << "{}";
    const struct {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{"new", (dir / "gone.png").string(), "-o", (dir / "a.json").string()}, "No such file"},
        {{"new", (dir / "notes.txt").string(), "-o", (dir / "a.json").string()}, "not a picture"},
        {{"new", (dir / "white.png").string(), "-o", (dir / "mine.json").string()},
         "exists already"},
        {{"new", "-o", (dir / "a.json").string()}, "name at least one picture"},
        {{"new", (dir / "white.png").string(), "-o", (dir / "a.json").string(), "--show", "x"},
         "--show wants whole seconds"},
    };
    for (const auto& c : cases) {
        const ToolRun run = RunTool(c.args);
        EXPECT_EQ(run.status, 2) << run.output;
        EXPECT_NE(run.output.find(c.says), std::string::npos) << run.output;
        // No refused case may create the output.
        EXPECT_FALSE(fs::exists(dir / "a.json"));
    }
    // The refused overwrite left the existing file as it was.
    EXPECT_EQ(Text(dir / "mine.json"), "{}");
    const ToolRun forced =
        RunTool({"new", (dir / "white.png").string(), "-o", (dir / "mine.json").string(), "--force"});
    EXPECT_EQ(forced.status, 0) << forced.output;
    fs::remove_all(dir);
}

TEST(SceneCommands, ClassesListsAClassWithTheSectionsItHolds) {
    ToolRun run = RunTool({"classes", "DS_MoveFX"});
    ASSERT_EQ(run.status, 0) << run.output;
    // "common_res.dll #91" is a link default as the class reference composes it, and
    // "base.base.effectFile" an item's own default listed under its path.
    for (const char* part : {"DS_MoveFX (constructor, version 2)", "amplitude2", "0.0002 per unit",
                             "DS_DirectionBased (section", "DS_FX_Constructor (section",
                             "base.base.effectFile", "common_res.dll #91"}) {
        EXPECT_NE(run.output.find(part), std::string::npos) << part << " in\n" << run.output;
    }
    // A misspelt class name exits with status 2 and suggests the nearest class.
    run = RunTool({"classes", "DS_MovFX"});
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.output.find(R"(did you mean "DS_MoveFX"?)"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace lumivane::tools
