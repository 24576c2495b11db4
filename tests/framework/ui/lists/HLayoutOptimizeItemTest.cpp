/*
 * Checks a component that freezes an object once it is laid out: it writes the current size into
 * the layout element and switches the group and the fitter off, so later changes inside cause no
 * new layout. Restoring puts the saved enabled flags back but clears the sizes instead of bringing
 * the earlier ones back. The tests step a frame first, because the content has no height until the
 * fitter has run.
 */
#include <gtest/gtest.h>

#include "framework/ui/lists/HLayoutOptimizeItem.h"
#include "platform/engine/ui/ContentSizeFitter.h"
#include "platform/engine/ui/HorizontalOrVerticalLayoutGroup.h"
#include "platform/engine/ui/LayoutElement.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HLayoutOptimizeItem;

namespace {

// A column that grows with its rows: a vertical group and a fitter on the content, a row holding a
// horizontal group that starts switched off, and a layout element with sizes of its own.
struct Column {
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* content = MakeRect(&canvas->object(), "Content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, {600, 0});
    VerticalLayoutGroup* group = content->object().AddComponent<VerticalLayoutGroup>();
    ContentSizeFitter* fitter = content->object().AddComponent<ContentSizeFitter>();
    LayoutElement* element = content->object().AddComponent<LayoutElement>();
    RectTransform* row = AddRow();
    HorizontalLayoutGroup* rowGroup = row->object().AddComponent<HorizontalLayoutGroup>();
    HLayoutOptimizeItem* item = nullptr;

    Column() {
        // Rows keep their own height and are not stretched, so the column is 100 high for each row
        // it holds.
        group->SetChildControlHeight(false);
        group->SetChildForceExpandHeight(false);
        fitter->SetVerticalFit(ContentSizeFitter::FitMode::PreferredSize);
        rowGroup->SetEnabled(false);
        element->SetMinWidth(5);
        element->SetFlexibleWidth(1);
        // Added last, so that it meets the column with the row's group already off and the
        // element's own sizes already set.
        item = content->object().AddComponent<HLayoutOptimizeItem>();
    }
    RectTransform* AddRow() {
        RectTransform* r = MakeRect(&content->object(), "Row", {0, 0}, {100, 100});
        r->object().AddComponent<LayoutElement>()->SetPreferredHeight(100);
        return r;
    }
    float height() const { return content->rect().height; }
};

}  // namespace

TEST(HLayoutOptimizeItemTest, AFrozenLayoutKeepsItsSizeUntilRestored) {
    UiWorld w;
    Column c;
    w.ui.StepFrame();
    ASSERT_FLOAT_EQ(c.height(), 100);

    c.item->Optimize();
    EXPECT_TRUE(c.item->IsOptimized());
    // The frozen size is the rectangle's at the time of the call, 600 x 100, written as both
    // minimum and preferred size. It replaces the minimum width of 5 given by the fixture.
    EXPECT_FLOAT_EQ(c.element->minWidth(), 600);
    EXPECT_FLOAT_EQ(c.element->preferredWidth(), 600);
    EXPECT_FLOAT_EQ(c.element->minHeight(), 100);
    EXPECT_FLOAT_EQ(c.element->preferredHeight(), 100);
    EXPECT_FALSE(c.group->enabled());
    EXPECT_FALSE(c.fitter->enabled());

    c.AddRow();
    w.ui.StepFrames(2);
    EXPECT_FLOAT_EQ(c.height(), 100) << "a new row does not relayout a frozen column";

    c.item->Restore();
    EXPECT_FALSE(c.item->IsOptimized());
    EXPECT_TRUE(c.group->enabled());
    EXPECT_TRUE(c.fitter->enabled());
    EXPECT_FALSE(c.rowGroup->enabled()) << "it was off when the flags were saved";
    for (float size : {c.element->minWidth(), c.element->preferredWidth(), c.element->minHeight(),
                       c.element->preferredHeight()})
        EXPECT_FLOAT_EQ(size, -1) << "not set, whatever the element had before";
    EXPECT_FLOAT_EQ(c.element->flexibleWidth(), 1) << "the other sizes are not the freeze's";
    // Restoring switches the layout on again, and the height follows when a frame runs: two rows
    // of 100 make 200.
    w.ui.StepFrame();
    EXPECT_FLOAT_EQ(c.height(), 200);
}

TEST(HLayoutOptimizeItemTest, FreezingTwiceDoesNothingTheSecondTime) {
    UiWorld w;
    Column c;
    w.ui.StepFrame();
    c.item->Optimize();
    // A different size, so that a second freeze that measured again would show 800 and 300 instead
    // of 600 and 100. The reload flag makes no difference while the item is frozen.
    c.content->SetSizeDelta({800, 300});
    for (bool reload : {false, true}) {
        c.item->Optimize(reload);
        EXPECT_FLOAT_EQ(c.element->minWidth(), 600) << reload;
        EXPECT_FLOAT_EQ(c.element->minHeight(), 100) << reload;
    }
}

TEST(HLayoutOptimizeItemTest, FlagsAreSavedAtTheFirstFreezeAndAtReloadingFreezes) {
    struct Case {
        const char* name;
        bool reload;
        bool groupEnabledAfterRestore;
    };
    const Case cases[] = {
        {"a plain freeze keeps the flags of the first one", false, true},
        {"a reloading freeze saves them again", true, false},
    };
    for (const auto& c : cases) {
        UiWorld w;
        Column col;
        w.ui.StepFrame();
        col.item->Optimize();
        col.item->Restore();
        // The first freeze saved the group as on. Switched off by hand between the freezes, it
        // comes back on after a plain freeze, which still holds the old flag, and stays off after
        // a reloading one, which saves the new flag.
        col.group->SetEnabled(false);
        col.item->Optimize(c.reload);
        col.item->Restore();
        EXPECT_EQ(col.group->enabled(), c.groupEnabledAfterRestore) << c.name;
    }
}

TEST(HLayoutOptimizeItemTest, RestoreWithoutAFreezeChangesNothing) {
    UiWorld w;
    Column c;
    w.ui.StepFrame();
    // If this call did the work of a real restore, the minimum width of 5 would become -1 and
    // flags that were never saved would be written to the group and the fitter.
    c.item->Restore();
    EXPECT_FLOAT_EQ(c.element->minWidth(), 5);
    EXPECT_TRUE(c.group->enabled());
    EXPECT_FALSE(c.item->IsOptimized());
}
