// Brush masks that `build` draws from shapes: the coverage inside, outside
// and across the feathered edge, read back from the built document's brush
// picture, and descriptions it cannot use named by their JSON path.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/gfxutil/image_decode.h"
#include "sample_document.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace lumivane::tools {
namespace {

// The sample document with its brush's picture described by `blob`.
Json SceneWithBrush(const Json& blob) {
    Json scene = DumpDocument(SampleDocument(), {});
    scene["resources"]["brushes"][0]["blob"] = blob;
    return scene;
}

struct Sample {
    double x, y;  // picture coordinates
    int alpha;
    int tolerance;
};

struct ShapeCase {
    const char* name;
    const char* shape;
    std::vector<Sample> samples;
};

TEST(ToolsMaskShapes, CoverageInsideOutsideAndAcrossTheEdge) {
    const ShapeCase cases[] = {
        // Feather 0.1 centred on the outline: alpha 1 up to 0.05 inside it, 0
        // from 0.05 outside, half on it, smoothstep(0.25) = 0.156 a quarter
        // of the way out.
        {"feathered ellipse",
         R"({"shape": "ellipse", "center": [0.5, 0.5], "radius": [0.25, 0.125], "feather": 0.1})",
         {{0.5, 0.5, 255, 0},
          {0.69, 0.5, 255, 0},
          {0.5, 0.375, 128, 8},
          {0.75, 0.5, 128, 8},
          {0.775, 0.5, 40, 6},
          {0.81, 0.5, 0, 0},
          {0.5, 0.1, 0, 0}}},
        // A hard edge goes from 1 to 0 within a pixel.
        {"square without feather",
         R"({"shape": "polygon", "points": [[0.2, 0.2], [0.6, 0.2], [0.6, 0.6], [0.2, 0.6]]})",
         {{0.4, 0.4, 255, 0}, {0.595, 0.4, 255, 0}, {0.605, 0.4, 0, 0}, {0.4, 0.195, 0, 0}}},
        // The notch of an L is outside.
        {"L-shaped polygon",
         R"({"shape": "polygon", "feather": 0.02,
             "points": [[0.1, 0.1], [0.5, 0.1], [0.5, 0.3], [0.3, 0.3], [0.3, 0.5], [0.1, 0.5]]})",
         {{0.2, 0.4, 255, 0}, {0.4, 0.2, 255, 0}, {0.4, 0.4, 0, 0}, {0.3, 0.4, 128, 8}}},
    };
    for (const ShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<std::uint8_t> built =
            BuildDocument(SceneWithBrush(Json::parse(c.shape)), ".");
        const SceneDocument document = LoadSceneDocument(built).document;
        const ByteVector& png = document.resources.brushes.at(0).blob.data;
        textures::TextureData picture;
        std::string error;
        ASSERT_TRUE(textures::decodePng(png, picture, error)) << error;
        ASSERT_EQ(picture.width, 512u);
        ASSERT_EQ(picture.height, 512u);
        for (const Sample& s : c.samples) {
            const auto x = static_cast<std::size_t>(s.x * 512);
            const auto y = static_cast<std::size_t>(s.y * 512);
            const int alpha = picture.levels[0][(y * 512 + x) * 4 + 3];
            EXPECT_NEAR(alpha, s.alpha, s.tolerance) << "at (" << s.x << ", " << s.y << ")";
            EXPECT_EQ(picture.levels[0][(y * 512 + x) * 4], 255) << "white";
        }
        EXPECT_EQ(BuildDocument(SceneWithBrush(Json::parse(c.shape)), "."), built)
            << "the same shape gives the same bytes";
    }
}

TEST(ToolsMaskShapes, BadDescriptionsAreNamedByTheirPath) {
    struct Case {
        const char* label;
        const char* shape;
        const char* path;
    };
    const Case cases[] = {
        {"unknown shape", R"({"shape": "star"})", "$.resources.brushes[0].blob.shape"},
        {"radius 0", R"({"shape": "ellipse", "center": [0.5, 0.5], "radius": [0, 0.1]})",
         "$.resources.brushes[0].blob.radius"},
        {"no centre", R"({"shape": "ellipse", "radius": [0.1, 0.1]})",
         "$.resources.brushes[0].blob"},
        {"misspelt member",
         R"({"shape": "ellipse", "center": [0.5, 0.5], "radius": [0.1, 0.1], "fether": 0.1})",
         "$.resources.brushes[0].blob.fether"},
        {"negative feather",
         R"({"shape": "polygon", "points": [[0, 0], [1, 0], [0, 1]], "feather": -0.1})",
         "$.resources.brushes[0].blob.feather"},
        {"two points", R"({"shape": "polygon", "points": [[0, 0], [1, 1]]})",
         "$.resources.brushes[0].blob.points"},
        {"a point of three numbers",
         R"({"shape": "polygon", "points": [[0, 0], [1, 0, 2], [0, 1]]})",
         "$.resources.brushes[0].blob.points[1]"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        try {
            BuildDocument(SceneWithBrush(Json::parse(c.shape)), ".");
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << error.what();
        }
    }
    // Shapes are brush masks; other embedded files need their bytes.
    Json scene = DumpDocument(SampleDocument(), {});
    scene["root"]["audioFiles"][0]["file"] = Json::parse(R"({"shape": "ellipse"})");
    try {
        BuildDocument(scene, ".");
        ADD_FAILURE() << "no error for a shape in place of a music file";
    } catch (const JsonError& error) {
        EXPECT_EQ(error.path(), "$.root.audioFiles[0].file.shape") << error.what();
    }
}

}  // namespace
}  // namespace lumivane::tools
