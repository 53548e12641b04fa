/*
 * Describes each layer field by field with a RecordingVisitor, then rebuilds a fresh object of the
 * same class from that description alone. The rebuilt layer must save the very bytes the original
 * was read from, which shows the description carries every stored field. The same visitor type is
 * used twice: first to record, then, given the recorded values, to supply them.
 */
#include <gtest/gtest.h>

#include <string>

#include "document/recording_visitor.h"
#include "layer_bytes.h"
#include "layer_registry.h"

namespace lumivane::testing {
namespace {

// The scene tools' path: a layer described field by field and rebuilt from
// that description writes the bytes it was read from. Keys are unique per section.
TEST(LayersVisitor, DescribedLayersRebuildToTheSameBytes) {
    TestLayers layers;
    const std::pair<std::string, Bytes> documents[] = {
        {"DS_2D_Light 1", PlainLayer({1, 0})},
        {"DS_2D_Light 3", PlainLayer({3, 1})},
        {"DS_FlameLight 1", FlameLayer(1, {})},
        {"DS_FlameLight 2", FlameLayer(2, {})},
        {"DS_GlassBallLight 1", GlassBallLayer(1, {})},
        {"DS_MatrixCodeLight 1", MatrixCodeLayer(1, {})},
        {"DS_MatrixCodeLight 2", MatrixCodeLayer(2, {})},
        {"FakeUndervater 1", UnderwaterLayer(1, {}, 51)},
        {"FakeUndervater 2", UnderwaterLayer(2, {})},
        {"FakeLake2D 1", LakeLayer(1, {})},
        {"FakeLake2D 2", LakeLayer(2, {})},
        {"DS_WaterRingLight 1", WaterRingLayer(1, {})},
        {"DS_WaterRingLight 2", WaterRingLayer(2, {})},
    };
    for (const auto& [name, bytes] : documents) {
        SCOPED_TRACE(name);
        const auto layer = layers.Read(bytes);
        RecordingVisitor described;
        layer->VisitFields(described, "layer");
        // gtest evaluates the streamed message only when the check fails, so front() is reached
        // only when the list holds at least one key.
        EXPECT_TRUE(described.repeatedKeys.empty()) << described.repeatedKeys.front();

        ByteReader reader(bytes);
        // The class comes from the original bytes' header rather than from the read layer, so the
        // rebuilt object starts from the factory defaults.
        const auto* classReader = layers.registry.Find(ReadSectionHeader(reader.archive()).className);
        ASSERT_NE(classReader, nullptr);
        auto rebuilt = classReader->New();
        // Constructed with the recorded values, this visitor supplies them to each field instead
        // of recording.
        RecordingVisitor supplier(described.values);
        rebuilt->VisitFields(supplier, "layer");
        EXPECT_EQ(Saved(*rebuilt), bytes);
    }
}

}  // namespace
}  // namespace lumivane::testing
