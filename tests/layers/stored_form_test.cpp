/*
 * Round-trips layer documents through the registry: every layer class is read at each stored
 * version over each base-section form and must save back the identical bytes. Freshly created
 * items must write their classes' current versions, the camera section must round-trip on its own,
 * and truncated input must raise FormatError. The byte builders from layer_bytes.h produce the
 * documents and TestLayers supplies the registry that picks the class from each section header.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "document/format_error.h"
#include "layer_bytes.h"
#include "layer_registry.h"

namespace lumivane::testing {
namespace {

// One layer class under test: its section class name, the builder that makes its bytes for a given
// own version and base form, and the versions that builder supports.
struct LayerForm {
    std::string name;
    std::function<Bytes(std::uint32_t version, BaseForm base)> bytes;
    std::vector<std::uint32_t> versions;
};

// Built once on first call and kept for the whole test run as a function-local static.
const std::vector<LayerForm>& Forms() {
    static const std::vector<LayerForm> forms = {
        {"DS_FlameLight", [](std::uint32_t v, BaseForm b) { return FlameLayer(v, b); }, {1, 2}},
        {"DS_GlassBallLight", GlassBallLayer, {1}},
        {"DS_MatrixCodeLight", MatrixCodeLayer, {1, 2}},
        {"FakeUndervater", [](std::uint32_t v, BaseForm b) { return UnderwaterLayer(v, b); }, {1, 2}},
        {"FakeLake2D", LakeLayer, {1, 2}},
        {"DS_WaterRingLight", WaterRingLayer, {1, 2}},
    };
    return forms;
}

// Every version of the base section, with both camera versions in the newest.
const BaseForm kBaseForms[] = {{1, 0}, {2, 0}, {3, 1}, {3, 2}};

TEST(LayersStoredForm, EveryVersionReadsAndWritesBackTheSameBytes) {
    TestLayers layers;
    for (const BaseForm base : kBaseForms) {
        SCOPED_TRACE("base " + std::to_string(base.light) + " camera " +
                     std::to_string(base.camera));
        // The plain base layer is checked first at each base form, before any derived class adds
        // its own fields.
        const Bytes plain = PlainLayer(base);
        EXPECT_EQ(Saved(*layers.Read(plain)), plain) << "DS_2D_Light";
        for (const LayerForm& form : Forms()) {
            for (std::uint32_t version : form.versions) {
                SCOPED_TRACE(form.name + " version " + std::to_string(version));
                const Bytes bytes = form.bytes(version, base);
                const auto layer = layers.Read(bytes);
                // A null layer means the registry did not recognise the document; ASSERT stops the
                // whole test here rather than dereferencing it below.
                ASSERT_NE(layer, nullptr);
                EXPECT_EQ(Saved(*layer), bytes);
            }
        }
    }
}

TEST(LayersStoredForm, EmbeddedFireKeepsItsOwnVersion) {
    TestLayers layers;
    // The third argument is a version for the embedded fire item, separate from the flame layer's
    // own version; both fire tags must report it after reading.
    const Bytes bytes = FlameLayer(2, {}, 2);
    const auto flame = layers.ReadAs<DS_FlameLight>(bytes);
    ASSERT_NE(flame, nullptr);
    EXPECT_EQ(flame->fire.fireTag.version, 2u);
    EXPECT_EQ(flame->fire.fxTag.version, 2u);
    EXPECT_EQ(flame->fire.speed.value, 70u);
    EXPECT_EQ(Saved(*flame), bytes);
}

// New items write their classes' current versions and read back unchanged.
TEST(LayersStoredForm, NewItemsRoundTripAtTheCurrentVersions) {
    TestLayers layers;
    const std::vector<std::pair<std::u16string, std::uint32_t>> expected = {
        {u"DS_2D_Light", 3},       {u"DS_FlameLight", 2},  {u"DS_GlassBallLight", 1},
        {u"DS_MatrixCodeLight", 2}, {u"FakeUndervater", 2}, {u"FakeLake2D", 2},
        {u"DS_WaterRingLight", 2},
    };
    for (const auto& [name, version] : expected) {
        SCOPED_TRACE(ToUtf8(name));
        // Each class is created through the registry entry found by its name, so the test covers
        // the same factory the reader uses.
        auto item = layers.registry.Find(name)->New();
        // Non-default camera and picture values make the round trip prove these fields are
        // written, not just left at their defaults.
        item->camera.enabled.Set(1, nullptr);
        item->picture.Set(FileLinkKey{u"C:\\new.png", 9}, nullptr);
        const Bytes first = Saved(*item);

        ByteReader reader(first);
        // Only the header of the saved bytes is parsed, to check the class name and version
        // written for a new item.
        const SectionHeader header = ReadSectionHeader(reader.archive());
        EXPECT_EQ(header.className, name);
        EXPECT_EQ(header.version, version);

        const auto again = layers.Read(first);
        EXPECT_EQ(again->camera.enabled.value, 1);
        EXPECT_EQ(again->picture.value.path, u"C:\\new.png");
        EXPECT_EQ(Saved(*again), first);
    }
}

TEST(LayersStoredForm, CameraAloneRoundTrips) {
    for (std::uint32_t version : {1u, 2u}) {
        SCOPED_TRACE(version);
        DS_IOF_W w;
        Camera(w, version);
        const Bytes bytes = w.Bytes();
        ByteReader reader(bytes);
        DSM_Camera camera;
        ReadFixedSection(reader.archive(), camera);
        // Nothing may be left over, so the reader consumed exactly the bytes that camera version
        // wrote.
        EXPECT_EQ(reader.buffer().Remaining(), 0u);
        EXPECT_EQ(Saved(camera), bytes);
    }
}

TEST(LayersStoredForm, CutAtEveryByteRaisesTheFormatError) {
    TestLayers layers;
    const std::vector<std::pair<std::string, Bytes>> documents = {
        {"DS_FlameLight", FlameLayer(2, {})},
        {"DS_FlameLight 1", FlameLayer(1, {})},
        {"DS_GlassBallLight", GlassBallLayer(1, {})},
        {"FakeUndervater", UnderwaterLayer(2, {})},
        {"FakeLake2D", LakeLayer(2, {})},
    };
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name);
        // Every proper prefix is tried, from the empty one up to one byte short; each must throw
        // FormatError rather than yield a partial layer.
        for (std::size_t cut = 0; cut < bytes.size(); ++cut) {
            const Bytes part(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut));
            ByteReader reader(part);
            EXPECT_THROW(ReadPolymorphicSection(reader.archive(), layers.registry), FormatError)
                << "cut at " << cut << " of " << bytes.size();
        }
    }
}

TEST(LayersStoredForm, AFormatErrorNamesTheInnermostSection) {
    TestLayers layers;
    const Bytes bytes = FlameLayer(2, {});
    // Cut inside the camera's border link, the last field of the document.
    const Bytes part(bytes.begin(), bytes.end() - 3);
    ByteReader reader(part);
    try {
        ReadPolymorphicSection(reader.archive(), layers.registry);
        FAIL() << "no error";
    } catch (const FormatError& error) {
        // The error reports the innermost section being read when the bytes ran out, not the outer
        // layer class.
        EXPECT_EQ(error.className(), "DSM_Camera");
    }
}

}  // namespace
}  // namespace lumivane::testing
