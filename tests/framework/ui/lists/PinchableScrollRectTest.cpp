/*
 * Drives a zoomable picture view with simulated wheel steps, fingers and drags, and checks the
 * zoom, the pivot and where the picture lies on the screen. Zoom() takes the new value at once
 * while the content's scale follows over some frames, so the tests read Zoom() straight after the
 * input and call Settle before they measure positions. The pivot marks the point that stays still
 * while the scale changes.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "framework/ui/lists/PinchableScrollRect.h"
#include "tests/support/framework/ScreenFixture.h"

using namespace vesko::test::ui;
using vesko::PinchableScrollRect;

namespace {

// A picture viewer: a full-screen view (centre 540, 960) with a 1000 x 1000 picture in its middle.
struct Viewer {
    UiWorld w;
    RectTransform* view = nullptr;
    RectTransform* content = nullptr;
    PinchableScrollRect* scroll = nullptr;

    explicit Viewer(ScrollRect::MovementType a_type = ScrollRect::MovementType::Unrestricted) {
        Canvas* canvas = MakeCanvas("Canvas");
        view = MakeStretched(&canvas->object(), "Viewer");
        view->object().AddComponent<Image>();
        content = MakeRect(&view->object(), "Picture", {0, 0}, {1000, 1000});
        content->object().AddComponent<Image>();
        scroll = view->object().AddComponent<PinchableScrollRect>();
        scroll->SetContent(content);
        scroll->SetMovementType(a_type);
        // Without inertia the picture does not coast on after a drag, so positions can be
        // compared.
        scroll->SetInertia(false);
        w.ui.StepFrame();
    }
    // Frames until the scale has followed the zoom.
    void Settle() { w.te.StepSeconds(3); }
    Vec2 ScreenOf(Vec2 a_local) const {
        // Local points count from the pivot, so {0, 0} is where the pivot lies on the screen.
        const Vec3 p = content->LocalToWorld().Apply({a_local.x, a_local.y, 0});
        return {p.x, p.y};
    }
    Vec2 LocalOf(Vec2 a_screen) const {
        Vec2 local{};
        content->ScreenPointToLocalPoint(a_screen, local);
        return local;
    }
};

void ExpectNear(Vec2 a_got, Vec2 a_want, float a_fTolerance, const char* a_what) {
    EXPECT_NEAR(a_got.x, a_want.x, a_fTolerance) << a_what;
    EXPECT_NEAR(a_got.y, a_want.y, a_fTolerance) << a_what;
}

}  // namespace

TEST(PinchableScrollRectTest, CreationSwitchesMultiTouchOn) {
    UiWorld w;
    // Switched off first, so that the value checked below must come from adding the component.
    vesko::engine::Input::Current()->SetMultiTouchEnabled(false);
    Object* o = Object::Create("Viewer");
    o->AddComponent<RectTransform>();
    o->AddComponent<PinchableScrollRect>();
    EXPECT_TRUE(vesko::engine::Input::Current()->multiTouchEnabled());
}

TEST(PinchableScrollRectTest, WheelStepZoomsAboutThePointerAndTheScaleFollowsSmoothly) {
    Viewer v;
    const Vec2 pointer{740, 1160};  // 200 right of and above the picture's centre
    v.w.ui.Wheel(pointer, 0.1f);
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 1.1f);
    // The picture spans x 40 to 1040 and y 460 to 1460, so the pointer lies at (740 - 40) / 1000 =
    // 0.7 and (1160 - 460) / 1000 = 0.7 of it.
    ExpectNear(v.content->pivot(), {0.7f, 0.7f}, 1e-3f, "the pivot moves under the pointer");
    EXPECT_NEAR(v.content->localScale().x, 1 + 0.1f * 10 / 50, 1e-4)
        << "a tenth of a second's lerp per frame";

    v.Settle();
    EXPECT_NEAR(v.content->localScale().x, 1.1f, 0.0011);
    ExpectNear(v.LocalOf(pointer), {0, 0}, 0.05f, "the point under the pointer stays there");
    Vec3 corners[4];
    v.content->GetWorldCorners(corners);
    // The left edge is 700 local units from the pivot: 740 - 700 * 1.1 = -30, where it was 40
    // before the zoom.
    EXPECT_NEAR(corners[0].x, pointer.x - 700 * v.content->localScale().x, 0.1);
}

TEST(PinchableScrollRectTest, ZoomOutBelowTheMinimumRecentresThePicture) {
    struct Case {
        const char* name;
        bool pinch;
    };
    for (const Case c : {Case{"wheel", false}, Case{"pinch", true}}) {
        Viewer v(ScrollRect::MovementType::Elastic);
        v.w.ui.Wheel({840, 1260}, 1);  // zoom 2 about a point off the centre
        v.Settle();
        ASSERT_FLOAT_EQ(v.scroll->Zoom(), 2) << c.name;
        ASSERT_NE(v.content->pivot().x, 0.5f) << c.name;

        // Both ask for less than the minimum of 1: the pinch for 2 * 100 / 400 = 0.5, the wheel
        // for 2 * (1 - 0.9) = 0.2.
        if (c.pinch)
            v.w.ui.Pinch({700, 1100}, 400, 100, 8);
        else
            v.w.ui.Wheel({700, 1100}, -0.9f);
        EXPECT_FLOAT_EQ(v.scroll->Zoom(), 1) << c.name << ": held at the minimum";
        ExpectNear(v.content->pivot(), {.5f, .5f}, 1e-4f, c.name);
        v.Settle();
        ExpectNear(v.ScreenOf({0, 0}), {540, 960}, 0.5f, c.name);
    }
}

TEST(PinchableScrollRectTest, PinchZoomsByTheFingerDistanceAboutItsCentre) {
    Viewer v;
    v.w.ui.Pinch({740, 1160}, 200, 400, 10);
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 2);
    ExpectNear(v.content->pivot(), {0.7f, 0.7f}, 1e-3f, "the pivot is the pinch centre");
    v.Settle();
    ExpectNear(v.LocalOf({740, 1160}), {0, 0}, 0.05f, "the pinch centre stays in place");

    v.scroll->SetMaxZoom(3);
    // From zoom 2 the pinch asks for 2 * 1000 / 100 = 20 and is cut to 3. Its centre lies 400 left
    // of and below the old pivot in a picture now 2000 wide, so the pivot goes from 0.7 to 0.7 -
    // 400 / 2000 = 0.5.
    v.w.ui.Pinch({340, 760}, 100, 1000, 10);
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 3) << "held at the maximum";
    const Vec2 startPivot = v.content->pivot();
    EXPECT_NE(startPivot.x, 0.7f) << "the second pinch chose its own centre";
    v.w.ui.Pinch({340, 760}, 100, 1500, 5);
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 3);
}

TEST(PinchableScrollRectTest, NoPanAfterAPinchUntilEveryFingerIsUp) {
    Viewer v;
    // Finger 0 rests; finger 1 moves, so the drag it starts is the one left when finger 0 goes up.
    v.w.ui.Press({440, 960}, 0);
    v.w.ui.Press({640, 960}, 1);
    v.w.ui.StepFrame();
    EXPECT_TRUE(v.scroll->IsPinching());
    // The fingers start 200 apart and end 300 apart: 300 / 200 = 1.5.
    for (int i = 1; i <= 4; ++i) {
        v.w.ui.MoveTo({640 + 25.f * i, 960}, 1);
        v.w.ui.StepFrame();
    }
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 1.5f);
    v.w.ui.Release(0);
    v.w.ui.StepFrames(2);
    EXPECT_FALSE(v.scroll->IsPinching());
    EXPECT_TRUE(v.scroll->IsPanBlocked());

    const Vec2 before = v.content->anchoredPosition();
    // Finger 1 travels 360 upwards here, far enough to pan the picture if the pan were not
    // blocked.
    for (int i = 1; i <= 6; ++i) {
        v.w.ui.MoveTo({740, 960 + 60.f * i}, 1);
        v.w.ui.StepFrame();
    }
    EXPECT_EQ(v.content->anchoredPosition(), before) << "the finger left down does not pan";
    v.w.ui.Release(1);
    v.w.ui.StepFrames(2);
    EXPECT_FALSE(v.scroll->IsPanBlocked());

    v.w.ui.Drag({400, 900}, {0, 300}, 3000);
    EXPECT_GT(v.content->anchoredPosition().y, before.y + 200) << "a new drag pans";
}

TEST(PinchableScrollRectTest, FingersThatStartTogetherPinchOnceApart) {
    Viewer v;
    v.w.ui.Press({540, 960}, 0);
    v.w.ui.Press({540, 960}, 1);
    v.w.ui.StepFrame();
    EXPECT_FALSE(v.scroll->IsPinching()) << "no distance to take a ratio of";
    EXPECT_TRUE(v.scroll->IsPanBlocked());
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 1);

    // The first frame with a gap just sets the starting distance, 100. The next moves double it to
    // 200, which gives zoom 2.
    v.w.ui.MoveTo({490, 960}, 0);
    v.w.ui.MoveTo({590, 960}, 1);
    v.w.ui.StepFrame();
    EXPECT_TRUE(v.scroll->IsPinching());
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 1) << "the pinch starts at 100 apart";
    v.w.ui.MoveTo({440, 960}, 0);
    v.w.ui.MoveTo({640, 960}, 1);
    v.w.ui.StepFrame();
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 2);
    EXPECT_TRUE(std::isfinite(v.content->localScale().x));
    v.w.ui.Release(0);
    v.w.ui.Release(1);
    v.w.ui.StepFrame();
}

TEST(PinchableScrollRectTest, SettingTheZoomScalesAtOnceBeyondTheLimits) {
    Viewer v;
    v.scroll->SetZoom(25);
    // No frame has run since SetZoom, so the scale was set directly and not left to the smooth
    // follow; z stays 1.
    EXPECT_EQ(v.content->localScale(), (Vec3{25, 25, 1}));
    v.w.ui.StepFrames(3);
    EXPECT_EQ(v.content->localScale(), (Vec3{25, 25, 1})) << "nothing left to follow";
    EXPECT_FLOAT_EQ(v.scroll->Zoom(), 25);
}
