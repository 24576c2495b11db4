/*
 * Puts a vertical list inside horizontally scrolling pages and checks who takes a gesture: a
 * mostly sideways drag goes to the pages from start to end, an upward drag stays with the list,
 * and a press on the list stops pages that still coast.
 */
#include <gtest/gtest.h>

#include "framework/ui/lists/ScrollRectEx.h"
#include "tests/support/framework/ScrollScene.h"

using namespace vesko::test::ui;
using vesko::ScrollRectEx;

namespace {

// A horizontal page view of three screen-wide pages, with a vertical list on the first page.
struct PagesWithList {
    PagesWithList() {
        // Narrows the list from the whole 3240 of the content to 1080 at its left edge, one page.
        list.view->SetAnchorMax({0, 1});
        list.view->SetSizeDelta({1080, 0});
        list.view->SetPivot({0, .5f});
    }
    // Must be declared before list, whose parent is this scene's content.
    ScrollScene<> pages{{3240, 1920}, true, false};
    ScrollScene<ScrollRectEx> list{{1080, 6000}, false, true, &pages.content->object()};
};

}  // namespace

TEST(ScrollRectExTest, SidewaysDragInAVerticalListTurnsTheEnclosingPages) {
    UiWorld w;
    PagesWithList scene;
    auto& pages = scene.pages;
    auto& list = scene.list;
    // Without inertia the pages rest after the first drag, so the second has a fixed position to
    // compare with.
    pages.scroll->SetInertia(false);
    w.ui.StepFrame();
    const Vec2 pagesAt = pages.content->anchoredPosition();
    const Vec2 listAt = list.content->anchoredPosition();

    w.ui.Drag({900, 960}, {-600, 40}, 3000);
    EXPECT_LT(pages.content->anchoredPosition().x, pagesAt.x - 500) << "the page view took the drag";
    EXPECT_EQ(list.content->anchoredPosition(), listAt) << "the list stayed where it was";
    EXPECT_FALSE(pages.scroll->dragging()) << "the drag end went to the page view too";

    const Vec2 pagesRest = pages.content->anchoredPosition();
    w.ui.Drag({200, 400}, {30, 600}, 3000);
    EXPECT_GT(list.content->anchoredPosition().y, listAt.y + 500) << "an upward drag scrolls the list";
    EXPECT_EQ(pages.content->anchoredPosition(), pagesRest);
    EXPECT_FALSE(list.scroll->dragging());
}

TEST(ScrollRectExTest, APressOnTheListStopsTheEnclosingScrollView) {
    UiWorld w;
    PagesWithList scene;
    w.ui.StepFrame();
    scene.pages.scroll->SetVelocity({-2000, 0});
    w.ui.StepFrame();
    // The pages must still be moving, or the zero speed after the press would prove nothing.
    ASSERT_NE(scene.pages.scroll->velocity().x, 0.f);

    w.ui.Press({540, 960});
    w.ui.StepFrame();
    EXPECT_EQ(scene.pages.scroll->velocity(), (Vec2{0, 0}));
    w.ui.Release();
    w.ui.StepFrame();
}
