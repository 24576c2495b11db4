/*
 * Builds one template that holds a list, pages, a zoomable viewer, tabs and a plain scroll view,
 * and checks that the fields, references and listeners stored in it work in the instance.
 */
#include <gtest/gtest.h>

#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HPageViewInfo.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/navigation/HTabManager.h"
#include "framework/ui/widgets/ToggleButtonSelector.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;

TEST(ListTemplatesTest, ListsPagesAndViewersComeFromATemplate) {
    ScreenWorld w;
    Object* root = BuildFixture("ui/ListsAndPages");
    ASSERT_NE(root, nullptr);
    // Start-up and layout take several frames. The page count and the dots are read only after
    // them.
    w.StepFrames(4);

    auto* list = root->FindChild("List")->GetComponent<vesko::HScrollRect>();
    auto* pages = root->FindChild("Pages")->GetComponent<vesko::HPageView>();
    ASSERT_NE(list, nullptr);
    ASSERT_NE(pages, nullptr);
    EXPECT_EQ(pages->nPageCount(), 2) << "the initial templates set the page count";
    EXPECT_EQ(root->FindChild("Dots")->childCount(), 2u) << "one dot a page";
    EXPECT_FALSE(root->Find("Pages/TemporaryItems")->activeSelf());

    // Filling the list does more than make rows: when the update ends, a listener wired in the
    // template turns the pages to index 1. The row, height and page checks below therefore all
    // depend on this call and the frames after it.
    list->UpdateList(4);
    w.StepFrames(6);
    ASSERT_EQ(list->ItemList().size(), 4u);
    vesko::HScrollItem* row = list->ItemList()[0].Get();
    EXPECT_EQ(row->AllowInactiveObjects.size(), 1u);
    EXPECT_EQ(row->AllowInactiveObjects[0].Get(), row->object().FindChild("Icon"))
        << "refs point into the clone";
    // Four rows of 120 make the content 480 high.
    EXPECT_EQ(RectTransform::Of(*root->Find("List/Content"))->rect().height, 4 * 120);
    EXPECT_EQ(pages->nCurPageIndex(), 1) << "the wired end-of-update listener turned the page";

    Object* viewer = root->FindChild("Viewer");
    auto* pinch = viewer->GetComponent<vesko::PinchableScrollRect>();
    ASSERT_NE(pinch, nullptr);
    EXPECT_FLOAT_EQ(pinch->MinZoom(), 0.5f);
    EXPECT_FLOAT_EQ(pinch->MaxZoom(), 5);
    EXPECT_EQ(pinch->movementType(), ScrollRect::MovementType::Clamped) << "the base's fields";

    auto* tabs = root->FindChild("Tabs")->GetComponent<vesko::HTabManager>();
    ASSERT_NE(tabs, nullptr);
    EXPECT_EQ(tabs->TabFirstViews.size(), 2u);
    EXPECT_EQ(tabs->DefaultTabIndex, 1);
    EXPECT_EQ(tabs->TabSelector.Get(), root->Find("Tabs/Bar")->GetComponent<vesko::ToggleButtonSelector>());
    EXPECT_FALSE(tabs->TabUI->activeSelf()) << "without auto start the bar is hidden";

    Object* plain = root->FindChild("Plain");
    // The exact lookup rules out derived classes, and the next check confirms that the faster
    // variant was not put in its place. HScrollRect is no ScrollRect at all, so the same lookup
    // finds nothing under the list.
    EXPECT_NE(plain->GetComponentExact<ScrollRect>(), nullptr);
    EXPECT_EQ(plain->GetComponent<vesko::ScrollRectFaster>(), nullptr);
    EXPECT_EQ(root->FindChild("List")->GetComponentInChildren<ScrollRect>(), nullptr)
        << "the framework's scroll view is another kind";
}
