/*
 * Tests the JSON form of the sample document and the binary loader. The sample's bytes dump to
 * JSON and build back byte for byte: directly, through text, with embedded files extracted, with
 * trailing bytes kept, and with special floats and the largest unsigned font weight. JSON values
 * the build cannot take raise JsonError naming their JSON path. The loader raises FormatError on
 * every truncated prefix, on a class name it does not know in a polymorphic position (made by
 * Rename, which patches the stored name in place), and on a document without slides.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "document/archive_writer.h"
#include "sample_document.h"
#include "scene/scene_document.h"
#include "scene_json.h"

namespace lumivane::tools {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// A fresh folder under the test's temporary directory.
fs::path TempDir(const std::string& name) {
    // TEST_TMPDIR when the test runner sets it, otherwise the system's temporary directory; the
    // process id in the name keeps concurrent test processes apart.
    const char* base = std::getenv("TEST_TMPDIR");
    fs::path dir = fs::path(base != nullptr ? base : fs::temp_directory_path()) /
                   ("lumivane-" + name + "-" + std::to_string(::getpid()));
    // Anything left by an earlier run with the same name and process id goes, so each caller
    // starts from an empty folder.
    fs::remove_all(dir);
    fs::create_directories(dir);
    return dir;
}

TEST(ToolsSceneJson, SampleRoundTripsThroughJson) {
    // The sample embeds all its files, so the base folder "." is never read here.
    const Bytes sample = SampleDocument();
    const Json json = DumpDocument(sample, {});
    EXPECT_EQ(BuildDocument(json, "."), sample);
    // Through text too, as the tool does.
    EXPECT_EQ(BuildDocument(Json::parse(json.dump(2)), "."), sample);
}

TEST(ToolsSceneJson, ExtractedFilesRoundTrip) {
    const fs::path dir = TempDir("extract");
    const Bytes sample = SampleDocument();
    // Giving an extract folder writes each embedded file there and names it by path in the JSON
    // instead of inlining it.
    const Json json = DumpDocument(sample, {dir / "files"});
    // Inlined files appear under "base64", so the text not containing that word means that no file
    // stayed inline.
    EXPECT_FALSE(json.dump().find("base64") != std::string::npos) << "every file was extracted";
    EXPECT_TRUE(fs::exists(dir / "files"));
    // Building from "/" still finds every file, because the extract folder's paths in the JSON are
    // absolute.
    EXPECT_EQ(BuildDocument(json, "/"), sample) << "absolute extract paths resolve anywhere";
    fs::remove_all(dir);
}

TEST(ToolsSceneJson, TrailingBytesAreKept) {
    Bytes document = SampleDocument();
    // The sample's own length; the loader must stop there and leave the three extra bytes alone.
    const std::size_t end = document.size();
    document.insert(document.end(), {1, 2, 3});
    const LoadedSceneDocument loaded = LoadSceneDocument(document);
    EXPECT_EQ(loaded.end, end);
    const Json json = DumpDocument(document, {});
    // The dump records the bytes after the document under "trailing", and the build appends them
    // again, so the whole input comes back.
    ASSERT_TRUE(json.contains("trailing"));
    EXPECT_EQ(json["trailing"]["size"], 3);
    EXPECT_EQ(BuildDocument(json, "."), document);
}

TEST(ToolsSceneJson, FloatsKeepEveryBit) {
    Json json = DumpDocument(SampleDocument(), {});
    Json& times = json["resources"]["frameTimes"][0]["times"];
    EXPECT_EQ(times[0], 0.5);
    // NaN and infinities are written as strings because JSON numbers cannot hold them;
    // 3.4028234663852886e38 is the largest float and 1e-45 reads back as the smallest denormal
    // float.
    times = Json::array({0.1, "nan", "-inf", 3.4028234663852886e38, 1e-45});
    const Bytes built = BuildDocument(json, ".");
    const Json again = DumpDocument(built, {});
    // Shortest forms that read back as the same single-precision values.
    EXPECT_EQ(again["resources"]["frameTimes"][0]["times"].dump(),
              R"([0.1,"nan","-inf",3.4028235e+38,1e-45])");
    EXPECT_EQ(BuildDocument(again, "."), built);
}

// The font's weight is unsigned in the document: the largest one dumps and
// builds as itself.
TEST(ToolsSceneJson, FontWeightIsUnsigned) {
    // Depth-first search for the first object holding font.weight; it is a std::function because
    // the lambda calls itself.
    const std::function<Json*(Json&)> findFont = [&](Json& node) -> Json* {
        if (node.is_object() && node.contains("font") && node["font"].contains("weight")) {
            return &node["font"];
        }
        if (node.is_structured()) {
            for (Json& child : node) {
                if (Json* found = findFont(child)) {
                    return found;
                }
            }
        }
        return nullptr;
    };
    Json json = DumpDocument(SampleDocument(), {});
    Json* font = findFont(json);
    ASSERT_NE(font, nullptr) << "the sample has a static text";
    (*font)["weight"] = 4294967295u;
    Json again = DumpDocument(BuildDocument(json, "."), {});
    EXPECT_EQ((*findFont(again))["weight"].dump(), "4294967295");
}

TEST(ToolsSceneJson, BadValuesAreNamedByTheirPath) {
    struct Case {
        const char* label;
        void (*mutate)(Json&);
        const char* path;
    };
    // Each case changes one value in a copy of the good dump; only the reported path is compared,
    // not the message.
    const Case cases[] = {
        {"wrong type", [](Json& j) { j["root"]["slides"][0]["fadeIn"] = "one"; },
         "$.root.slides[0].fadeIn"},
        {"out of range", [](Json& j) { j["root"]["slides"][0]["fadeIn"] = -1; },
         "$.root.slides[0].fadeIn"},
        {"unknown field", [](Json& j) { j["root"]["slides"][0]["showTme"] = 5; },
         "$.root.slides[0].showTme"},
        {"unknown class", [](Json& j) { j["root"]["slides"][0]["layer"]["class"] = "NoSuchLayer"; },
         "$.root.slides[0].layer.class"},
        {"bad base64", [](Json& j) { j["root"]["audioFiles"][0]["file"]["base64"] = "@@@@"; },
         "$.root.audioFiles[0].file.base64"},
        {"size disagrees", [](Json& j) { j["resources"]["images"][0]["entries"][0]["size"] = 99; },
         "$.resources.images[0].entries[0].size"},
        {"bad GUID", [](Json& j) { j["resources"]["brushes"][0]["guid"] = "{123}"; },
         "$.resources.brushes[0].guid"},
        {"vector of two", [](Json& j) { j["root"]["slides"][0]["name"] = Json::array(); },
         "$.root.slides[0].name"},
    };
    const Json good = DumpDocument(SampleDocument(), {});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh copy per case, so one case's change never leaks into the next.
        Json bad = good;
        c.mutate(bad);
        try {
            BuildDocument(bad, ".");
            // ADD_FAILURE rather than FAIL, so the remaining cases still run.
            ADD_FAILURE() << "no error";
        } catch (const JsonError& error) {
            EXPECT_EQ(error.path(), c.path) << error.what();
        }
    }
}

TEST(ToolsSceneDocument, EveryTruncationIsAFormatError) {
    const Bytes sample = SampleDocument();
    // Every prefix from 0 bytes up to one byte short of the whole must fail to load.
    for (std::size_t cut = 0; cut < sample.size(); ++cut) {
        const Bytes part(sample.begin(), sample.begin() + static_cast<std::ptrdiff_t>(cut));
        EXPECT_THROW(LoadSceneDocument(part), FormatError) << "cut at " << cut;
    }
}

// Replaces the first stored occurrence of a class name by another of the same length.
Bytes Rename(Bytes bytes, const std::u16string& from, const std::u16string& to) {
    // Both names go through the archive writer, so the search matches the exact stored form,
    // including whatever WriteString puts around the characters.
    DS_IOF_W original;
    original.WriteString(from);
    DS_IOF_W renamed;
    renamed.WriteString(to);
    const auto it = std::search(bytes.begin(), bytes.end(), original.Bytes().begin(),
                                original.Bytes().end());
    EXPECT_NE(it, bytes.end());
    // Same length, so every byte after the name keeps its offset.
    std::copy(renamed.Bytes().begin(), renamed.Bytes().end(), it);
    return bytes;
}

TEST(ToolsSceneDocument, UnknownClassInAPolymorphicPositionIsAFormatError) {
    const Bytes sample = SampleDocument();
    const std::u16string positions[] = {u"DS_SlideContainer", u"DS_2D_Light"};
    for (const auto& name : positions) {
        // A name of the same length made of X's; the error's detail must name it.
        const std::u16string unknown(name.size(), u'X');
        try {
            LoadSceneDocument(Rename(sample, name, unknown));
            ADD_FAILURE() << "no error for " << ToUtf8(name);
        } catch (const FormatError& error) {
            EXPECT_NE(error.detail().find("XXXX"), std::string::npos) << error.what();
        }
    }
}

TEST(ToolsSceneDocument, DocumentWithoutSlidesIsAFormatError) {
    // A default SceneDocument has no slides: it saves, but loading refuses it.
    SceneDocument empty;
    const Bytes bytes = SaveSceneDocument(empty);
    try {
        LoadSceneDocument(bytes);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        EXPECT_NE(error.detail().find("no slides"), std::string::npos);
    }
}

}  // namespace
}  // namespace lumivane::tools
