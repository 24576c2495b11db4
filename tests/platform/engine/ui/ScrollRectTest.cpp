/*
 * Drives a ScrollRect with simulated presses, drags and wheel turns and reads back where its
 * content ends up. Every test builds a ScrollScene inside a UiWorld and steps frames by hand, so
 * speeds and distances can be worked out exactly. The view is 1920 high, and a positive y of the
 * content means it has moved up and shows what lies further down. GuardedScrollRect stands in for
 * a subclass, to show that drags, the wheel and inertia all move the content through one
 * overridable setter.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/engine/Registry.h"
#include "platform/engine/ui/ScrollRect.h"
#include "platform/engine/ui/Scrollbar.h"
#include "tests/platform/engine/ui/UiFixture.h"

using namespace vesko::test::ui;

namespace {

// A full-screen scroll view whose content hangs from the view's upper-left corner.
template <class Scroll = ScrollRect>
struct ScrollScene {
    // The view stretches over its parent, while the content has both its anchor and its pivot in
    // the upper-left corner. Position (0, 0) is therefore the top of the content, and the size
    // given here is its real size.
    explicit ScrollScene(Vec2 a_contentSize, bool a_bHorizontal = true, bool a_bVertical = true) {
        Canvas* canvas = MakeCanvas("Canvas");
        view = MakeRect(&canvas->object(), "Scroll", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {0, 0});
        view->object().AddComponent<Image>();
        content = MakeRect(&view->object(), "Content", {0, 1}, {0, 1}, {0, 1}, {0, 0}, a_contentSize);
        scroll = view->object().AddComponent<Scroll>();
        scroll->SetContent(content);
        scroll->SetHorizontal(a_bHorizontal);
        scroll->SetVertical(a_bVertical);
    }
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    Scroll* scroll = nullptr;
};

// A subclass that sees, and may refuse, every move of the content.
class GuardedScrollRect : public ScrollRect {
public:
    bool block = false;
    int awakes = 0;
    std::vector<Vec2> asked;
    void Awake() override { ++awakes; }

protected:
    // The request is recorded before the block is looked at, so refused moves are counted too.
    // When blocked, the base is not called and the content stays where it is.
    void SetContentAnchoredPosition(Vec2 a_position) override {
        asked.push_back(a_position);
        if (!block) ScrollRect::SetContentAnchoredPosition(a_position);
    }
};

}  // namespace

TEST(ScrollRectTest, DragMovesTheContentAndInertiaCarriesItAtThePlainSpeed) {
    UiWorld w;
    ScrollScene<> s({1080, 20000}, false, true);
    w.ui.StepFrame();
    // 150 pixels a frame at 50 frames a second; the drag starts once past the threshold, after the first
    // step.
    w.ui.Press({540, 100});
    w.ui.StepFrame();
    // The first step only takes the pointer past the threshold and moves nothing. The other nine
    // carry the content 9 * 150 = 1350.
    for (int i = 1; i <= 10; ++i) {
        w.ui.MoveTo({540, 100 + 150.f * i});
        w.ui.StepFrame();
    }
    const float moved = s.content->anchoredPosition().y;
    EXPECT_NEAR(moved, 1500 - 150, 0.01);
    const float speed = s.scroll->velocity().y;
    // The velocity may lag behind the pointer, so only half of 150 * 50 = 7500 is asked for. The
    // upper bound leaves a little room for rounding.
    EXPECT_GT(speed, 7500.f / 2);
    EXPECT_LE(speed, 7500.f * 1.001f) << "a plain scroll view never keeps more than the drag's own speed";
    EXPECT_EQ(s.scroll->velocity().x, 0.f);

    w.ui.Release();
    w.ui.StepFrame();
    const float dt = 1.f / 50;
    // The speed is multiplied by 0.135 for every second that passes. One frame of 1/50 s keeps
    // 0.135^0.02, about 96 percent.
    EXPECT_NEAR(s.scroll->velocity().y, speed * std::pow(0.135f, dt), 1);
    EXPECT_GT(s.content->anchoredPosition().y, moved) << "it carries on after the release";

    // From at most 7500 the speed falls below 1 in about four and a half seconds. By then the
    // content has gone roughly 5100 of its 18080 units of travel, so it is the decay that stops it
    // and not an edge.
    w.te.StepSeconds(20);
    EXPECT_EQ(s.scroll->velocity(), (Vec2{0, 0})) << "below one unit a second it stops";
}

TEST(ScrollRectTest, EdgesByMovementType) {
    struct Case {
        const char* name;
        ScrollRect::MovementType type;
        float whilePulled, afterwards;
    };
    // The overshoot grows ever more slowly and can never reach the height of the view. For a pull
    // of 400 it is 220 * 1920 / (220 + 1920), about 197.
    const float rubber = (1 - 1 / (400 * 0.55f / 1920 + 1)) * 1920;
    const Case cases[] = {
        {"elastic: a reduced overshoot that springs back", ScrollRect::MovementType::Elastic, -rubber, 0},
        {"clamped: held at the edge", ScrollRect::MovementType::Clamped, 0, 0},
        {"unrestricted: wherever it is dragged", ScrollRect::MovementType::Unrestricted, -400, -400},
    };
    for (const auto& c : cases) {
        UiWorld w;
        ScrollScene<> s({1080, 3000}, false, true);
        s.scroll->SetMovementType(c.type);
        // Without inertia nothing moves on after the release, so the later position shows the
        // movement type alone.
        s.scroll->SetInertia(false);
        w.ui.StepFrame();
        w.ui.Press({540, 1000});
        w.ui.StepFrame();
        w.ui.MoveTo({540, 980});  // past the drag threshold: the drag starts here
        w.ui.StepFrame();
        w.ui.MoveTo({540, 580});  // 400 more, pulling the content down past its top edge
        w.ui.StepFrame();
        EXPECT_NEAR(s.content->anchoredPosition().y, c.whilePulled, 0.01) << c.name;
        w.ui.Release();
        w.te.StepSeconds(2);
        EXPECT_NEAR(s.content->anchoredPosition().y, c.afterwards, 0.5) << c.name;
    }
}

TEST(ScrollRectTest, NormalizedPositionValueChangedAndScrollbar) {
    UiWorld w;
    ScrollScene<> s({1080, 3840}, false, true);
    RectTransform* barRect = MakeRect(&s.view->object(), "Bar", {1, 0}, {1, 1}, {1, .5f}, {0, 0}, {20, 0});
    barRect->object().AddComponent<Image>();
    auto* bar = barRect->object().AddComponent<Scrollbar>();
    bar->SetDirection(Scrollbar::Direction::BottomToTop);
    s.scroll->SetVerticalScrollbar(bar);
    std::vector<Vec2> reported;
    s.scroll->onValueChanged().AddListener([&](Vec2 a_pos) { reported.push_back(a_pos); });
    w.ui.StepFrame();
    EXPECT_NEAR(s.scroll->verticalNormalizedPosition(), 1, 1e-4) << "hanging from the top";
    EXPECT_FLOAT_EQ(bar->size(), 0.5f);

    // The first frame may already have reported the starting position. Clearing the list makes the
    // count below cover the one move that follows.
    reported.clear();
    s.scroll->SetVerticalNormalizedPosition(0.25f);
    // The content is 3840 high in a view of 1920, which leaves 1920 to scroll. Position 1 is the
    // top and 0 the bottom, so 0.25 lies three quarters of the way down, at 1440.
    EXPECT_NEAR(s.content->anchoredPosition().y, 1920 * 0.75f, 0.01);
    w.ui.StepFrame();
    // The view and its bar set each other, so a value echoed back by the bar would show up here as
    // a second report.
    ASSERT_EQ(reported.size(), 1u) << "one report for one move";
    EXPECT_NEAR(reported[0].y, 0.25f, 1e-4);
    EXPECT_NEAR(bar->value(), 0.25f, 1e-4);
    w.ui.StepFrames(3);
    EXPECT_EQ(reported.size(), 1u) << "a content at rest reports nothing";

    bar->SetValue(1);
    EXPECT_NEAR(s.content->anchoredPosition().y, 0, 0.01) << "the bar moves the content";
}

TEST(ScrollRectTest, StopMovementAndDisablingEndTheCarry) {
    for (bool disable : {false, true}) {
        UiWorld w;
        ScrollScene<> s({1080, 20000}, false, true);
        w.ui.StepFrame();
        w.ui.Drag({540, 300}, {0, 1500}, 20000);
        ASSERT_GT(s.scroll->velocity().y, 0.f);
        if (disable) {
            // Both calls happen between two frames, so the carry has to end in the disabling
            // itself and not in some later update.
            s.scroll->SetEnabled(false);
            s.scroll->SetEnabled(true);
        } else {
            s.scroll->StopMovement();
        }
        EXPECT_EQ(s.scroll->velocity(), (Vec2{0, 0}));
        const float stopped = s.content->anchoredPosition().y;
        // The view is enabled again by now, so any speed left over would move the content in these
        // frames.
        w.ui.StepFrames(5);
        EXPECT_EQ(s.content->anchoredPosition().y, stopped) << (disable ? "disabled" : "stopped");
    }
}

TEST(ScrollRectTest, WheelStepsBySensitivity) {
    UiWorld w;
    ScrollScene<> s({1080, 20000}, false, true);
    s.scroll->SetScrollSensitivity(30);
    // Starting at 500 leaves room above. Two notches of 30 bring the content down to 440 without
    // touching the top edge.
    s.content->SetAnchoredPosition({0, 500});
    w.ui.StepFrame();
    w.ui.Wheel({540, 960}, 2);
    EXPECT_NEAR(s.content->anchoredPosition().y, 500 - 60, 0.01) << "away from the user shows what is above";
}

TEST(ScrollRectTest, ASubclassSeesEveryMoveAndMayRefuseIt) {
    UiWorld w;
    ScrollScene<GuardedScrollRect> s({1080, 20000}, false, true);
    // No frame has been stepped yet, so the hook runs while the component is being added.
    EXPECT_EQ(s.scroll->awakes, 1) << "its own creation hook ran";
    w.ui.StepFrame();
    s.scroll->block = true;
    w.ui.Drag({540, 300}, {0, 1500}, 20000);
    w.ui.Wheel({540, 960}, 1);
    EXPECT_FALSE(s.scroll->asked.empty());
    EXPECT_EQ(s.content->anchoredPosition().y, 0) << "drags and the wheel go through the setter";

    s.scroll->block = false;
    s.scroll->asked.clear();
    w.ui.Drag({540, 300}, {0, 1500}, 20000);
    EXPECT_GT(s.content->anchoredPosition().y, 1000);
    // The drag is over when this count is taken. Requests that arrive in the next frames come from
    // the carry.
    const size_t whileDragging = s.scroll->asked.size();
    w.ui.StepFrames(3);
    EXPECT_GT(s.scroll->asked.size(), whileDragging) << "inertia too";
}

TEST(ScrollRectTest, KindIsRegisteredAndKeptApartFromSubclassesByExactQueries) {
    auto& registry = vesko::engine::ComponentRegistry::Instance();
    ASSERT_TRUE(registry.IsRegistered("ScrollRect"));
    for (const char* field : {"content", "viewport", "movementType", "elasticity", "inertia",
                              "decelerationRate", "scrollSensitivity", "verticalScrollbar", "onValueChanged"})
        EXPECT_NE(registry.FindField("ScrollRect", field), nullptr) << field;

    UiWorld w;
    ScrollScene<> plain({1080, 3000});
    // The field is set from a plain integer, which ties the number 2 to Clamped. Reordering the
    // enum would change what such numbers mean.
    ASSERT_TRUE(registry.SetField(*plain.scroll, "movementType", 2));
    EXPECT_EQ(plain.scroll->movementType(), ScrollRect::MovementType::Clamped);
    ScrollScene<GuardedScrollRect> s({1080, 3000});
    // The ordinary query accepts a subclass for its base, while the exact one wants the very type
    // and finds none here.
    EXPECT_EQ(s.view->object().GetComponent<ScrollRect>(), s.scroll);
    EXPECT_EQ(s.view->object().GetComponentExact<ScrollRect>(), nullptr);
}
