/*
 * Drives a page view of five slots through updates, swipes, timed turns and presses. The middle
 * slot holds the current page and the slots beside it the neighbouring ones. The scene records
 * which pages were filled, which page changes were reported and which object belongs to each page;
 * tests clear these records before the part they check. A turn changes the index at once while the
 * content slides home over later frames, so positions are often read only after two seconds of
 * stepping.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HPageViewInfo.h"
#include "platform/engine/Log.h"
#include "tests/framework/ui/lists/PageViewScene.h"

using namespace vesko::test::ui;
using vesko::HGameObject;

namespace {

// Presses beside the middle, moves past the drag threshold, then by the distance to the left, and releases.
void SwipeLeft(ScreenWorld& a_w, float a_fDistance) {
    // Starting 300 to the right leaves room for the longest swipe: 20 + 400 ends 120 to the left
    // of the middle.
    const Vec2 start{PageViewScene::kCentre.x + 300, PageViewScene::kCentre.y};
    a_w.ui.Press(start);
    a_w.StepFrame();
    // These 20 only get the drag started. The content moves with what comes after, so it travels
    // exactly the given distance.
    a_w.ui.MoveTo({start.x - 20, start.y});
    a_w.StepFrame();
    a_w.ui.MoveTo({start.x - 20 - a_fDistance, start.y});
    // The pointer is still down on return, so the caller can look at the drag in progress before
    // it calls Release.
    a_w.StepFrame();
}

}  // namespace

TEST(HPageViewTest, ThreePagesInFiveSlots) {
    ScreenWorld w;
    PageViewScene s;
    s.Open(w);
    EXPECT_EQ(s.view->nPageCount(), 0) << "no pages before the first update";
    EXPECT_EQ(s.view->PageWidth(), PageViewScene::kWidth);
    s.view->UpdateList(3);

    EXPECT_EQ(s.view->nPageCount(), 3);
    EXPECT_EQ(s.view->nCurPageIndex(), 0);
    // The first two slots lie before page 0, so they have no page, keep their plain names and are
    // switched off. A slot with a page is named after the page's index.
    EXPECT_EQ(s.SlotNames(),
              (std::vector<std::string>{"PageItem1", "PageItem2", "ListItem0", "ListItem1", "ListItem2"}));
    ASSERT_EQ(s.view->Slots().size(), 5u);
    EXPECT_FALSE(s.view->Slots()[0]->object().activeSelf());
    EXPECT_FALSE(s.view->Slots()[1]->object().activeSelf());
    // Slot 2 is the middle: slot i holds page i - 2 and lies i - 2 page widths from it, so page 2
    // is two widths to the right.
    for (int i = 2; i < 5; ++i) {
        const Object& slot = s.view->Slots()[i]->object();
        EXPECT_TRUE(slot.activeSelf()) << i;
        EXPECT_EQ(slot.localPosition().x, PageViewScene::kWidth * (i - 2)) << i;
        EXPECT_EQ(s.view->Slots()[i]->nItemIndex, i - 2);
    }
    EXPECT_EQ(s.filled, (std::vector<int>{0, 1, 2}));
    // Whether the first update reports page 0 as a change is left open; any other entry fails.
    EXPECT_TRUE(s.changes.empty() || s.changes == std::vector<int>{0});
    EXPECT_EQ(s.CentrePage(), s.pageObjects[0]);
    EXPECT_EQ(s.content->sizeDelta(), (Vec2{PageViewScene::kWidth, 600})) << "one page wide";
}

TEST(HPageViewTest, ADragTurnsThePageFromFifteenPercent) {
    struct Case {
        const char* name;
        float distance;
        int page;
    };
    // A page is 1000 wide, so 150 is exactly 15 percent and the limit itself counts as a turn.
    const Case cases[] = {
        {"14 % springs back", 140, 0},
        {"15 % turns", 150, 1},
        {"more turns once", 400, 1},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        PageViewScene s;
        s.Open(w);
        s.view->UpdateList(4);
        s.changes.clear();
        SwipeLeft(w, c.distance);
        EXPECT_TRUE(s.view->IsObjectSelected()) << c.name;
        EXPECT_NEAR(s.content->localPosition().x, -c.distance, 0.01) << c.name << ": dragged freely";
        // The content is one page wide at rest and two while it is dragged, and it returns to one
        // after the slide.
        EXPECT_EQ(s.content->sizeDelta().x, 2 * PageViewScene::kWidth) << c.name;
        // The release decides the turn: the index is checked one frame later, long before the
        // spring has brought the content to rest.
        w.ui.Release();
        w.StepFrame();
        EXPECT_FALSE(s.view->IsObjectSelected()) << c.name;
        EXPECT_EQ(s.view->nCurPageIndex(), c.page) << c.name;
        EXPECT_EQ(s.changes, c.page ? std::vector<int>{1} : std::vector<int>{}) << c.name;
        w.de.te().StepSeconds(2);
        EXPECT_NEAR(s.content->localPosition().x, 0, 0.5) << c.name << ": the spring finishes the slide";
        EXPECT_EQ(s.CentrePage(), s.pageOf[c.page]) << c.name;
        EXPECT_EQ(s.content->sizeDelta().x, PageViewScene::kWidth) << c.name;
    }
}

TEST(HPageViewTest, SwipingBackAndNoPageBeyondTheEnds) {
    ScreenWorld w;
    PageViewScene s;
    s.Open(w);
    s.view->UpdateList(2, 1);
    EXPECT_EQ(s.view->nCurPageIndex(), 1);
    EXPECT_FALSE(s.view->NextPage()) << "the last page";
    SwipeLeft(w, 400);
    w.ui.Release();
    w.StepFrame();
    EXPECT_EQ(s.view->nCurPageIndex(), 1) << "no next page to turn to";
    // Lets the spring finish, so that the next drag starts with the content at rest.
    w.de.te().StepSeconds(2);

    s.changes.clear();
    const Vec2 start{PageViewScene::kCentre.x - 300, PageViewScene::kCentre.y};
    // A drag to the right turns back. It starts left of the middle to leave room for the 400.
    w.ui.Drag(start, {400, 0}, 8000);
    EXPECT_EQ(s.view->nCurPageIndex(), 0);
    EXPECT_EQ(s.changes, (std::vector<int>{0}));
    EXPECT_FALSE(s.view->PrevPage());
    EXPECT_EQ(s.changes, (std::vector<int>{0}));
}

TEST(HPageViewTest, SetPageOutOfRangeShowsTheFirstAndAnimatesBySlidingIn) {
    ScreenWorld w;
    PageViewScene s;
    s.Open(w);
    s.view->UpdateList(5, 3);
    EXPECT_EQ(s.view->nCurPageIndex(), 3);
    // With five pages the valid indices are 0 to 4, so 5 is the first one past the end. Each round
    // goes back to page 3 first, which makes the 0 a real move.
    for (int index : {7, 5, -1}) {
        s.view->SetPage(3, false);
        EXPECT_TRUE(s.view->SetPage(index, false)) << index;
        EXPECT_EQ(s.view->nCurPageIndex(), 0) << index;
    }

    s.view->SetPage(2, true);
    // From page 0 to page 2 the content is shifted by one width and not two, then slides from
    // there to 0. Going back starts from the other side.
    EXPECT_EQ(s.content->localPosition().x, PageViewScene::kWidth)
        << "forward: the old page is still in view";
    w.de.te().StepSeconds(2);
    EXPECT_NEAR(s.content->localPosition().x, 0, 0.5);
    EXPECT_EQ(s.CentrePage(), s.pageOf[2]);
    s.view->PrevPage(true);
    EXPECT_EQ(s.content->localPosition().x, -PageViewScene::kWidth);
}

TEST(HPageViewTest, AutoRotationTurnsEveryIntervalAndAPressRestartsIt) {
    ScreenWorld w;
    PageViewScene s;
    s.view->fAutoRotateInterval = 3;
    s.Open(w);
    s.view->UpdateList(4);
    s.changes.clear();
    // The timer adds up frame times of 0.02 s, so a turn may come a frame after the three seconds.
    w.de.te().StepSeconds(3.1);
    EXPECT_EQ(s.changes, (std::vector<int>{1}));
    // 3.1 + 9.2 = 12.3 seconds have now passed, enough for four turns, at about 3, 6, 9 and 12
    // seconds.
    w.de.te().StepSeconds(9.2);
    EXPECT_EQ(s.changes, (std::vector<int>{1, 2, 3, 0})) << "after the last, the first";

    w.de.te().StepSeconds(2);
    // About 2.3 seconds of the current interval are over at this press. Without a restart the next
    // turn would come 0.7 seconds later, well within the 2.9 stepped below.
    w.ui.TapAt(PageViewScene::kCentre);
    w.de.te().StepSeconds(2.9);
    EXPECT_EQ(s.changes.size(), 4u) << "the press started the three seconds again";
    w.de.te().StepSeconds(0.2);
    EXPECT_EQ(s.changes, (std::vector<int>{1, 2, 3, 0, 1}));
}

TEST(HPageViewTest, ThePressOnThePageViewIsMarkedAndTellsTheSelectedObject) {
    ScreenWorld w;
    PageViewScene s;
    std::vector<Object*> selected;
    s.view->cbObjectSelected = [&](Object* a_o) { selected.push_back(a_o); };
    // Gives the first press an object away from the page view to land on.
    MakeImage(&s.canvas->object(), "Elsewhere", {0, 800}, {200, 100});
    s.Open(w);
    s.view->UpdateList(3);

    w.ui.Press({540, 1760});
    w.StepFrame();
    EXPECT_FALSE(s.view->IsObjectSelected()) << "a press outside is not the page view's";
    w.ui.Release();
    w.StepFrame();

    w.ui.Press(PageViewScene::kCentre);
    w.StepFrame();
    EXPECT_TRUE(s.view->IsObjectSelected());
    // One entry in all: the press outside did not reach the callback.
    ASSERT_EQ(selected.size(), 1u);
    EXPECT_EQ(selected[0], &s.view->Slots()[2]->object()) << "the slot's button took the press";
    w.ui.Release();
    w.StepFrame();
}

TEST(HPageViewTest, TheSameCountKeepsThePagesAndFillsThemAgain) {
    ScreenWorld w;
    PageViewScene s;
    s.Open(w);
    s.view->UpdateList(5);
    s.view->SetPage(3, false);
    // A copy, because the scene goes on writing to its own map during the next update.
    const std::map<int, HGameObject*> before = s.pageOf;
    s.filled.clear();
    s.view->UpdateList(5);
    EXPECT_EQ(s.view->nCurPageIndex(), 0);
    EXPECT_EQ(s.content->localPosition().x, 0) << "without a slide";
    // Around page 3 the slots held pages 1 to 4, the fifth slot being past the end, and these are
    // filled in place first. The return to page 0 then fills 0, 1 and 2.
    EXPECT_EQ(s.filled, (std::vector<int>{1, 2, 3, 4, 0, 1, 2})) << "filled where they were, then at page 0";
    for (int page = 0; page < 5; ++page)
        EXPECT_EQ(s.pageOf[page], before.at(page)) << "page " << page << " kept";

    s.view->UpdateList(2);
    EXPECT_EQ(s.view->nPageCount(), 2);
    // Lets the destroyed slots leave the content before its children are counted.
    w.StepFrame();
    EXPECT_EQ(s.content->object().childCount(), 5u) << "another count: new slots, the old ones gone";
    EXPECT_NE(s.CentrePage(), before.at(0)) << "and new pages";
}

TEST(HPageViewTest, PagesBeyondTheInitialTemplatesTakeTheCommonOneOrStayEmpty) {
    ScreenWorld w;
    PageViewScene s;
    Object* first = Object::Create("First", &s.view->TemporaryItems->object());
    first->AddComponent<RectTransform>();
    s.view->InitPageItems = {vesko::engine::Ref<Object>(first)};
    s.Open(w);
    // UpdateList has not been called: the single initial template makes the view create its one
    // page.
    w.StepFrame();
    EXPECT_EQ(s.view->nPageCount(), 1) << "the initial templates set the count";
    ASSERT_EQ(s.pageObjects.size(), 1u);
    EXPECT_EQ(s.pageObjects[0]->object().name(), "First(Clone)");

    s.pageObjects.clear();
    s.view->UpdateList(3);
    ASSERT_EQ(s.pageObjects.size(), 3u);
    EXPECT_EQ(s.pageObjects[0]->object().name(), "First(Clone)");
    EXPECT_EQ(s.pageObjects[1]->object().name(), "Page(Clone)") << "beyond the initial templates";
    EXPECT_EQ(s.pageObjects[2]->object().name(), "Page(Clone)");

    // Page 0 still has its initial template, but the later pages now have none to fall back on.
    s.view->PageItemObj.Reset();
    s.filled.clear();
    vesko::engine::LogCapture log;
    s.view->UpdateList(4);
    // At page 0 the slots reach no further than page 2, so it is this move that asks for page 3.
    // The page becomes current although nothing fills it.
    s.view->SetPage(3, false);
    EXPECT_EQ(std::count(s.filled.begin(), s.filled.end(), 3), 0) << "no template: the slot stays empty";
    EXPECT_TRUE(log.Contains("no template for page 3"));
    EXPECT_EQ(s.view->nCurPageIndex(), 3);
}

TEST(HPageViewTest, DotsFollowThePage) {
    ScreenWorld w;
    PageViewScene s;
    RectTransform* dots = MakeRect(&s.canvas->object(), "Dots", {0, -500}, {300, 40});
    auto* info = dots->object().AddComponent<vesko::HPageViewInfo>();
    info->m_rcLayout.Reset(dots);
    s.view->pageInfo.Reset(info);
    s.Open(w);
    s.view->UpdateList(4);
    // The dots object had no children, so all four were added when the view passed its page count
    // on.
    ASSERT_EQ(dots->object().childCount(), 4u);
    EXPECT_EQ(dots->object().GetChild(3)->name(), "PageInfo4");
    s.view->NextPage(false);
    EXPECT_EQ(info->PageIndex(), 1);
}
