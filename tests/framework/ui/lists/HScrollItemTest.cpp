/*
 * Checks list rows that freeze their layout once it has settled and thaw it for an update.
 * UpdateLayout unfreezes the row, runs the given change, lets the list's layout run and freezes
 * the row again at its new size some frames later; until then its children cannot be hidden. The
 * number of frames stepped between calls is therefore part of what the tests check.
 */
#include <gtest/gtest.h>

#include <vector>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/ui/LayoutElement.h"
#include "tests/framework/ui/lists/ListScene.h"

using namespace vesko::test::ui;
using vesko::HScrollItem;

namespace {

// A row whose height comes from its own layout: a fitter over a column with one 100 high "Body".
LayoutElement* MakeSelfSizedRow(ListScene& a_s) {
    // Changes the template that rows are made from, so it has to run before the list is filled.
    // The element returned belongs to the template's own body and not to a row.
    Object& row = *a_s.rowTemplate;
    auto* column = row.AddComponent<VerticalLayoutGroup>();
    column->SetChildForceExpandHeight(false);
    row.AddComponent<ContentSizeFitter>()->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
    RectTransform* body = MakeRect(&row, "Body", {0, 0}, {0, 0});
    auto* element = body->object().AddComponent<LayoutElement>();
    element->SetPreferredHeight(100);
    return element;
}

}  // namespace

TEST(HScrollItemTest, WaitFramesCountDownByTwoAFrame) {
    ScreenWorld w;
    Object* o = Object::Create("Row");
    // Kept inactive during setup, so that the count of 5 is in place when the row becomes active.
    o->SetActive(false);
    o->AddComponent<RectTransform>();
    auto* row = o->AddComponent<HScrollItem>();
    row->WaitFrames = 5;
    o->SetActive(true);
    std::vector<int> seen{row->WaitFrames};
    for (int i = 0; i < 4; ++i) {
        w.StepFrame();
        seen.push_back(row->WaitFrames);
    }
    // 5, 3, 1, -1: an odd start steps past zero, and the count then rests at -1 instead of going
    // on to -3.
    EXPECT_EQ(seen, (std::vector<int>{5, 3, 1, -1, -1}));
}

TEST(HScrollItemTest, RowsFreezeTheirLayoutOnceLaidOutAndUpdateLayoutRefreezesAtTheNewSize) {
    ScreenWorld w;
    ListScene s;
    MakeSelfSizedRow(s);
    s.Open();
    s.scrollRect->UpdateList(3);
    w.StepFrames(5);
    HScrollItem* row = s.Row(1);
    ASSERT_TRUE(row->IsOptimized());
    auto* element = row->object().GetComponent<LayoutElement>();
    ASSERT_NE(element, nullptr);
    EXPECT_EQ(element->preferredHeight(), 100);
    EXPECT_FALSE(row->object().GetComponent<VerticalLayoutGroup>()->enabled())
        << "the row's own layout is off";

    bool ranUnfrozen = false;
    row->UpdateLayout([&] {
        ranUnfrozen = true;
        // Only this row's body grows, from 100 to 250, so rows 0 and 2 must still measure 100 at
        // the end.
        row->object().FindChild("Body")->GetComponent<LayoutElement>()->SetPreferredHeight(250);
    });
    EXPECT_TRUE(ranUnfrozen) << "an active row starts at once";
    EXPECT_FALSE(row->IsOptimized());
    EXPECT_TRUE(s.layout->enabled()) << "the list's layout runs again";
    // Two frames are enough for the row to be laid out and frozen again; the list gets four more
    // to reach 450.
    w.StepFrames(2);
    EXPECT_TRUE(row->IsOptimized());
    EXPECT_EQ(element->preferredHeight(), 250);
    w.StepFrames(4);
    EXPECT_EQ(s.content->rect().height, 100 + 250 + 100) << "the list followed the row";
    EXPECT_EQ(s.Row(2)->object().GetComponent<RectTransform>()->rect().height, 100);
}

TEST(HScrollItemTest, HiddenChildrenComeBackAsTheyWereAndNotWhileTheLayoutUpdates) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    s.scrollRect->UpdateList(1);
    w.StepFrames(4);
    HScrollItem* row = s.Row(0);
    Object* shown = row->object().FindChild("Picture");
    // Already off when it joins the list, to show that hiding remembers the state of each object
    // and does not simply switch everything on afterwards.
    Object* off = Object::Create("Off", &row->object());
    off->SetActive(false);
    row->AllowInactiveObjects = {vesko::engine::Ref<Object>(shown), vesko::engine::Ref<Object>(off)};

    row->HideChildObjects();
    EXPECT_FALSE(shown->activeSelf());
    row->ShowChildObjects();
    EXPECT_TRUE(shown->activeSelf());
    EXPECT_FALSE(off->activeSelf()) << "an object off before the hiding stays off";

    // The callback is empty because only the lock that comes with an update matters here. Two
    // frames later the lock is gone and hiding works again.
    row->UpdateLayout({});
    row->HideChildObjects();
    EXPECT_TRUE(shown->activeSelf()) << "locked while the layout updates";
    w.StepFrames(2);
    row->HideChildObjects();
    EXPECT_FALSE(shown->activeSelf());

    // Becoming active shows them again.
    row->object().SetActive(false);
    row->object().SetActive(true);
    EXPECT_TRUE(shown->activeSelf());
}

TEST(HScrollItemTest, InitRunsTheInitialiserOnce) {
    ScreenWorld w;
    Object* o = Object::Create("Row");
    o->AddComponent<RectTransform>();
    auto* row = o->AddComponent<HScrollItem>();
    // A call without an initialiser must not mark the row as done, or the one set below would
    // never run.
    row->Init();
    EXPECT_FALSE(row->bInitialized()) << "nothing to run";
    int runs = 0;
    row->OnInit = [&](HScrollItem* a_row) {
        EXPECT_EQ(a_row, row);
        ++runs;
    };
    row->Init();
    row->Init();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(row->bInitialized());
}
