/*
 * Checks that a Scrollbar and a Slider turn pointer positions into values and values back into the
 * place of their handle or fill. Both controls are centred on the screen at (540, 960), so every
 * expected coordinate follows from their size. The steps of a test build on each other: each press
 * or drag starts where the one before left the handle.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/engine/ui/Scrollbar.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// A 40 x 1000 vertical bar with a handle, centred on the screen (bar y from 460 to 1460).
struct BarScene {
    // Members are set up in the order they are declared, and each one needs the object above it,
    // so this order has to stay.
    Canvas* canvas = MakeCanvas("Canvas");
    Image* back = MakeImage(&canvas->object(), "Bar", {0, 0}, {40, 1000});
    RectTransform* area =
        MakeRect(&back->object(), "Sliding Area", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    Image* handle = MakeImage(&area->object(), "Handle", {0, 0}, {0, 0});
    Scrollbar* bar = back->object().AddComponent<Scrollbar>();
    BarScene() {
        // With no size of its own the handle is as long as the bar makes it, which lets the
        // corners be compared with exact numbers.
        handle->rectTransform().SetSizeDelta({0, 0});
        bar->SetHandleRect(&handle->rectTransform());
        bar->SetDirection(Scrollbar::Direction::BottomToTop);
        bar->SetSize(0.25f);
    }
};

}  // namespace

TEST(ScrollbarTest, HandleFollowsValueAndDragsSetIt) {
    UiWorld w;
    BarScene s;
    std::vector<float> values;
    s.bar->onValueChanged().AddListener([&](float a_v) { values.push_back(a_v); });
    s.bar->SetValue(1);
    Vec3 c[4];
    // Corner 0 is the lower left and corner 1 the upper left. At value 1 the handle spans 1210 to
    // 1460.
    s.handle->rectTransform().GetWorldCorners(c);
    EXPECT_NEAR(c[1].y, 1460, 1e-2f) << "value 1 puts the handle at the top";
    EXPECT_NEAR(c[0].y, 1210, 1e-2f) << "a quarter of the bar long";

    // Grab the handle's middle and pull it to the bottom.
    w.ui.Drag({540, 1335}, {0, -750}, 7500);
    EXPECT_NEAR(s.bar->value(), 0, 1e-4f);
    s.handle->rectTransform().GetWorldCorners(c);
    EXPECT_NEAR(c[0].y, 460, 1e-2f);
    ASSERT_FALSE(values.empty());
    EXPECT_FLOAT_EQ(values.back(), 0);

    // A press on the bar above the handle moves one size up.
    w.ui.TapAt({540, 1400});
    EXPECT_NEAR(s.bar->value(), 0.25f, 1e-4f);
    // Setting the steps snaps the current value at once: 0.25 lies halfway between 0 and 0.5 and
    // goes up.
    s.bar->SetNumberOfSteps(3);
    EXPECT_FLOAT_EQ(s.bar->value(), 0.5f) << "three steps: 0, 0.5, 1";
}

TEST(ScrollbarTest, SliderPutsTheValueUnderThePointer) {
    UiWorld w;
    Canvas* canvas = MakeCanvas("Canvas");
    Image* track = MakeImage(&canvas->object(), "Slider", {0, 0}, {800, 40});  // x from 140 to 940
    RectTransform* fillArea =
        MakeRect(&track->object(), "Fill Area", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    Image* fill = MakeImage(&fillArea->object(), "Fill", {0, 0}, {0, 0});
    RectTransform* handleArea =
        MakeRect(&track->object(), "Handle Area", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
    Image* handle = MakeImage(&handleArea->object(), "Handle", {0, 0}, {30, 60});
    auto* slider = track->object().AddComponent<Slider>();
    fill->rectTransform().SetSizeDelta({0, 0});
    slider->SetFillRect(&fill->rectTransform());
    slider->SetHandleRect(&handle->rectTransform());
    slider->SetMinValue(0);
    slider->SetMaxValue(10);
    slider->SetWholeNumbers(true);

    w.ui.TapAt({140 + 800 * 0.34f, 960});
    // A value of 3 fills 0.3 of the 800 wide track, which is 240. The handle's centre sits at the
    // same spot, so both show the rounded value and not the pointer.
    EXPECT_FLOAT_EQ(slider->value(), 3) << "3.4 rounds to a whole number";
    EXPECT_NEAR(fill->rectTransform().width(), 240, 1e-2f);
    EXPECT_NEAR(w.ui.ScreenCentreOf(handle->object()).x, 140 + 240, 1e-2f);
    // Starts on the handle's centre at 380 and ends at 780, which is (780 - 140) / 800 = 0.8 of
    // the range.
    w.ui.Drag({380, 960}, {400, 0}, 4000);
    EXPECT_FLOAT_EQ(slider->value(), 8);
    slider->SetValue(42);
    EXPECT_FLOAT_EQ(slider->value(), 10);
    EXPECT_FLOAT_EQ(slider->normalizedValue(), 1);
}
