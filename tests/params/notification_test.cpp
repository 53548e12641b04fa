// Notification through Set and Notify, and the lifetimes of parameters,
// controls and control holders.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <memory>

#include "params/control_holder.h"
#include "params/media_param.h"
#include "params/recording_control.h"

namespace lumivane {
namespace {

using test::Event;
using test::RecordingControl;
using test::What;
using ::testing::ElementsAre;

// A fresh parameter already lists one control, its own undo, which points back at the parameter
// and holds the constructor's value. Every later controls() expectation therefore counts that
// entry first.
TEST(ParamsNotification, FreshParameterListsOnlyItsUndoMirroringTheValue) {
    MediaParamT<int> p(7);
    EXPECT_THAT(p.controls(), ElementsAre(&p.undo));
    EXPECT_EQ(p.undo.param, &p);
    EXPECT_EQ(p.undo.last, 7);
}

TEST(ParamsNotification, SetTellsUndoFirstThenControlsInAttachmentOrder) {
    std::vector<Event> log;
    MediaParamT<int> p;
    RecordingControl a("a", log);
    RecordingControl b("b", log);
    // b is attached before a, so the expected order b then a follows attachment rather than
    // construction order. Undo logs nothing itself, but the true flag in each Event shows
    // undo.last already equalled 5 when each control ran, which is how undo is shown to go first.
    b.Observe(p);
    a.Observe(p);

    p.Set(5, nullptr);

    EXPECT_EQ(p.value, 5);
    EXPECT_THAT(log,
                ElementsAre(Event{"changed:b", nullptr, true}, Event{"changed:a", nullptr, true}));
}

// Set compares the new value with the stored one and skips every callback, undo included, when
// they are equal.
TEST(ParamsNotification, SetOfAnEqualValueNotifiesNobody) {
    std::vector<Event> log;
    MediaParamT<int> p(3);
    RecordingControl a("a", log);
    a.Observe(p);
    p.Set(3, nullptr);
    EXPECT_TRUE(log.empty());

    // Strings compare as text, not as objects.
    MediaParamT<ds_string> text(u"abc");
    int calls = 0;
    // Counter is a bare MediaControl with no param pointer; it only counts OnChanged calls, so the
    // test can watch a ds_string parameter that RecordingControl cannot observe.
    struct Counter : MediaControl {
        int* calls;
        explicit Counter(int* c) : calls(c) {}
        void OnChanged(const MediaControl*) override { ++*calls; }
    } counter(&calls);
    text.Attach(&counter);
    // The concatenation builds a separate string holding the same text "abc", so calls stays at 0
    // only if equality goes by content.
    text.Set(ds_string(u"ab") + u"c", nullptr);
    EXPECT_EQ(calls, 0);
    text.Set(u"abd", nullptr);
    EXPECT_EQ(calls, 1);
    text.Remove(&counter);
}

TEST(ParamsNotification, SourceIsSkippedAndPassedToTheOthers) {
    std::vector<Event> log;
    MediaParamT<int> p;
    RecordingControl a("a", log);
    RecordingControl b("b", log);
    a.Observe(p);
    b.Observe(p);

    // With &a as source, a is skipped, b receives &a as its source argument, and undo, which is
    // not the source, still records 9.
    p.Set(9, &a);

    EXPECT_THAT(log, ElementsAre(Event{"changed:b", &a, true}));
    EXPECT_EQ(p.undo.last, 9);
}

TEST(ParamsNotification, ControlAttachedTwiceIsCalledTwiceAndRemovedEntirely) {
    std::vector<Event> log;
    MediaParamT<int> p;
    RecordingControl a("a", log);
    RecordingControl b("b", log);
    a.Observe(p);
    b.Observe(p);
    // A second Attach adds a duplicate entry rather than being ignored, so the list becomes undo,
    // a, b, a and Set calls a twice in that order.
    p.Attach(&a);

    p.Set(1, nullptr);
    EXPECT_THAT(What(log), ElementsAre("changed:a", "changed:b", "changed:a"));

    // Remove drops every entry for a, not just the first, leaving undo and b.
    p.Remove(&a);
    EXPECT_THAT(p.controls(), ElementsAre(&p.undo, &b));
    log.clear();
    p.Set(2, nullptr);
    EXPECT_THAT(What(log), ElementsAre("changed:b"));
}

TEST(ParamsNotification, NotifyWithoutSourceReachesEveryControlIncludingUndo) {
    std::vector<Event> log;
    MediaParamT<int> p;
    RecordingControl a("a", log);
    a.Observe(p);

    // Assigning the field bypasses Set, so undo.last keeps the default 0 until Notify(nullptr)
    // runs; Notify then reaches undo as well, which copies 11.
    p.value = 11;  // direct store: nobody is told
    EXPECT_EQ(p.undo.last, 0);
    EXPECT_TRUE(log.empty());

    p.Notify(nullptr);
    EXPECT_EQ(p.undo.last, 11);
    EXPECT_THAT(log, ElementsAre(Event{"changed:a", nullptr, true}));
}

// p leaves its block first and calls Detach on b and then a in list order, and each Detach clears
// the control's param pointer.
TEST(ParamsLifetime, ParameterDestroyedFirstDetachesItsControlsInListOrder) {
    std::vector<Event> log;
    RecordingControl a("a", log);
    RecordingControl b("b", log);
    {
        MediaParamT<int> p;
        b.Observe(p);
        a.Observe(p);
    }
    EXPECT_THAT(What(log), ElementsAre("detached:b", "detached:a"));
    EXPECT_EQ(a.param, nullptr);
    EXPECT_EQ(b.param, nullptr);
    // The controls are destroyed later and touch no list (checked by the sanitizers).
}

TEST(ParamsLifetime, ControlDestroyedFirstRemovesItself) {
    std::vector<Event> log;
    MediaParamT<int> p;
    RecordingControl keep("keep", log);
    {
        RecordingControl gone("gone", log);
        gone.Observe(p);
        keep.Observe(p);
        // gone is listed twice, and its destructor must take out both entries so that Set
        // afterwards reaches only keep.
        p.Attach(&gone);
    }
    EXPECT_THAT(p.controls(), ElementsAre(&p.undo, &keep));
    log.clear();
    p.Set(4, nullptr);
    EXPECT_THAT(What(log), ElementsAre("changed:keep"));
}

// The holder owns the controls and destroys them in the order they were added. first holds undo, x
// and z, hence 3, and each control leaves its parameter's list as it goes.
TEST(ParamsLifetime, DestroyingAHolderDeletesItsControlsInOrderAndLeavesOnlyUndo) {
    std::vector<Event> log;
    MediaParamT<int> first;
    MediaParamT<int> second;
    {
        ControlHolder holder;
        holder.Add(std::make_unique<RecordingControl>("x", log)).Observe(first);
        holder.Add(std::make_unique<RecordingControl>("y", log)).Observe(second);
        holder.Add(std::make_unique<RecordingControl>("z", log)).Observe(first);
        EXPECT_EQ(first.controls().size(), 3u);
    }
    EXPECT_THAT(What(log), ElementsAre("destroyed:x", "destroyed:y", "destroyed:z"));
    EXPECT_THAT(first.controls(), ElementsAre(&first.undo));
    EXPECT_THAT(second.controls(), ElementsAre(&second.undo));
}

// The check runs while holder is still alive, so only the detach is logged; x is destroyed when
// holder leaves scope at the end of the test, after p is gone.
TEST(ParamsLifetime, HolderOutlivingItsParametersDestroysInertControls) {
    std::vector<Event> log;
    ControlHolder holder;
    {
        MediaParamT<int> p;
        holder.Add(std::make_unique<RecordingControl>("x", log)).Observe(p);
    }
    EXPECT_THAT(What(log), ElementsAre("detached:x"));
}

}  // namespace
}  // namespace lumivane
