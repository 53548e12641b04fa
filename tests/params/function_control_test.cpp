// Function controls: binding, the calls they make and their ownership.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "params/control_holder.h"
#include "params/function_controls.h"
#include "params/media_param.h"
#include "params/scaled_integer.h"

namespace lumivane {
namespace {

using ::testing::ElementsAre;

// Stands in for a scene item that reacts to its parameters.
struct Item {
    // Each setter records what it was given, so tests can check the order and number of calls.
    void SetCount(unsigned int count) { counts.push_back(count); }
    void SetOffset(int offset) { offsets.push_back(offset); }
    void Rebuild() { ++rebuilds; }

    std::vector<unsigned int> counts;
    std::vector<int> offsets;
    int rebuilds = 0;
    // Owns the function controls bound for this item.
    ControlHolder holder;
};

// BindValue calls the setter at once with the current value, and again on each change.
TEST(ParamsFunctionControl, BindValueCallsAtOnceThenOnEachChange) {
    Item item;
    MediaParamT<unsigned int> count(7);
    MediaParamTB<int> offset(-3);
    auto& control = BindValue(count, &Item::SetCount, item, item.holder);
    BindValue(offset, &Item::SetOffset, item, item.holder);

    EXPECT_THAT(item.counts, ElementsAre(7u));
    EXPECT_THAT(item.offsets, ElementsAre(-3));
    EXPECT_THAT(count.controls(), ElementsAre(&count.undo, &control));
    EXPECT_EQ(item.holder.size(), 2u);

    // Setting 9 twice calls only once, and a change whose source is the control itself is not
    // passed back, so 4 never reaches the item.
    count.Set(9, nullptr);
    count.Set(9, nullptr);
    count.Set(4, &control);  // the control itself caused it: not called back
    offset.Set(5, nullptr);
    EXPECT_THAT(item.counts, ElementsAre(7u, 9u));
    EXPECT_THAT(item.offsets, ElementsAre(-3, 5));
}

TEST(ParamsFunctionControl, BindCallWaitsForAChange) {
    Item item;
    MediaParamT<int> p;
    BindCall(p, &Item::Rebuild, item, item.holder);
    // Unlike BindValue, BindCall makes no call when it is bound.
    EXPECT_EQ(item.rebuilds, 0);
    p.Set(1, nullptr);
    EXPECT_EQ(item.rebuilds, 1);
}

TEST(ParamsFunctionControl, AcceptsCallables) {
    Item item;
    MediaParamT<unsigned int> p(2);
    BindValue(
        p, [](Item& i, unsigned int v) { i.SetCount(v * 10); }, item, item.holder);
    BindCall(
        p, [](Item& i) { i.rebuilds += 5; }, item, item.holder);
    p.Set(3, nullptr);
    // The value binding gives 2 × 10 = 20 at binding and 30 after Set; the call binding runs once
    // and adds 5.
    EXPECT_THAT(item.counts, ElementsAre(20u, 30u));
    EXPECT_EQ(item.rebuilds, 5);
}

TEST(ParamsFunctionControl, SeesTheScaledResultOfTheSameChange) {
    // The scaled integer's own control runs before any function control bound later.
    struct Reader {
        UINTSclaleTo<unsigned char>* scaled = nullptr;
        std::vector<int> seen;
        void Changed() { seen.push_back(scaled->result); }
    } reader;
    ControlHolder holder;
    UINTSclaleTo<unsigned char> scaled(1);
    scaled.SetScale(3.0f, 0.0f);
    reader.scaled = &scaled;
    BindCall(scaled, &Reader::Changed, reader, holder);
    scaled.Set(10, nullptr);
    // 10 × 3 = 30, seen already scaled because the scaled integer's own control ran first.
    EXPECT_THAT(reader.seen, ElementsAre(30));
}

TEST(ParamsFunctionControl, HolderDestructionLeavesOnlyUndo) {
    MediaParamT<unsigned int> p;
    MediaParamT<int> q;
    {
        Item item;
        BindValue(p, &Item::SetCount, item, item.holder);
        BindCall(p, &Item::Rebuild, item, item.holder);
        BindCall(q, &Item::Rebuild, item, item.holder);
    }
    // Destroying the holder along with the item detaches all three controls from both parameters.
    EXPECT_THAT(p.controls(), ElementsAre(&p.undo));
    EXPECT_THAT(q.controls(), ElementsAre(&q.undo));
    p.Set(1, nullptr);  // nothing left to call into the destroyed item
}

TEST(ParamsFunctionControl, ParameterDestroyedBeforeTheHolder) {
    Item item;
    auto p = std::make_unique<MediaParamT<unsigned int>>(1);
    auto& value = BindValue(*p, &Item::SetCount, item, item.holder);
    auto& call = BindCall(*p, &Item::Rebuild, item, item.holder);
    p.reset();
    // Destroying the parameter first clears each bound control's param pointer.
    EXPECT_EQ(value.param, nullptr);
    EXPECT_EQ(call.param, nullptr);
    // The holder later destroys both controls without touching the freed list.
}

}  // namespace
}  // namespace lumivane
