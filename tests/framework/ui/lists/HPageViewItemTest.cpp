/*
 * Checks a page slot that reports a height together with its index through a callback and can set
 * the height of its own rectangle. The two are separate: after a report of 120 the rectangle is
 * still 200 high.
 */
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "framework/ui/lists/HPageViewItem.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HPageViewItem;

TEST(HPageViewItemTest, HeightReportsAndChanges) {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* rt = MakeRect(&canvas->object(), "Slot", {0, 0}, {300, 200});
    auto* slot = rt->object().AddComponent<HPageViewItem>();
    slot->nItemIndex = 4;
    slot->ItemHeightChanged(50);  // nobody listens: nothing happens
    std::vector<std::pair<int, float>> told;
    slot->cbHeightChanged = [&](int a_n, float a_f) { told.emplace_back(a_n, a_f); };
    // The earlier 50 is not kept for a later listener, so this is the single entry.
    slot->ItemHeightChanged(120);
    EXPECT_EQ(told, (std::vector<std::pair<int, float>>{{4, 120.f}}));

    slot->SetHeight(-1);
    EXPECT_EQ(rt->sizeDelta(), (Vec2{300, 200})) << "a negative height is ignored";
    slot->SetHeight(80);
    EXPECT_EQ(rt->sizeDelta(), (Vec2{300, 80})) << "the width is kept";
}
