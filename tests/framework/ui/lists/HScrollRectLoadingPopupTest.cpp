/*
 * Checks that a list asked to show the loading popup keeps it up from the call that starts an
 * update until the last waiting one has ended, and leaves alone a popup that was already up. A
 * LoadingList joins a navigation world to a list scene; the tests start updates, step frames by
 * hand and compare the popup with what the end listener noted. That listener runs before the popup
 * is hidden, so it notes true even for the last update.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "tests/framework/ui/lists/ListScene.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;

namespace {

// A list that shows the navigation's loading popup while it updates, with what the popup showed at each
// phase of the update.
struct LoadingList {
    // Declared before the scene, so it exists when the scene builds its objects and outlives them.
    NavWorld w;
    ListScene s;
    std::vector<bool> shownAtEnd;
    LoadingList() {
        s.scrollRect->SetShowLoadingPopupWhenUpdate(true);
        s.Open();
        s.scrollRect->OnItemUpdateEnd.AddListener([this](bool) { shownAtEnd.push_back(Showing()); });
        w.StepFrame();
    }
    bool Showing() const { return w.nav->IsShowPopupLoading(); }
};

}  // namespace

TEST(HScrollRectLoadingPopupTest, AnUpdateShowsTheLoadingPopupUntilItEnds) {
    LoadingList l;
    l.s.scrollRect->UpdateList(25);
    EXPECT_TRUE(l.Showing());
    l.w.StepFrames(6);
    EXPECT_EQ(l.shownAtEnd, (std::vector<bool>{true}));
    EXPECT_FALSE(l.Showing());
}

TEST(HScrollRectLoadingPopupTest, APopupAlreadyShowingIsLeftToWhoeverShowedIt) {
    LoadingList l;
    l.w.nav->ShowPopupLoading("Saving");
    l.s.scrollRect->UpdateList(5);
    l.w.StepFrames(6);
    EXPECT_TRUE(l.Showing());
    EXPECT_EQ(vesko::PopupLoading::current()->Params.GetString("MSG"), "Saving") << "not shown again";
}

TEST(HScrollRectLoadingPopupTest, UpdatesAskedForMeanwhileKeepItUpUntilTheLastEnds) {
    LoadingList l;
    l.s.scrollRect->UpdateList(5);
    // Asked for while the first runs, so it waits; the second true in the log shows the popup
    // still up when this one ends.
    l.s.scrollRect->UpdateList(30, true);
    l.w.StepFrames(12);
    EXPECT_EQ(l.shownAtEnd, (std::vector<bool>{true, true}));
    EXPECT_FALSE(l.Showing());
    EXPECT_EQ(l.s.RowCount(), 30u);
}

TEST(HScrollRectLoadingPopupTest, ADestroyedListHidesThePopupItsUpdateShowed) {
    for (bool engineDestroy : {false, true}) {
        LoadingList l;
        l.s.scrollRect->UpdateList(25);
        l.w.StepFrame();
        ASSERT_TRUE(l.Showing());
        if (engineDestroy)
            Object::Destroy(l.s.list);
        else
            l.s.scrollRect->Destroy();
        l.w.StepFrames(2);
        EXPECT_FALSE(l.Showing()) << (engineDestroy ? "engine" : "deferred") << " destruction";
        // A destroyed list raises no end event, so hiding the popup cannot depend on that event.
        EXPECT_TRUE(l.shownAtEnd.empty());
    }
}

TEST(HScrollRectLoadingPopupTest, AListThatNeverStartedStillHidesThePopupWhenDestroyed) {
    LoadingList l;
    vesko::HScrollRect* hidden = nullptr;
    {
        // A list in a panel that is never shown: its update waits for the list's creation.
        Object* panel = Object::Create("Panel");
        panel->SetActive(false);
        Object* o = Object::Create("List", panel);
        o->AddComponent<RectTransform>();
        hidden = o->AddComponent<vesko::HScrollRect>();
        hidden->SetShowLoadingPopupWhenUpdate(true);
        hidden->UpdateList(3);
        // Two waiting updates are still one showing: a single destruction has to bring the popup
        // down.
        hidden->UpdateList(4);
        EXPECT_TRUE(l.Showing());
        l.w.StepFrames(3);
        EXPECT_TRUE(l.Showing());
        Object::Destroy(panel);
    }
    l.w.StepFrames(2);
    EXPECT_FALSE(l.Showing());
}
