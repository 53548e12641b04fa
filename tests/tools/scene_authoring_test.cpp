// The scene JSON's authoring forms: what a section leaves out takes the
// class's defaults, the short forms become the exact ones, and bad input is
// named by its JSON path.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "document/class_registry.h"
#include "effects/fire_fx.h"
#include "layers/background_layer.h"
#include "mask_shapes.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// One shape serves both as the picture on disk and as the fire's mask, so the brush the build
// draws is byte for byte DrawMaskShape(kEllipse, "$").
const Json kEllipse = Json::parse(R"({"shape": "ellipse", "center": [0.5, 0.8], "radius": [0.4, 0.2]})");

// A folder with a 512 x 512 picture, photo.png (a mask shape's PNG serves).
struct PictureFolder {
    // Each test makes its own folder: photo.png is the drawn shape, and notes.txt is text for the
    // cases that need a file that is not a picture.
    PictureFolder() {
        const char* base = std::getenv("TEST_TMPDIR");
        // TEST_TMPDIR when set, else the system temporary directory, with the process id in the
        // name; a leftover folder of that name is cleared first.
        dir = fs::path(base != nullptr ? base : fs::temp_directory_path()) /
              ("lumivane-authoring-" + std::to_string(::getpid()));
        fs::remove_all(dir);
        fs::create_directories(dir);
        photo = DrawMaskShape(kEllipse, "$");
        std::ofstream(dir / "photo.png", std::ios::binary)
            .write(reinterpret_cast<const char*>(photo.data()),
                   static_cast<std::streamsize>(photo.size()));
        std::ofstream(dir / "notes.txt") << "not a picture";
    }
    ~PictureFolder() { fs::remove_all(dir); }

    fs::path dir;
    // Kept so tests can compare the embedded picture's bytes and size.
    ByteVector photo;
};

// The slide of the minimal scene: a picture and a fire with only its mask given.
Json MinimalScene() {
    // The fire's mask is given as a shape, not a GUID; the build draws it into a brush and gives
    // it one.
    return Json::parse(R"({"root": {"slides": [{
        "layer": {"class": "DS_2D_Light", "picture": "photo.png"},
        "objects": [{"class": "DS_FireFX", "base": {"maskId": )" + kEllipse.dump() + R"(}}]
    }]}})");
}

TEST(SceneAuthoring, MinimalSceneIsTheDocumentOfFreshItems) {
    const PictureFolder folder;
    const Bytes built = BuildDocument(MinimalScene(), folder.dir);
    // Two builds of one JSON must agree even though the mask's GUID is made during the build.
    EXPECT_EQ(BuildDocument(MinimalScene(), folder.dir), built) << "the same JSON, the same bytes";

    // The same document made from default items, with only the picture and
    // the mask set: every left-out field, version and class took its default.
    const Json dumped = DumpDocument(built, {});
    const auto maskId = Guid::Parse(FromUtf8(
        dumped["root"]["slides"][0]["objects"][0]["base"]["maskId"].get<std::string>()));
    ASSERT_TRUE(maskId);
    // The mask must have been given a real GUID, not the default Guid{}.
    EXPECT_NE(*maskId, Guid{});

    // The same scene built by hand from default items, so any field the build filled in
    // differently would change the saved bytes.
    SceneDocument expected;
    auto slide = SlideRegistry().Find(u"DS_SlideContainer")->New();
    std::unique_ptr<DS_2D_Light> layer = LayerRegistry().Find(u"DS_2D_Light")->New();
    // A picture link is a path plus a number, 0 here.
    layer->picture.Set(FileLinkKey{u"photo.png", 0}, nullptr);
    slide->layer = std::move(layer);
    auto fire = std::make_unique<DS_FireFX>();
    fire->maskId = *maskId;
    slide->objects.push_back(std::move(fire));
    expected.root.slides.push_back(std::move(slide));
    // The entry's size must equal the byte count; the JSON tests show a size that disagrees is
    // refused.
    ResourceEntry picture{u"photo.png", folder.photo,
                          static_cast<std::uint32_t>(folder.photo.size()), 0, {}};
    expected.resources.images.push_back({FileLinkKey{u"photo.png", 0}, {picture}});
    // The brush table holds the mask's GUID with the drawn PNG and its size as its blob.
    BrushRecord brush{*maskId, {}, 1, {}};
    brush.blob.data = DrawMaskShape(kEllipse, "$");
    brush.blob.size = static_cast<std::uint32_t>(brush.blob.data.size());
    expected.resources.brushes.push_back(brush);
    EXPECT_EQ(built, SaveSceneDocument(expected));

    // The fully written JSON with every default spelled out builds the same.
    EXPECT_EQ(BuildDocument(Json::parse(dumped.dump()), folder.dir), built);
}

TEST(SceneAuthoring, ShortFormsBecomeTheExactOnes) {
    const PictureFolder folder;
    Json scene = MinimalScene();
    Json& fire = scene["root"]["slides"][0]["objects"][0];
    fire["color1"] = "#FF8000";
    // The box is left, top, right, bottom as fractions of the picture: 0, 0.5, 1, 1 on 512 x 512
    // gives x 0 to 512 and y 256 to 512, hence the corners below.
    fire["base"]["brushQuad"] = Json::parse(R"({"box": [0, 0.5, 1, 1]})");
    const Json dumped = DumpDocument(BuildDocument(scene, folder.dir), {});

    const Json& built = dumped["root"]["slides"][0]["objects"][0];
    // A section given without a version is stored at its newest one.
    EXPECT_EQ(built["version"], 3) << "the newest version";
    // #FF8000 reversed byte by byte is 0x0080FF.
    EXPECT_EQ(built["color1"], 0x0080FF) << "stored as 0x00BBGGRR";
    EXPECT_EQ(built["base"]["brushQuad"], Json::parse("[[0,256,0],[0,512,0],[512,256,0],[512,512,0]]"))
        << "top left, bottom left, top right, bottom right in pixels of the 512 x 512 picture";
    EXPECT_EQ(dumped["root"]["slides"][0]["layer"]["picture"],
              Json::parse(R"({"path": "photo.png", "number": 0})"));
    const Json& image = dumped["resources"]["images"][0];
    EXPECT_EQ(image["entries"][0]["name"], "photo.png");
    EXPECT_EQ(image["entries"][0]["size"], folder.photo.size());
    // The brush made for the mask is stored under the GUID the fire refers to.
    EXPECT_EQ(dumped["resources"]["brushes"][0]["guid"], built["base"]["maskId"]);
}

TEST(SceneAuthoring, BadInputIsNamedByItsPath) {
    const PictureFolder folder;
    struct Case {
        const char* label;
        const char* json;  // replaces the slide's fire
        const char* path;
        const char* says;
    };
    const Case cases[] = {
        {"wrong type", R"({"class": "DS_FireFX", "density": "lots"})",
         "$.root.slides[0].objects[0].density", "expected an integer"},
        {"unknown field", R"({"class": "DS_FireFX", "densty": 20})",
         "$.root.slides[0].objects[0].densty", R"(did you mean "density"?)"},
        {"field of a newer version", R"({"class": "DS_FireFX", "version": 1, "color1": 255})",
         "$.root.slides[0].objects[0].color1", "stored from version 2"},
        {"unknown class", R"({"class": "DS_FireFx"})", "$.root.slides[0].objects[0].class",
         R"(did you mean "DS_FireFX"?)"},
        {"no class", R"({"density": 20})", "$.root.slides[0].objects[0]",
         "a constructor needs its class"},
        {"bad colour", R"({"class": "DS_FireFX", "color1": "#FF80"})",
         "$.root.slides[0].objects[0].color1", "#RRGGBB"},
        {"missing picture", R"({"class": "DS_FireFX", "pattern": "flames.png"})",
         "$.root.slides[0].objects[0].pattern", "No such file"},
        {"not a picture", R"({"class": "DS_FireFX", "pattern": "notes.txt"})",
         "$.root.slides[0].objects[0].pattern", "is not a picture"},
        {"half a link", R"({"class": "DS_FireFX", "pattern": {"path": "common_res.dll"}})",
         "$.root.slides[0].objects[0].pattern", R"("number" is missing)"},
        {"bad mask", R"({"class": "DS_FireFX", "base": {"maskId": 7}})",
         "$.root.slides[0].objects[0].base.maskId", "expected a GUID"},
        {"box out of range", R"({"class": "DS_FireFX", "base": {"brushQuad": {"box": [0, 0, 2, 1]}}})",
         "$.root.slides[0].objects[0].base.brushQuad.box", "numbers from 0 to 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        Json scene = MinimalScene();
        // The whole fire object is replaced, so each case holds only what it tests.
        scene["root"]["slides"][0]["objects"][0] = Json::parse(c.json);
        try {
            BuildDocument(scene, folder.dir);
            // ADD_FAILURE rather than FAIL, so the loop goes on to the remaining cases.
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << error.what();
            // Only a fragment of the message is required, so wording around it may change.
            EXPECT_NE(std::string(error.what()).find(c.says), std::string::npos) << error.what();
        }
    }
}

// Only the reported path is checked here: a top level that is not an object, slides empty or
// missing, a slide without a layer or a layer without a class, a misspelt top key, and a bad
// camera zoom.
TEST(SceneAuthoring, ScenesThatCannotPlayAreRefused) {
    const PictureFolder folder;
    const struct {
        const char* json;
        const char* path;
    } cases[] = {
        {"[1, 2]", "$"},
        {R"({"root": {"slides": []}})", "$.root.slides"},
        {R"({"root": {}})", "$.root.slides"},
        {R"({"root": {"slides": [{}]}})", "$.root.slides[0].layer"},
        {R"({"root": {"slides": [{"layer": {"picture": "photo.png"}}]}})",
         "$.root.slides[0].layer"},
        {R"({"rot": {}})", "$.rot"},
        {R"({"root": {"slides": [{"layer": {"class": "DS_2D_Light", "camera": {"zoom": 1.5}}}]}})",
         "$.root.slides[0].layer.camera.zoom"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            BuildDocument(Json::parse(c.json), folder.dir);
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << error.what();
        }
    }
}

TEST(SceneAuthoring, FilesNamedAreReportedEvenWhenTheBuildFails) {
    const PictureFolder folder;
    Json scene = MinimalScene();
    std::vector<fs::path> read;
    // `read` collects every file the build names, in the order named.
    BuildDocument(scene, folder.dir, &read);
    EXPECT_EQ(read, std::vector<fs::path>{folder.dir / "photo.png"});

    // A pattern naming a file that is missing makes the build fail.
    scene["root"]["slides"][0]["objects"][0]["pattern"] = "later.png";
    read.clear();
    EXPECT_THROW(BuildDocument(scene, folder.dir, &read), JsonError);
    // The missing file is still listed after the picture, so a caller watching the listed files
    // sees it when it appears.
    EXPECT_EQ(read, (std::vector<fs::path>{folder.dir / "photo.png", folder.dir / "later.png"}))
        << "a file that does not exist yet is watched too";
}

}  // namespace
}  // namespace lumivane::tools
