/*
 * Drives a list through whole updates, single added rows, scrolling and destruction, and checks
 * the order and the frame of what it reports. Typically a test sets the scene's fields, calls
 * Open, attaches a ListEvents log, asks for an update and steps frames, since rows are bound a
 * batch a frame and the layout follows later. What is set before Open is in place for the list's
 * creation, and a log attached after an earlier build holds the later update alone. Expected
 * positions come from rows 100 high, unless the scene is given another height, in a view of 1080
 * by 1920.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/framework/ui/lists/ListScene.h"

using namespace vesko::test::ui;
using vesko::HScrollItem;
using vesko::HScrollRect;

namespace {

// The frames (relative to the first) in which the items were bound, as counts per frame.
std::vector<int> ItemsPerFrame(const ListEvents& a_events) {
    // Frames without items count as 0: items in frames 5, 5 and 7 give {2, 0, 1}. After the first
    // item the vector has current - first + 1 entries, which keeps the index used below in range.
    std::vector<int> perFrame;
    int64_t first = -1, current = -1;
    for (const auto& e : a_events.entries) {
        if (e.what.rfind("Item", 0) != 0) continue;
        if (first < 0) first = current = e.frame;
        while (current < e.frame) {
            perFrame.push_back(0);
            ++current;
        }
        // Only the first item finds no entry for its frame; later ones had theirs added by the
        // loop above.
        if (perFrame.empty() || static_cast<int64_t>(perFrame.size()) <= e.frame - first)
            perFrame.push_back(0);
        ++perFrame[static_cast<size_t>(e.frame - first)];
    }
    return perFrame;
}

}  // namespace

TEST(HScrollRectTest, ARefreshRaisesItsPhasesInOrderAFewRowsAFrame) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    ListEvents events(*s.scrollRect);
    s.scrollRect->UpdateList(25, true, events.Callback("Done"));
    EXPECT_TRUE(s.scrollRect->IsListUpdating());
    w.StepFrames(6);

    // The scroll check comes last, after the completion callback, and finds the refreshed list at
    // its top.
    EXPECT_EQ(events.Names(),
              Concat({{"Begin(1)"}, Items(0, 25), {"Will(1)", "End(1)", "Done", "Scroll", "Top"}}));
    EXPECT_EQ(ItemsPerFrame(events), (std::vector<int>{10, 10, 5}));
    EXPECT_EQ(events.Find("Will(1)")->frame, events.Find("Item24")->frame)
        << "raised once the rows are built";
    EXPECT_EQ(events.Find("End(1)")->frame, events.Find("Will(1)")->frame + 1);
    EXPECT_FALSE(s.scrollRect->IsListUpdating());

    ASSERT_EQ(s.RowCount(), 25u);
    // This holds the rows below the view as well: 25 rows are 2500 high against a view of 1920.
    const auto onScreen = s.RowsOnScreen();
    ASSERT_EQ(onScreen.size(), 25u);
    for (int i = 0; i < 25; ++i) {
        EXPECT_EQ(events.Find("Item" + std::to_string(i))->row, s.Row(i)) << i;
        EXPECT_EQ(onScreen[i], s.Row(i)) << "item " << i << " is the " << i << "th row from the top";
        EXPECT_EQ(s.Row(i)->scrollRect(), s.scrollRect);
    }
    EXPECT_EQ(s.content->rect().height, 2500) << "the content's layout ran while the rows came";
}

TEST(HScrollRectTest, RowsPerFrame) {
    struct Case {
        const char* name;
        int rows, perFrame;
        std::vector<int> frames;
    };
    const Case cases[] = {
        {"default ten", 25, 10, {10, 10, 5}},
        {"0 means 30", 25, 0, {25}},
        {"0 means 30, more rows", 70, 0, {30, 30, 10}},
        {"negative means 30", 31, -4, {30, 1}},
        {"9999 binds all in one frame", 200, 9999, {200}},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        ListScene s;
        s.Open();
        ListEvents events(*s.scrollRect);
        s.scrollRect->UpdateList(c.rows, false, {}, c.perFrame);
        // Enough for ten rows a frame, the slowest rate in the table, with five frames to spare:
        // 70 rows get 12 frames and bind in 3.
        w.StepFrames(c.rows / 10 + 5);
        EXPECT_EQ(ItemsPerFrame(events), c.frames) << c.name;
        EXPECT_EQ(s.RowCount(), static_cast<size_t>(c.rows)) << c.name;
    }
}

TEST(HScrollRectTest, UpdatesWithoutRefreshBindWhatChanged) {
    struct Case {
        const char* name;
        int from, to;
        std::vector<std::string> events;
        bool sameRows;
    };
    // What is bound follows from the count before and after: going from 5 to 8 binds items 5, 6
    // and 7 alone, while an unchanged 5 binds all five. None of these logs ends with a scroll
    // check, as a refresh does.
    const Case cases[] = {
        {"the same count binds every row again", 5, 5,
         Concat({{"Begin(0)"}, Items(0, 5), {"Will(0)", "End(0)"}}), true},
        {"three more bind only the new ones", 5, 8,
         Concat({{"Begin(0)"}, Items(5, 8), {"Will(0)", "End(0)"}}), true},
        {"fewer bind none", 5, 2, {"Begin(0)", "Will(0)", "End(0)"}, true},
        {"0 removes every row", 5, 0, {"Begin(0)", "Will(0)", "End(0)"}, true},
        {"a negative count is 0", 5, -3, {"Begin(0)", "Will(0)", "End(0)"}, true},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        ListScene s;
        s.Open();
        s.scrollRect->UpdateList(c.from);
        w.StepFrames(4);
        std::vector<HScrollItem*> before;
        // Kept as pointers, to tell a row that was reused from one made again with the same
        // content.
        for (size_t i = 0; i < s.RowCount(); ++i) before.push_back(s.Row(i));
        ListEvents events(*s.scrollRect);
        s.scrollRect->UpdateList(c.to);
        w.StepFrames(4);
        EXPECT_EQ(events.Names(), c.events) << c.name;
        const size_t expected = static_cast<size_t>(std::max(c.to, 0));
        ASSERT_EQ(s.RowCount(), expected) << c.name;
        EXPECT_EQ(s.RowsOnScreen().size(), expected)
            << c.name << ": removed rows are gone at the frame's end";
        EXPECT_EQ(s.scrollRect->ListItemCount(), static_cast<int>(expected)) << c.name;
        for (size_t i = 0; i < std::min(expected, before.size()); ++i)
            EXPECT_EQ(s.Row(i), before[i]) << c.name << ": row " << i << " is kept";
        for (const auto& e : events.entries) {
            if (e.what.rfind("Item", 0) != 0) continue;
            // "Item7" without its first four characters gives index 7, and the row handed to the
            // listener must be the one the list keeps at that index.
            EXPECT_EQ(e.row, s.Row(std::stoul(e.what.substr(4)))) << c.name << " " << e.what;
        }
    }
}

TEST(HScrollRectTest, WaitFramesRaiseUpdatingOneFrameApartBeforeTheEnd) {
    ScreenWorld w;
    ListScene s;
    s.scrollRect->ListUpdateWaitFrames = 2;
    s.Open();
    s.scrollRect->UpdateList(3);
    w.StepFrames(6);
    ListEvents events(*s.scrollRect);
    // An update to 0 binds nothing, so the phases have fixed places in the log: entry 1 is Will, 2
    // and 3 are the two Updating and 4 is End.
    s.scrollRect->UpdateList(0);
    w.StepFrames(6);
    EXPECT_EQ(events.Names(),
              (std::vector<std::string>{"Begin(0)", "Will(0)", "Updating(0)", "Updating(0)", "End(0)"}));
    const auto& e = events.entries;
    EXPECT_GT(e[2].frame, e[1].frame);
    EXPECT_EQ(e[3].frame, e[2].frame + 1);
    EXPECT_EQ(e[4].frame, e[3].frame + 1);
}

TEST(HScrollRectTest, InverseOrderPutsNewRowsOnTopAndRebindsEachItemToItsOwnRow) {
    ScreenWorld w;
    ListScene s;
    s.scrollRect->LayoutItemsInverseOrder = true;
    s.Open();
    ListEvents events(*s.scrollRect);
    s.scrollRect->UpdateList(3);
    w.StepFrames(4);
    HScrollItem* rowOf[3];
    // Taken from the bind events, because the row list runs the other way: of three items, item 0
    // sits at row 2.
    for (int i = 0; i < 3; ++i) rowOf[i] = events.Find("Item" + std::to_string(i))->row;
    EXPECT_EQ(s.RowsOnScreen(), (std::vector<HScrollItem*>{rowOf[2], rowOf[1], rowOf[0]}));
    EXPECT_EQ(s.Row(0), rowOf[2]) << "the row list is in display order";

    events.Clear();
    // The same count binds all three again. Item 0 has to go back to the row at index 2; binding
    // by index would swap the contents of the first and last rows.
    s.scrollRect->UpdateList(3);
    w.StepFrames(4);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(events.Find("Item" + std::to_string(i))->row, rowOf[i]) << i;
}

TEST(HScrollRectTest, AnUpdateAskedForDuringAnotherRunsAfterIt) {
    ScreenWorld w;
    ListScene s(200);
    s.Open();
    ListEvents events(*s.scrollRect);
    // This update starts at once and binds its own 5 rows, whatever count is asked for while it
    // runs. The three calls after it merge into one waiting update.
    s.scrollRect->UpdateList(5, false, events.Callback("Done1"));
    s.scrollRect->UpdateList(8, false, events.Callback("Done2"));
    s.scrollRect->UpdateList(12, true, events.Callback("Done3"));
    // No count is given, so the stored 12 stands, and the false does not withdraw the refresh that
    // the call before asked for.
    s.scrollRect->UpdateList(false, events.Callback("Done4"));
    EXPECT_EQ(s.scrollRect->ListItemCount(), 12) << "the count is stored at once";
    w.StepFrames(10);

    EXPECT_EQ(events.Names(), Concat({{"Begin(0)"},
                                      Items(0, 5),
                                      {"Will(0)", "End(0)", "Done1"},
                                      {"Begin(1)"},
                                      Items(0, 12),
                                      {"Will(1)", "End(1)", "Done2", "Done3", "Done4", "Scroll", "Top"}}))
        << "one waiting update: the latest count, a refresh because one asked, every callback";
    EXPECT_EQ(s.RowCount(), 12u);
    EXPECT_FALSE(s.scrollRect->IsListUpdating());

    events.Clear();
    // The outer callback leaves no entry of its own, so the log passes from End(0) straight to the
    // next Begin(0). That update goes from 12 rows to 13 and binds item 12 alone.
    s.scrollRect->UpdateList(12, false,
                             [&] { s.scrollRect->UpdateList(13, false, events.Callback("Chained")); });
    w.StepFrames(8);
    EXPECT_EQ(events.Names(),
              Concat({{"Begin(0)"},
                      Items(0, 12),
                      {"Will(0)", "End(0)", "Begin(0)", "Item12", "Will(0)", "End(0)", "Chained"}}))
        << "a completion callback may start the next update itself";
}

TEST(HScrollRectTest, ADestroyedListEndsItsUpdateWithoutAWord) {
    for (bool engineDestroy : {false, true}) {
        ScreenWorld w;
        ListScene s;
        s.Open();
        ListEvents events(*s.scrollRect);
        s.scrollRect->UpdateList(25, true, events.Callback("Done"));
        // One frame leaves the update under way, since 25 rows need three frames of binding.
        w.StepFrame();
        const size_t told = events.entries.size();
        if (engineDestroy) {
            // The engine destroys it at the end of the next frame; that frame's step still runs.
            Object::Destroy(s.list);
            w.StepFrame();
        } else {
            s.scrollRect->Destroy();
        }
        // Read after the extra frame of the engine case, whose step may still add entries; from
        // here on the log must not grow in either case.
        const size_t atDestruction = events.entries.size();
        w.StepFrames(8);
        EXPECT_EQ(events.entries.size(), atDestruction) << (engineDestroy ? "engine" : "deferred");
        if (!engineDestroy) {
            EXPECT_EQ(atDestruction, told) << "marked destroyed at once";
        }
        // The completion callback is dropped with the update, so a caller cannot count on it once
        // the list is destroyed.
        EXPECT_EQ(events.Find("Done"), nullptr);
    }
}

TEST(HScrollRectTest, RemovingEveryRowKeepsTheCountForTheNextUpdate) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    s.scrollRect->UpdateList(6);
    w.StepFrames(4);
    s.scrollRect->RemoveItemsAll();
    EXPECT_EQ(s.RowCount(), 0u);
    EXPECT_TRUE(s.RowsOnScreen().empty()) << "rows leave the content at once for the recycle bin";
    EXPECT_EQ(s.scrollRect->ListItemCount(), 6);
    ListEvents events(*s.scrollRect);
    // With no argument the stored count of 6 is used, and as no rows are left, all six are made
    // and bound.
    s.scrollRect->UpdateList();
    w.StepFrames(4);
    EXPECT_EQ(events.Count("Item"), 6);
    EXPECT_EQ(s.RowCount(), 6u);
}

TEST(HScrollRectTest, SingleRowsAddedOutsideAnUpdate) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    s.scrollRect->UpdateList(3);
    w.StepFrames(4);
    ListEvents events(*s.scrollRect);
    std::vector<int> indexes;
    // The callback gets the place the new row takes: 3 behind rows 0 to 2 here, then 0 for the one
    // at the head, which moves the others down by one.
    s.scrollRect->AddListItemToTail([&](int a_n, HScrollItem*) { indexes.push_back(a_n); });
    s.scrollRect->AddListItemToHead([&](int a_n, HScrollItem*) { indexes.push_back(a_n); });
    Object* own = Object::Create("Own");
    own->AddComponent<RectTransform>()->SetSizeDelta({0, 100});
    s.scrollRect->AddListItemToTail(own);
    EXPECT_EQ(indexes, (std::vector<int>{3, 0}));
    // Single rows change the stored count too: 3 from the update and 3 added make 6, with the last
    // one at index 5.
    EXPECT_EQ(s.scrollRect->ListItemCount(), 6);
    ASSERT_EQ(s.RowCount(), 6u);
    EXPECT_EQ(&s.Row(5)->object(), own) << "an object without a row script gets one";
    EXPECT_EQ(s.RowsOnScreen().front(), s.Row(0));
    EXPECT_EQ(s.RowsOnScreen().back(), s.Row(5));
    EXPECT_TRUE(events.entries.empty()) << "no update event";
}

TEST(HScrollRectTest, ScrollCheckOnEverySeventhValueChangeWithOpenBounds) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    s.scrollRect->UpdateList(60);
    w.StepFrames(12);
    ListEvents events(*s.scrollRect);
    s.scrollRect->UpdateScroll();
    ASSERT_EQ(events.Names(), (std::vector<std::string>{"Scroll", "Top"}));

    events.Clear();
    for (int k = 1; k <= 7; ++k) {
        // The positions run from 0.51 to 0.57, a new one each time, so that each step is a change
        // of value and stays clear of both ends.
        s.scroll->SetVerticalNormalizedPosition(0.5f + 0.01f * k);
        w.StepFrame();
        EXPECT_EQ(events.Count("Scroll"), k == 7 ? 1 : 0) << "value change " << k;
    }

    struct Case {
        float position;
        std::vector<std::string> events;
    };
    // The limits themselves do not count: above 0.9 is the top and below 0.1 the bottom, so
    // exactly 0.9 or 0.1 raises Scroll alone.
    const Case cases[] = {{0.95f, {"Scroll", "Top"}},
                          {0.9f, {"Scroll"}},
                          {0.5f, {"Scroll"}},
                          {0.1f, {"Scroll"}},
                          {0.05f, {"Scroll", "Bottom"}}};
    for (const auto& c : cases) {
        s.scroll->SetVerticalNormalizedPosition(c.position);
        // Cleared after the position is set, so that an entry raised by the setting is not mixed
        // with those of the check.
        events.Clear();
        s.scrollRect->UpdateScroll();
        EXPECT_EQ(events.Names(), c.events) << c.position;
    }
    events.Clear();
    s.scrollRect->ScrollToBottom();
    EXPECT_EQ(events.Names(), (std::vector<std::string>{"Scroll", "Bottom"}));
    s.scrollRect->ScrollToTop();
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1, 1e-4);
}

TEST(HScrollRectTest, RowsOutsideTheBandHideTheirChildrenAndInitOnceNear) {
    ScreenWorld w;
    ListScene s;
    // Listed on the template before any row is made from it, so that each row refers to its own
    // picture; the checks on rows 60 and 61 below need the two to differ.
    s.rowTemplate->GetComponent<HScrollItem>()->AllowInactiveObjects.emplace_back(
        s.rowTemplate->FindChild("Picture"));
    s.scrollRect->ListUpdateWaitFrames = 4;
    s.Open();
    s.scrollRect->UpdateList(80);
    // Eighty rows at ten a frame take eight frames and the wait frames four more, so fourteen see
    // the update out.
    w.StepFrames(14);
    std::vector<int> inits;
    for (int i = 0; i < 80; ++i)
        s.Row(i)->OnInit = [&inits, i](HScrollItem* a_row) {
            inits.push_back(i);
            // A mark for the list to overwrite: it sets the row's wait frames after the
            // initialiser has run, so 4 and not 99 is expected below.
            a_row->WaitFrames = 99;
        };
    // The screen has switched one far row's picture off itself.
    s.Row(60)->AllowInactiveObjects[0]->SetActive(false);

    s.scrollRect->UpdateScrollItemsVisible();
    w.StepFrame();
    // At the top the content's local y is half the view (960): the band reaches 960 + 1.5 x 1920 = 3840.
    auto shown = [&](int i) { return s.Row(i)->IsShowingChildObjects(); };
    // Row 38 spans 3800 to 3900 and reaches into the band, which ends at 3840; row 39 starts at
    // 3900, beyond it. A row that overlaps the band in part counts as near.
    for (int i : {0, 20, 38}) {
        EXPECT_TRUE(shown(i)) << i;
        EXPECT_TRUE(s.Row(i)->AllowInactiveObjects[0]->activeSelf()) << i;
    }
    for (int i : {39, 60, 79}) {
        EXPECT_FALSE(shown(i)) << i;
        EXPECT_FALSE(s.Row(i)->AllowInactiveObjects[0]->activeSelf()) << i;
    }
    ASSERT_EQ(inits.size(), 39u) << "each row near the view ran its initialiser";
    EXPECT_EQ(s.Row(5)->WaitFrames, 4) << "and waits the list's frames";
    EXPECT_TRUE(s.Row(5)->bInitialized());

    // At the bottom the local y is 960 + 8000 - 1920 = 7040: the band starts at 4160.
    s.scroll->SetVerticalNormalizedPosition(0);
    s.scrollRect->UpdateScrollItemsVisible();
    w.StepFrame();
    // Row 40 ends at 4100, short of the band's start at 4160, while row 41 spans 4100 to 4200 and
    // overlaps it.
    for (int i : {0, 38, 40}) EXPECT_FALSE(shown(i)) << i;
    for (int i : {41, 60, 79}) EXPECT_TRUE(shown(i)) << i;
    // Hiding and showing must keep a child's own state: row 60 was hidden and has come back, and
    // switching every listed child on would undo what the screen did.
    EXPECT_FALSE(s.Row(60)->AllowInactiveObjects[0]->activeSelf()) << "a child off by itself stays off";
    EXPECT_TRUE(s.Row(61)->AllowInactiveObjects[0]->activeSelf());
    // Rows 39 and 40 were in neither band, so 78 of the 80 rows have run their initialisers.
    EXPECT_EQ(inits.size(), 39u + 39u) << "rows 41 to 79 ran theirs when they came near";
    EXPECT_EQ(s.Row(5)->WaitFrames, 4) << "initialisers run once";
}

TEST(HScrollRectTest, NoVisibilityPassWhileTheListIsBusyUnlessAskedFor) {
    ScreenWorld w;
    ListScene s;
    s.rowTemplate->GetComponent<HScrollItem>()->AllowInactiveObjects.emplace_back(
        s.rowTemplate->FindChild("Picture"));
    s.Open();
    // 9999 binds all 80 rows in one frame, which leaves the other frames for the update to end and
    // the layout to stop.
    s.scrollRect->UpdateList(80, false, {}, 9999);
    w.StepFrames(6);
    s.scroll->SetVerticalNormalizedPosition(0);
    // A running content layout makes the list busy even with no update going on, so the pass below
    // is skipped and row 0 keeps its children although the view is at the bottom.
    s.scrollRect->ContentsLayoutOn(3);
    s.scrollRect->OnUpdateScrollItemsVisible();
    EXPECT_TRUE(s.Row(0)->IsShowingChildObjects()) << "the content layout still runs";
    w.StepFrames(5);
    s.scrollRect->OnUpdateScrollItemsVisible();
    EXPECT_FALSE(s.Row(0)->IsShowingChildObjects()) << "idle";
}

TEST(HScrollRectTest, ScrollToPutsTheRowHoldingTheObjectAtTheTop) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    s.scrollRect->UpdateList(60);
    w.StepFrames(10);
    // Away from the top, so that reaching 1 shows that the call moved the list.
    s.scroll->SetVerticalNormalizedPosition(0.3f);
    s.scrollRect->ScrollTo(s.Row(0)->object().FindChild("Picture"));
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1, 1e-4) << "the first row: the top";

    s.Row(3)->object().SetActive(false);  // inactive rows above take no room
    w.StepFrames(4);
    s.scrollRect->ScrollTo(&s.Row(10)->object(), 50);
    // Nine active rows of 100 lie above row 10, and the offset adds 50: 950 of the 5900 - 1920 =
    // 3980 that can scroll, a position of about 0.761.
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1 - (900 + 50) / (5900.f - 1920), 1e-4);

    // A row near the end cannot come to the top: the list stops at its bottom, not past it.
    s.scrollRect->ScrollTo(&s.Row(59)->object());
    // 58 active rows, 5800 in all, lie above row 59; that is more than the 3980 that can scroll,
    // so the position is held at 0.
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 0, 1e-4) << "row 59 of 60: the bottom";

    const float before = s.scroll->verticalNormalizedPosition();
    Object* outside = Object::Create("Outside");
    s.scrollRect->ScrollTo(outside);
    s.scrollRect->ScrollTo(nullptr);
    EXPECT_EQ(s.scroll->verticalNormalizedPosition(), before) << "an object outside the content";
}

TEST(HScrollRectTest, ScrollToOnAContentNoTallerThanTheViewLeavesThePosition) {
    struct Case {
        const char* name;
        int rows;
    };
    // 20 rows of 96 are exactly the view's 1920: nothing to scroll, and 0 / 0 for the first row.
    for (const Case c : {Case{"as tall as the view", 20}, Case{"shorter", 5}}) {
        ScreenWorld w;
        ListScene s(96);
        s.Open();
        s.scrollRect->UpdateList(c.rows);
        w.StepFrames(6);
        const Vec2 before = s.content->anchoredPosition();
        // The last of 20 rows lies 19 x 96 = 1824 down, which over a scroll range of 0 would be
        // infinite. In the shorter case the range is negative, 480 - 1920 = -1440, and a division
        // would give a position that means nothing.
        for (size_t i : {size_t{0}, s.RowCount() - 1}) s.scrollRect->ScrollTo(&s.Row(i)->object());
        EXPECT_EQ(s.content->anchoredPosition(), before) << c.name;
        w.StepFrame();
        EXPECT_TRUE(std::isfinite(s.content->anchoredPosition().y)) << c.name;
    }
}

TEST(HScrollRectTest, ContentLayoutRunsForAFewFrameUpdatesOnly) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    w.StepFrame();
    s.scrollRect->ContentsLayoutOn(3);
    EXPECT_TRUE(s.layout->enabled());
    EXPECT_TRUE(s.fitter->enabled());
    w.StepFrames(3);
    EXPECT_TRUE(s.layout->enabled()) << "on during the next three";
    // The fourth step finds the frames used up and switches off both layout parts, which leaves
    // the timer at -1.
    w.StepFrame();
    EXPECT_FALSE(s.layout->enabled());
    EXPECT_FALSE(s.fitter->enabled());
    EXPECT_EQ(s.scrollRect->ContentsLayoutTimer(), -1);
}

TEST(HScrollRectTest, ARefreshHidesTheListAndALockedOneDoesNotScroll) {
    ScreenWorld w;
    ListScene s;
    // Four different values show that only the alpha drops to 0 during the refresh, and that this
    // very colour comes back and not a default one.
    s.mask->SetColor({0.2f, 0.4f, 0.6f, 0.8f});
    s.scroll->SetElasticity(0.25f);
    s.Open();
    std::vector<std::string> seen;
    s.scrollRect->OnItemUpdate.AddListener([&](int a_n, HScrollItem*, RectTransform*) {
        if (a_n != 0) return;
        const auto c = s.mask->color();
        EXPECT_EQ(c, (vesko::engine::Color{0.2f, 0.4f, 0.6f, 0}));
        EXPECT_FALSE(s.scroll->enabled());
        EXPECT_EQ(s.scroll->elasticity(), 0);
        seen.push_back("checked");
    });
    s.scrollRect->UpdateList(4, true, {}, 10, true);
    w.StepFrames(5);
    // The checks sit inside the listener, so without this the test would pass even if no row were
    // bound.
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(s.mask->color(), (vesko::engine::Color{0.2f, 0.4f, 0.6f, 0.8f}));
    EXPECT_TRUE(s.scroll->enabled());
    EXPECT_EQ(s.scroll->elasticity(), 0.25f);
}

// Rows bound during a refresh wait, stacked, for the layout of the last one: none of them may show before.
TEST(HScrollRectTest, ARefreshDrawsNoRowUntilTheLastIsBoundAndLaidOut) {
    for (const bool contentGroup : {false, true}) {
        SCOPED_TRACE(contentGroup ? "the content has a group of its own" : "a plain content");
        ScreenWorld w;
        auto& rs = w.de.te().engine().Extension<vesko::engine::RenderSystem>();
        ListScene s;
        vesko::engine::CanvasGroup* own = nullptr;
        if (contentGroup) {
            own = s.content->object().AddComponent<vesko::engine::CanvasGroup>();
            own->SetAlpha(0.5f);
        }
        s.Open();
        // The first refresh fills an empty list and the second replaces rows already on screen, so
        // the cover has to hide old rows as well as new ones.
        for (int refresh = 0; refresh < 2; ++refresh) {
            s.scrollRect->UpdateList(30, true, {}, 5, false);
            size_t mostWhileBinding = 0;
            // Steps two frames at least and 200 at most, so that an update that does not end fails
            // the assertion below instead of hanging the test.
            for (int i = 0; i < 200 && (i < 2 || s.scrollRect->IsListUpdating()); ++i) {
                w.StepFrame();
                // Asked again after the step, because the frame in which the update ends may
                // already draw the rows.
                if (s.scrollRect->IsListUpdating())
                    mostWhileBinding = std::max(mostWhileBinding, rs.itemsDrawn());
            }
            ASSERT_FALSE(s.scrollRect->IsListUpdating());
            w.StepFrame();
            if (contentGroup) {
                EXPECT_GT(mostWhileBinding, 10u) << "a group the content has is not the list's to change";
                EXPECT_EQ(own->alpha(), 0.5f);
                EXPECT_EQ(s.content->object().GetComponents<vesko::engine::CanvasGroup>().size(), 1u);
            } else {
                EXPECT_EQ(mostWhileBinding, 0u) << "refresh " << refresh;
            }
            // A row and its picture for each of the 19 or 20 rows the screen holds, and the mask.
            EXPECT_GE(rs.itemsDrawn(), 39u) << "refresh " << refresh;
        }
    }
}

TEST(HScrollRectTest, CreationFindsItsPartsAndParksTheTemplate) {
    ScreenWorld w;
    ListScene s;
    // Creation has to fill the gaps left here: with no container set and the template lying
    // directly in the list, it makes an inactive one as the first child and moves the template
    // into it. It also finds the mask image again and switches the mask on.
    s.scrollRect->TemporaryItems.Reset();
    s.rowTemplate->SetParent(s.list, false);
    s.scrollRect->ScrollRectMask.Reset();
    s.list->GetComponent<vesko::engine::Mask>()->SetEnabled(false);
    s.Open();
    Object* temp = s.list->GetChild(0);
    EXPECT_EQ(temp->name(), "TemporaryItems");
    EXPECT_FALSE(temp->activeSelf());
    EXPECT_EQ(s.rowTemplate->parent(), temp);
    EXPECT_EQ(s.scrollRect->scrollRect.Get(), s.scroll);
    EXPECT_EQ(s.scrollRect->ScrollRectMask.Get(), s.mask);
    EXPECT_TRUE(s.list->GetComponent<vesko::engine::Mask>()->enabled());
}

TEST(HScrollRectTest, CustomItemsAreTheListenersOwn) {
    ScreenWorld w;
    ListScene s;
    s.scrollRect->UseCustomItem = true;
    s.Open();
    std::vector<HScrollItem*> rowsGiven;
    // With custom items the row argument is null and the listener puts its own objects into the
    // content. The list does not count them as rows but does lay them out: three of 50 give the
    // height of 150.
    s.scrollRect->OnItemUpdate.AddListener([&](int a_n, HScrollItem* a_row, RectTransform* a_content) {
        rowsGiven.push_back(a_row);
        EXPECT_EQ(a_content, s.content);
        MakeRect(&a_content->object(), "Own" + std::to_string(a_n), {0, 1}, {1, 1}, {.5f, 1}, {0, 0},
                 {0, 50});
    });
    s.scrollRect->UpdateList(3);
    w.StepFrame();
    EXPECT_EQ(rowsGiven, (std::vector<HScrollItem*>(3, nullptr)));
    EXPECT_EQ(s.content->object().childCount(), 3u);
    EXPECT_EQ(s.RowCount(), 0u) << "the list keeps no rows of its own";
    w.StepFrames(4);
    EXPECT_EQ(s.content->rect().height, 150) << "the content layout ran for them";

    // The list has no rows on record, so clearing has to go by the content's children; the frame
    // after it lets their removal take effect.
    s.scrollRect->RemoveItemsAll();
    w.StepFrame();
    EXPECT_EQ(s.content->object().childCount(), 0u) << "every child of the content goes";
}

TEST(HScrollRectTest, ContentSizeChangesAreReported) {
    ScreenWorld w;
    ListScene s;
    s.Open();
    std::vector<std::pair<Vec2, Vec2>> changes;
    s.scrollRect->OnContentsLayoutSizeChanged.AddListener(
        [&](Vec2 a_old, Vec2 a_new, RectTransform* a_content) {
            EXPECT_EQ(a_content, s.content);
            changes.emplace_back(a_old, a_new);
        });
    w.StepFrame();
    // Drops what opening the list reported, so that the entries are those of the update alone.
    changes.clear();
    s.scrollRect->UpdateList(3);
    w.StepFrames(5);
    ASSERT_FALSE(changes.empty());
    EXPECT_EQ(changes.back().second, (Vec2{1080, 300}));
    // Each report has to start from the size the one before ended with, so a change left out
    // between two reports would show as a gap.
    for (size_t i = 1; i < changes.size(); ++i) EXPECT_EQ(changes[i].first, changes[i - 1].second) << i;
    const size_t n = changes.size();
    w.StepFrames(3);
    EXPECT_EQ(changes.size(), n) << "no change, no report";
}
