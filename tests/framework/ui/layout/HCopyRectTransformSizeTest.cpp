/*
 * Checks that a rectangle takes its size from a source rectangle on the chosen axes, and goes on
 * following it in later frames. The table runs each choice of axes through two source sizes, so a
 * copy made just once would fail the second comparison. Without a source the rectangle must keep
 * its size and no frame task may be running.
 */
#include <gtest/gtest.h>

#include "framework/ui/layout/HCopyRectTransformSize.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::HCopyRectTransformSize;

TEST(HCopyRectTransformSizeTest, CopiesTheChosenAxesEveryFrameKeepingTheAnchors) {
    struct Case {
        const char* name;
        bool width, height;
        Vec2 copied;    // after the source became 300 x 200
        Vec2 followed;  // after it became 250 x 120
    };
    const Case cases[] = {
        {"both", true, true, {300, 200}, {250, 120}},
        {"width only", true, false, {300, 50}, {250, 50}},
        {"height only", false, true, {100, 200}, {100, 120}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScreenWorld w;
        Canvas* canvas = MakeCanvas("Canvas");
        RectTransform* parent = MakeRect(&canvas->object(), "Parent", {0, 0}, {400, 400});
        RectTransform* source = MakeRect(&canvas->object(), "Source", {0, 0}, {300, 200});
        // Anchored to a band across the parent: its width is partly the parent's.
        RectTransform* copy =
            MakeRect(&parent->object(), "Copy", {0.25f, 0.5f}, {0.75f, 0.5f}, {.5f, .5f}, {0, 0}, {-100, 50});
        // The anchors span half of the parent's 400, which is 200, and the -100 brings the width
        // to 100. Reaching 300 with the anchors kept therefore takes a size delta of +100, not
        // 300.
        ASSERT_EQ(copy->size(), (Vec2{100, 50}));
        Object& o = copy->object();
        // The object is inactive while the component is added and filled in, so the source and
        // both flags are in place before it becomes active.
        o.SetActive(false);
        auto* copier = o.AddComponent<HCopyRectTransformSize>();
        copier->CopyFrom.Reset(source);
        copier->ResizeWidth = c.width;
        copier->ResizeHeight = c.height;
        o.SetActive(true);
        w.StepFrame();
        EXPECT_EQ(copy->size(), c.copied);
        EXPECT_EQ(copy->anchorMin(), (Vec2{0.25f, 0.5f}));
        EXPECT_EQ(copy->anchorMax(), (Vec2{0.75f, 0.5f}));
        // Axis 0 is the width and 1 the height. With width only, 250 comes through while the
        // height stays at its own 50.
        source->SetSizeWithCurrentAnchors(0, 250);
        source->SetSizeWithCurrentAnchors(1, 120);
        w.StepFrame();
        EXPECT_EQ(copy->size(), c.followed);
    }
}

TEST(HCopyRectTransformSizeTest, WithoutASourceNothingChanges) {
    ScreenWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    RectTransform* own = MakeRect(&canvas->object(), "Own", {0, 0}, {100, 50});
    auto* copier = own->object().AddComponent<HCopyRectTransformSize>();
    w.StepFrames(3);
    EXPECT_EQ(own->size(), (Vec2{100, 50}));
    EXPECT_EQ(copier->CopyTo.Get(), own) << "its own rectangle by default";
    EXPECT_EQ(copier->FrameTaskCount(), 0u);
}
