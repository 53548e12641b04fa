// Copies of parameters take values, never controls; objects that observe
// themselves keep observing themselves after a copy.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <utility>

#include "params/media_rectangle.h"
#include "params/media_speed_param.h"
#include "params/recording_control.h"
#include "params/scaled_integer.h"

namespace lumivane {
namespace {

using test::Event;
using test::RecordingControl;
using test::What;
using ::testing::ElementsAre;

// A copy takes the source's value but none of its controls: it gets its own undo, pointing at the
// copy and starting at 6, while the source keeps its undo and the observer a.
TEST(ParamsCopy, CopyConstructionGetsAFreshUndoAndNoControls) {
    std::vector<Event> log;
    MediaParamT<int> source(6);
    RecordingControl a("a", log);
    a.Observe(source);

    MediaParamT<int> copy(source);

    EXPECT_EQ(copy.value, 6);
    EXPECT_THAT(copy.controls(), ElementsAre(&copy.undo));
    EXPECT_EQ(copy.undo.param, &copy);
    EXPECT_EQ(copy.undo.last, 6);
    EXPECT_THAT(source.controls(), ElementsAre(&source.undo, &a));

    // Setting the copy moves only the copy's undo, and the recording control on the source hears
    // nothing.
    copy.Set(8, nullptr);
    EXPECT_EQ(copy.undo.last, 8);
    EXPECT_EQ(source.undo.last, 6);
    EXPECT_TRUE(log.empty());
}

// Moving behaves as copying: the new parameter has only its own undo, and the source keeps its own
// undo registered.
TEST(ParamsCopy, MoveConstructionCopies) {
    std::vector<Event> log;
    MediaParamT<ds_string> source(u"text");
    MediaParamT<ds_string> moved(std::move(source));
    EXPECT_EQ(moved.value, u"text");
    EXPECT_THAT(moved.controls(), ElementsAre(&moved.undo));
    EXPECT_EQ(moved.undo.param, &moved);
    EXPECT_THAT(source.controls(), ElementsAre(&source.undo));
}

// Assignment stores the value through Set, so the target's undo follows and its own observer t is
// told once; the source's observer s is neither told nor carried over.
TEST(ParamsCopy, CopyAssignmentStoresThroughSetAndKeepsTheTargetsControls) {
    std::vector<Event> log;
    MediaParamT<int> source(5);
    MediaParamT<int> target(1);
    RecordingControl s("s", log);
    RecordingControl t("t", log);
    s.Observe(source);
    t.Observe(target);

    target = source;
    EXPECT_EQ(target.value, 5);
    EXPECT_EQ(target.undo.last, 5);
    EXPECT_THAT(target.controls(), ElementsAre(&target.undo, &t));
    EXPECT_THAT(log, ElementsAre(Event{"changed:t", nullptr, true}));

    log.clear();
    target = source;  // equal value: nobody is told
    EXPECT_TRUE(log.empty());
}

// The scaled integer is its own control, so a copy must point param at itself and list itself, not
// the source. With scale 0.5 and offset 1, value 10 gives 10 × 0.5 + 1 = 6, and 20 gives 11.
TEST(ParamsCopy, ScaledIntegerCopyObservesItself) {
    UINTSclaleTo<float> source;
    source.SetScale(0.5f, 1.0f);
    source.Set(10, nullptr);

    UINTSclaleTo<float> copy(source);
    EXPECT_EQ(copy.param, static_cast<MediaParamT<std::uint32_t>*>(&copy));
    EXPECT_THAT(copy.controls(), ElementsAre(&copy.undo, static_cast<MediaControl*>(&copy)));
    EXPECT_FLOAT_EQ(copy.result, 6.0f);

    copy.Set(20, nullptr);
    EXPECT_FLOAT_EQ(copy.result, 11.0f);
    EXPECT_FLOAT_EQ(source.result, 6.0f);

    // Assignment carries the scale too: 2 then gives 2 × 0.5 + 1 = 2 in the assigned object, while
    // the copy keeps 11.
    UINTSclaleTo<float> assigned;
    assigned = copy;
    EXPECT_EQ(assigned.value, 20u);
    EXPECT_FLOAT_EQ(assigned.result, 11.0f);
    assigned.Set(2, nullptr);
    EXPECT_FLOAT_EQ(assigned.result, 2.0f);
    EXPECT_FLOAT_EQ(copy.result, 11.0f);
}

// Besides value and scale, the copy takes the timing state built up by the two Advance calls, both
// on construction and on assignment; 8 × 0.25 gives the result 2.
TEST(ParamsCopy, SpeedCopyTakesScaleAndTimeState) {
    MediaSpeedParam source;
    source.SetScale(0.25f, 0.0f);
    source.Set(8, nullptr);
    source.Advance(0.1f);
    source.Advance(0.2f);

    const auto expectCopied = [&source](const MediaSpeedParam& copy) {
        EXPECT_EQ(copy.value, 8u);
        EXPECT_FLOAT_EQ(copy.result, 2.0f);
        EXPECT_EQ(copy.scale, source.scale);
        EXPECT_EQ(copy.offset, source.offset);
        EXPECT_EQ(copy.step, source.step);
        EXPECT_EQ(copy.phase, source.phase);
        EXPECT_EQ(copy.lastTime, source.lastTime);
    };
    MediaSpeedParam constructed(source);
    expectCopied(constructed);
    MediaSpeedParam assigned;
    assigned = source;
    expectCopied(assigned);
}

// All six rectangle fields are copied, and each copy's fields keep only their own undo.
TEST(ParamsCopy, RectangleCopyTakesAllSixFields) {
    MediaRectangle source;
    source.left.Set(1, nullptr);
    source.right.Set(2, nullptr);
    source.top.Set(3, nullptr);
    source.bottom.Set(4, nullptr);
    source.extraA.Set(5, nullptr);
    source.extraB.Set(6, nullptr);

    MediaRectangle copy(source);
    MediaRectangle assigned;
    assigned = source;
    for (const MediaRectangle* r : {&copy, &assigned}) {
        EXPECT_EQ(r->left.value, 1);
        EXPECT_EQ(r->right.value, 2);
        EXPECT_EQ(r->top.value, 3);
        EXPECT_EQ(r->bottom.value, 4);
        EXPECT_EQ(r->extraA.value, 5);
        EXPECT_EQ(r->extraB.value, 6);
        EXPECT_THAT(r->left.controls(), ElementsAre(&r->left.undo));
    }
}

}  // namespace
}  // namespace lumivane
