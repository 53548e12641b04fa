#include <gtest/gtest.h>

#include "document/recording_visitor.h"
#include "effect_bytes.h"

namespace lumivane::testing {
namespace {

// Describing an item and building a new one from the description gives the
// same stored bytes, at every version, with every key unique in its section.
TEST(EffectsVisit, DescribedItemsRebuildToTheSameBytes) {
    for (const StoredCase& c : EveryStoredForm()) {
        SCOPED_TRACE(c.label);
        const auto item = LoadEffect(c.bytes);
        ASSERT_NE(item, nullptr);
        RecordingVisitor recorder;
        item->VisitFields(recorder, "item");
        EXPECT_TRUE(recorder.repeatedKeys.empty())
            << "key \"" << recorder.repeatedKeys.front() << "\" repeats";
        EXPECT_FALSE(recorder.Holds<ResourceEntry>()) << "no entries in effects";
        EXPECT_FALSE(recorder.Holds<NamedBlob>()) << "no blobs in effects";

        ByteReader header(c.bytes);
        const auto rebuilt = Effects().Find(ReadSectionHeader(header.archive()).className)->New();
        RecordingVisitor player(recorder.values);
        rebuilt->VisitFields(player, "item");
        EXPECT_EQ(player.supplied(), recorder.values.size());
        EXPECT_EQ(Saved(*rebuilt), c.bytes);
    }
}

}  // namespace
}  // namespace lumivane::testing
