/*
 * Checks how a script on a canvas finds the scroll views below it and turns their axes off. A
 * shared screen builds four scroll views, names three of them and hangs the last under a separate
 * pages object. The tests then read the name-keyed indexes, ask the single-component accessors, or
 * run the automatic switch. The indexes have to be built after the names are set, and the switch
 * needs two passes before its result can be read.
 */
#include <gtest/gtest.h>

#include "framework/ui/lists/HPageView.h"
#include "framework/ui/lists/HScrollItem.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/PinchableScrollRect.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "framework/ui/widgets/HDicObject.h"
#include "platform/engine/ui/ScrollRect.h"
#include "tests/support/framework/ScrollScene.h"

using namespace vesko::test::ui;
using vesko::HDicObject;
using vesko::ScrollRectFaster;

namespace {

// A script over a plain scroll view, a picture viewer, a faster scroll view and a page view's scroll view,
// every content fitting its view.
struct ScrollKindsScreen {
    Canvas* canvas = MakeCanvas("Canvas");
    HDicObject* dic = canvas->object().AddComponent<HDicObject>();
    ScrollScene<ScrollRect> plain{{1080, 800}, true, true, &canvas->object()};
    ScrollScene<vesko::PinchableScrollRect> viewer{{1080, 800}, true, true, &canvas->object()};
    ScrollScene<ScrollRectFaster> faster{{1080, 800}, true, true, &canvas->object()};
    Object* pages = Object::Create("Pages", &canvas->object());
    ScrollScene<ScrollRectFaster> paged{{1080, 800}, true, true, pages};
    ScrollKindsScreen() {
        pages->AddComponent<RectTransform>();
        // The names become index keys, so they are set here, before a test calls InitScrollRects.
        plain.view->object().SetName("Plain");
        viewer.view->object().SetName("Viewer");
        faster.view->object().SetName("Faster");
    }
};

}  // namespace

TEST(HDicObjectScrollKindsTest, PlainAndFasterScrollViewsAreIndexedApart) {
    ScreenWorld w;
    ScrollKindsScreen s;
    s.dic->InitScrollRects();
    EXPECT_EQ(s.dic->ScrollRects["Plain"], s.plain.scroll);
    EXPECT_EQ(s.dic->ScrollRects["Canvas.Viewer"], s.viewer.scroll) << "a subclass of the plain one";
    EXPECT_FALSE(s.dic->ScrollRects.ContainsKey("Faster"));
    EXPECT_EQ(s.dic->ScrollRectFasters["Faster"], s.faster.scroll);
    EXPECT_FALSE(s.dic->ScrollRectFasters.ContainsKey("Plain"));

    // Two scroll views match each accessor, and the one created first is the answer: plain before
    // viewer, faster before paged.
    EXPECT_EQ(s.dic->scrollRect(), s.plain.scroll);
    EXPECT_EQ(s.dic->scrollRectFaster(), s.faster.scroll);
}

TEST(HDicObjectScrollKindsTest, ListAndPageViewAccessors) {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    auto* dic = canvas->object().AddComponent<HDicObject>();
    // Nothing is there to find yet. The same accessor has to find the list added below, so an
    // empty answer must not be kept.
    EXPECT_EQ(dic->hScrollRect(), nullptr);
    Object* panel = Object::Create("Panel", &canvas->object());
    panel->SetActive(false);
    Object* list = Object::Create("List", panel);
    list->AddComponent<RectTransform>();
    auto* scrollRect = list->AddComponent<vesko::HScrollRect>();
    auto* row = Object::Create("Row", list)->AddComponent<vesko::HScrollItem>();
    auto* pageView = Object::Create("Pages", panel)->AddComponent<vesko::HPageView>();
    EXPECT_EQ(dic->hScrollRect(), scrollRect) << "inactive ones are found";
    EXPECT_EQ(dic->hScrollItem(), row);
    EXPECT_EQ(dic->hPageView(), pageView);
}

TEST(HDicObjectScrollKindsTest, ScrollAutoEnableTakesPlainScrollViewsAndLeavesPageViewsAlone) {
    ScreenWorld w;
    ScrollKindsScreen s;
    // The page view sits on the parent of the paged scroll view. That view's content fits as well,
    // so its axes staying on can be put down to this component and not to its size.
    s.pages->AddComponent<vesko::HPageView>();
    w.StepFrame();
    s.dic->ScrollAutoEnable();
    w.StepPasses(2);
    EXPECT_FALSE(s.plain.scroll->vertical());
    EXPECT_FALSE(s.plain.scroll->horizontal());
    EXPECT_FALSE(s.viewer.scroll->vertical());
    EXPECT_FALSE(s.faster.scroll->vertical());
    EXPECT_TRUE(s.paged.scroll->horizontal()) << "inside a page view";
    EXPECT_TRUE(s.paged.scroll->vertical());
}
