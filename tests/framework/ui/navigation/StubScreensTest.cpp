// The stand-in screens of tests/support, through the packaged navigation: what other tests rely on when they
// check the screens their screen opens.
#include <gtest/gtest.h>

#include <string>

#include "framework/ui/navigation/Navigation.h"
#include "tests/support/StubScreens.h"
#include "tests/support/framework/PackagedNavWorld.h"

using namespace vesko;
using vesko::test::StubOpening;
using vesko::test::StubScreens;

namespace {

TEST(StubScreensTest, AStandInIsPushedByNameRecordsItsBagAndAnswersAsScripted) {
    test::ui::PackagedNavWorld w;
    ASSERT_NE(w.nav, nullptr);
    StubScreens stubs;
    stubs.Add(*w.nav, "ViewInputTemp", [](StubOpening& a_o) {
        a_o.AnswerUpdated();
        a_o.Close();
    });
    stubs.Add(*w.nav, "PopupChild");

    HParams got;
    int answers = 0;
    ASSERT_NE(
        w.nav->PushView("ViewInputTemp", HParams::Create()
                                             .SetString("From", "Timeline")
                                             .Set("Callback", HRunnable::FuncT<HParams>([&](HParams a_p) {
                                                      got = a_p;
                                                      ++answers;
                                                  }))),
        nullptr);
    w.StepFrames(3);
    ASSERT_EQ(stubs.Count("ViewInputTemp"), 1);
    // The record of an opening outlives its screen, so the bag it was opened with can be read
    // although nothing is on the stack any more.
    const StubOpening& temp = *stubs.Last("ViewInputTemp");
    EXPECT_FALSE(temp.popup);
    EXPECT_EQ(temp.bag().GetString("From"), "Timeline") << "kept after it closed";
    EXPECT_EQ(answers, 1);
    EXPECT_TRUE(got.GetBool("UPDATED"));
    EXPECT_FALSE(got.ContainKey("DELETED"));
    EXPECT_FALSE(temp.open());
    EXPECT_EQ(w.nav->GetViewCount(), 0);

    bool changed = false;
    ASSERT_NE(
        w.nav->PushPopup("PopupChild", HParams::Create().Set(
                                           "cb", HRunnable::FuncT<bool>([&](bool a_b) { changed = a_b; }))),
        nullptr);
    w.StepFrames(2);
    StubOpening* child = stubs.Last("PopupChild");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(child->popup);
    EXPECT_TRUE(child->open());
    // The callback takes a bool, and the int 1 is refused although C++ would convert it: the types
    // have to match exactly.
    EXPECT_FALSE(child->Answer("cb", 1)) << "a callback of another kind is not called";
    // The popup's bag has only "cb"; an answer under a key that was not passed returns false.
    EXPECT_FALSE(child->Answer("Callback", HParams()));
    EXPECT_TRUE(child->Answer("cb", true));
    EXPECT_TRUE(changed);
    child->Close();
    w.StepFrames(2);
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

TEST(StubScreensTest, AStandInGoesAheadOfAPackagedScreenAndAgainWhenAddedOnceMore) {
    test::ui::PackagedNavWorld w;
    ASSERT_NE(w.nav, nullptr);
    StubScreens stubs;
    stubs.Add(*w.nav, "ViewDefault");
    stubs.Add(*w.nav, "ViewNotPackaged");
    for (const char* name : {"ViewDefault", "ViewDefaultTopbar", "ViewNotPackaged"}) {
        ASSERT_NE(w.nav->PushView(name), nullptr) << name;
        w.StepFrames(2);
    }
    EXPECT_EQ(stubs.Count("ViewDefault"), 1) << "ahead of the packaged screen";
    EXPECT_EQ(stubs.Count("ViewDefaultTopbar"), 0) << "the packaged screen";
    EXPECT_EQ(stubs.Count("ViewNotPackaged"), 1);
    EXPECT_EQ(w.nav->GetViewCount(), 3);

    // A second Add only replaces the reaction: one more opening, and it reacts as told now.
    bool reacted = false;
    stubs.Add(*w.nav, "ViewDefault", [&reacted](StubOpening&) { reacted = true; });
    ASSERT_NE(w.nav->PushView("ViewDefault"), nullptr);
    w.StepFrames(2);
    // The count goes on from the first opening, so adding a name again does not clear its history.
    EXPECT_EQ(stubs.Count("ViewDefault"), 2);
    EXPECT_TRUE(reacted);
}

}  // namespace
