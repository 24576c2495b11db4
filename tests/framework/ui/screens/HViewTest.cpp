/*
 * Drives an HView in a small scene whose screen size, safe area, keyboard and hooks are faked, and
 * checks what set-up and later frames do to its canvas. Tests that build a ViewScene change the
 * view's switches before Open, because set-up reads them, and look at the scaler, anchors or
 * markers afterwards. The tests on template behaviour use the "ui/ViewMain" fixture instead.
 * Changes made while the view is open, such as a new screen size or a keyboard, are followed by
 * the frames or passes they need before the result is read.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/screens/HView.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Camera.h"
#include "platform/engine/ui/GraphicRaycaster.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/ui/screens/ViewScene.h"

using namespace vesko::test::ui;
using vesko::HDicMark;
using vesko::HView;
using vesko::test::FakeUiHooks;

// The design is 1080 by 1920, a width-to-height ratio of 0.5625. A 1080 by 2160 screen has 0.5,
// which is narrower, so the match is 0 (width). A 1440 by 1920 screen has 0.75, which is wider, so
// it is 1 (height). Equal ratios give 0.5. With the automatic match off, the scene's own 0.25 must
// survive set-up.
TEST(HViewTest, ScalerMatchFollowsTheScreenAspectAtSetUp) {
    struct Case {
        const char* name;
        int width, height;
        bool autoMatch;
        float match;
    };
    const Case cases[] = {
        {"a phone twice as tall as wide fits its width", 1080, 2160, true, 0},
        {"a 4:3 tablet fits its height", 1440, 1920, true, 1},
        {"the design's own size takes both", 1080, 1920, true, 0.5f},
        {"without the automatic match the editor's stays", 1440, 1920, false, 0.25f},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        w.ui.SetScreenSize(c.width, c.height);
        ViewScene s;
        s.view->AutoSetCanvasMatch = c.autoMatch;
        s.Open();
        EXPECT_FLOAT_EQ(s.scaler->matchWidthOrHeight(), c.match) << c.name;
        EXPECT_TRUE(s.view->IsCanvasInit()) << c.name;
        EXPECT_TRUE(s.canvas->object().GetComponent<GraphicRaycaster>()) << c.name;
    }
}

// The switch governs the match at set-up only. At 1080 by 2160 the first value is 0 with it and
// 0.25 without it, but after the change to 1440 by 1920 both runs must end at 1.
TEST(HViewTest, ScalersMatchAgainWhenTheScreenSizeChanges) {
    for (bool autoMatch : {true, false}) {
        ScreenWorld w;
        w.ui.SetScreenSize(1080, 2160);
        ViewScene s;
        s.view->AutoSetCanvasMatch = autoMatch;
        s.Open();
        // A frame passes at the first size, so the later resize is a change from a size the view
        // has already run with.
        w.StepFrame();
        const float first = s.scaler->matchWidthOrHeight();
        EXPECT_FLOAT_EQ(first, autoMatch ? 0.f : 0.25f);

        w.StepFrames(3);
        EXPECT_FLOAT_EQ(s.scaler->matchWidthOrHeight(), first) << "nothing changes while the size stays";
        w.ui.SetScreenSize(1440, 1920);
        w.StepFrame();
        EXPECT_FLOAT_EQ(s.scaler->matchWidthOrHeight(), 1)
            << "whatever the automatic match says: " << autoMatch;
    }
}

TEST(HViewTest, SafeAreaMarginsGoIntoTheCanvasRootMarkers) {
    ScreenWorld w;
    w.fake().debugMode = true;
    w.ui.SetScreenSize(1080, 2400);
    // The rectangle is x, y, width, height with y counted from the bottom. The bottom margin is
    // therefore 50 and the top margin 2400 - 50 - 2250 = 100.
    w.ui.SetSafeArea({0, 50, 1080, 2250});
    LogCapture log;
    ViewScene s;
    // A second child of the canvas shows that each direct child gets a marker and the margins, not
    // just the one that becomes the root view.
    RectTransform* overlay = MakeStretched(&s.canvas->object(), "Overlay");
    s.view->CheckSafeAreaAndResize = true;
    s.Open();

    // The margins end up as fractions of the screen height in the anchors: the lower anchor rises
    // to 50 / 2400 and the upper one drops by 100 / 2400, while x still spans 0 to 1.
    for (RectTransform* child : {s.body, overlay}) {
        auto* mark = child->object().GetComponent<HDicMark>();
        ASSERT_TRUE(mark) << child->object().name();
        EXPECT_FLOAT_EQ(mark->Params.GetFloat("MarginTop"), 100);
        EXPECT_FLOAT_EQ(mark->Params.GetFloat("MarginBottom"), 50);
        EXPECT_EQ(child->anchorMin(), (Vec2{0, 50.f / 2400}));
        EXPECT_EQ(child->anchorMax(), (Vec2{1, 1 - 100.f / 2400}));
    }
    EXPECT_EQ(s.view->RootViewMark(0), s.body->object().GetComponent<HDicMark>())
        << "the first child is the root";
    // Two children were fitted, yet each message is expected once, so the logging must not move
    // into the loop over the children.
    EXPECT_EQ(log.Count("Screen Margin Top : 100"), 1);
    EXPECT_EQ(log.Count("Screen : 1080, 2400"), 1);
    EXPECT_EQ(log.Count("Screen SafeArea : (x:0.00, y:50.00, width:1080.00, height:2250.00)"), 1);
    EXPECT_EQ(log.Count("Canvas Height : "), 1);
}

TEST(HViewTest, WithoutSafeAreaFittingTheFirstChildStillBecomesTheRootView) {
    ScreenWorld w;
    // If this area were applied it would leave margins of 50 below and 70 above on the 1920 high
    // screen. CheckSafeAreaAndResize is not set here, so the marker must hold no margin and the
    // body must stay stretched.
    w.ui.SetSafeArea({0, 50, 1080, 1800});
    ViewScene s;
    s.Open();
    auto* mark = s.body->object().GetComponent<HDicMark>();
    ASSERT_TRUE(mark);
    EXPECT_EQ(s.view->RootViewMark(0), mark);
    EXPECT_FALSE(mark->Params.ContainKey("MarginTop"));
    EXPECT_EQ(s.body->anchorMax(), (Vec2{1, 1}));
}

// The pan is worked out from the field's bottom edge. FieldTop ends at 1450, clear of a keyboard
// 800 high, so nothing moves. FieldLow ends at 250 and must reach 808, a shift of 558. FieldLower
// ends at 150 and needs 658.
TEST(HViewTest, KeyboardPansTheScreenOnlyForAFieldItWouldCover) {
    ScreenWorld w;
    ViewScene s;
    auto* top = s.AddField("FieldTop", 1500);
    auto* low = s.AddField("FieldLow", 300);
    auto* lower = s.AddField("FieldLower", 200);
    s.Open();
    w.StepFrame();
    Object& body = s.body->object();
    // Taken after set-up and one frame, since both the pans and the final restore are measured
    // against this position.
    const Vec3 saved = body.localPosition();

    ASSERT_TRUE(w.ui.Tap(top->object()));
    ASSERT_TRUE(top->isEditing());
    w.ui.SetKeyboardHeight(800);
    EXPECT_EQ(body.localPosition(), saved) << "a field above the keyboard is left alone";
    EXPECT_EQ(s.view->PannedField(), nullptr);
    w.ui.SetKeyboardHeight(0);

    ASSERT_TRUE(w.ui.Tap(low->object()));
    w.ui.SetKeyboardHeight(800);
    // The field's bottom edge (250) goes 8 units above the keyboard's top (800).
    EXPECT_FLOAT_EQ(body.localPosition().y, saved.y + 558);
    EXPECT_EQ(body.localPosition().x, saved.x);
    EXPECT_EQ(s.view->PannedField(), &low->object());
    // The pan is tied to the field and not to the height: while FieldLow remains the panned field,
    // growing from 800 to 900 must not move the body again.
    w.ui.SetKeyboardHeight(900);
    EXPECT_FLOAT_EQ(body.localPosition().y, saved.y + 558) << "a new height for the same field is ignored";

    // Changing the field while the keyboard stays up pans at once, without a new height. The shift
    // replaces the earlier one: 658 in total, not 558 + 658.
    ASSERT_TRUE(w.ui.Tap(lower->object()));
    EXPECT_FLOAT_EQ(body.localPosition().y, saved.y + 658) << "the second field pans from the saved position";
    EXPECT_EQ(s.view->PannedField(), &lower->object());

    // Height zero means the keyboard is gone, which both restores the body and forgets the panned
    // field.
    w.ui.SetKeyboardHeight(0);
    EXPECT_EQ(body.localPosition(), saved);
    EXPECT_EQ(s.view->PannedField(), nullptr);
}

TEST(HViewTest, KeyboardPanCanBeSwitchedOffAndAlignsTopOnRequest) {
    ScreenWorld w;
    ViewScene s;
    auto* low = s.AddField("FieldLow", 300);
    // This switch stops only the automatic reaction to the keyboard. The direct OnKeyboardVisible
    // call further down still pans the body with the switch off.
    s.view->NativeKeyboardFieldPan = false;
    s.Open();
    w.StepFrame();
    Object& body = s.body->object();
    const Vec3 saved = body.localPosition();
    ASSERT_TRUE(w.ui.Tap(low->object()));
    w.ui.SetKeyboardHeight(800);
    EXPECT_EQ(body.localPosition(), saved) << "the screen does not follow its fields";

    // Aligned to the top, the field's top edge (350) goes to the top of the screen (1920).
    s.view->OnKeyboardVisible(&low->object(), 800, true);
    EXPECT_FLOAT_EQ(body.localPosition().y, saved.y + 1570);
    s.view->RestoreKeyboardPosition();
    EXPECT_EQ(body.localPosition(), saved);
    // With no field there is nothing to uncover, so the call must leave the body where it is.
    s.view->OnKeyboardVisible(nullptr, 800);
    EXPECT_EQ(body.localPosition(), saved);
}

// Closing is announced in two stages. OnViewWillClose is raised inside Destroy itself, OnViewClose
// only at the third pass after it, and neither is repeated. Code that listens for the close must
// therefore live at least that long.
TEST(HViewTest, WillCloseAtDestroyAndCloseAtTheThirdPass) {
    ScreenWorld w;
    ViewScene s;
    s.Open();
    int willClose = 0, closed = 0;
    s.view->OnViewWillClose.AddListener([&] { ++willClose; });
    s.view->OnViewClose.AddListener([&] { ++closed; });
    s.view->Destroy();
    EXPECT_EQ(willClose, 1);
    EXPECT_EQ(closed, 0);
    w.StepPasses(2);
    EXPECT_EQ(closed, 0);
    w.StepPasses(1);
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(willClose, 1);
}

TEST(HViewTest, ReportsItsCreationUnderTheTemplateName) {
    ScreenWorld w;
    Object* root = BuildFixture("ui/ViewMain");
    ASSERT_TRUE(root);
    ASSERT_EQ(root->name(), "ViewMain(Clone)");
    // The source is already named "ViewMain(Clone)", so cloning it again checks that the report
    // still carries the bare template name. Each creation reports once, which gives two equal
    // entries.
    Object::Instantiate(*root);
    const std::vector<FakeUiHooks::Statistic> expected = {{"ViewMain", "VIEW", 1}, {"ViewMain", "VIEW", 1}};
    EXPECT_EQ(w.fake().statistics, expected);
}

// A graphic takes touches only where something reacts to them. The label inside the button and the
// content inside the list stay off, so a touch there lands on the button or the list behind them.
// No frame is stepped first: the flags must already be right when BuildFixture returns.
TEST(HViewTest, OnlyInteractiveElementsReceiveTouchesAfterSetUp) {
    ScreenWorld w;
    Object* root = BuildFixture("ui/ViewMain");
    ASSERT_TRUE(root);
    struct Case {
        const char* path;
        bool target;
    };
    const Case cases[] = {
        {"Canvas/Body", true},  // the canvas's first active image
        {"Canvas/Body/Deco", false},    {"Canvas/Body/Title", false},
        {"Canvas/Body/BtnOk", true},    {"Canvas/Body/BtnOk/Label", false},
        {"Canvas/Body/List", true},     {"Canvas/Body/List/Content", false},
        {"Canvas/Body/List/Bar", true}, {"Canvas/Body/List/Bar/Handle", true},
        {"Canvas/Body/Page", true},  // a web page takes its own taps, drags and wheel
    };
    for (const auto& c : cases) {
        auto* g = root->Find(c.path)->GetComponent<Graphic>();
        ASSERT_TRUE(g) << c.path;
        EXPECT_EQ(g->raycastTarget(), c.target) << c.path;
    }
}

TEST(HViewTest, TemplateWiredButtonSoundGoesThroughTheHooks) {
    for (bool useSound : {true, false}) {
        ScreenWorld w;
        Object* root = BuildFixture("ui/ViewMain");
        ASSERT_TRUE(root);
        // The switch is set after the template is built but before the first frame and the tap,
        // and that is early enough to count.
        root->GetComponent<HView>()->UseDefaultButtonSound = useSound;
        w.StepFrame();
        ASSERT_TRUE(w.ui.Tap(*root->Find("Canvas/Body/BtnOk")));
        // This must stop the test on failure, because the first recorded sound is read below.
        ASSERT_EQ(w.fake().buttonSoundCount, useSound ? 1 : 0);
        if (useSound) {
            EXPECT_EQ(w.fake().buttonSounds[0].Get(),
                      root->Find("Canvas/Body/BtnOk")->GetComponent<Button>());
        }
    }
}

TEST(HViewTest, OrientationTurnsTheSavedScalerSettings) {
    struct Case {
        DeviceOrientation orientation;
        float match;
        Vec2 reference;
    };
    const Case cases[] = {
        {DeviceOrientation::Portrait, 0.25f, {1080, 1920}},
        {DeviceOrientation::PortraitUpsideDown, 0.25f, {1080, 1920}},
        {DeviceOrientation::LandscapeLeft, 0.75f, {1920, 1080}},
        {DeviceOrientation::LandscapeRight, 0.75f, {1920, 1080}},
        {DeviceOrientation::FaceUp, 0.25f, {1080, 1920}},
    };
    for (const auto& c : cases) {
        ScreenWorld w;
        w.ui.SetOrientation(c.orientation);
        ViewScene s;
        // The automatic match would replace the saved value with one taken from the screen's
        // aspect, hiding the turn.
        s.view->AutoSetCanvasMatch = false;
        s.view->RotateOrientation = true;
        s.Open();
        EXPECT_FLOAT_EQ(s.scaler->matchWidthOrHeight(), c.match) << static_cast<int>(c.orientation);
        EXPECT_EQ(s.scaler->referenceResolution(), c.reference) << static_cast<int>(c.orientation);
    }
}

TEST(HViewTest, VisibilityAndActiveMarksRaiseTheirEventsOnChangeOnly) {
    ScreenWorld w;
    ViewScene s;
    s.Open();
    std::vector<std::string> events;
    s.view->OnViewVisibleListener.AddListener([&] { events.push_back("visible"); });
    s.view->OnViewInvisibleListener.AddListener([&] { events.push_back("invisible"); });
    s.view->OnViewActiveListener.AddListener([&] { events.push_back("active"); });
    s.view->OnViewInactiveListener.AddListener([&] { events.push_back("inactive"); });

    // The view is already visible and active after Open, so repeating those states must raise
    // nothing.
    s.view->SetVisible(true);
    s.view->SetActiveIncludeChildren(true);
    EXPECT_TRUE(events.empty());
    s.view->SetVisible(false);
    EXPECT_FALSE(s.view->IsVisible());
    EXPECT_FALSE(s.root->activeSelf());
    s.view->SetActiveIncludeChildren(false);
    EXPECT_FALSE(s.view->IsActive());
    EXPECT_TRUE(s.body->object().activeSelf()) << "the children are not touched";
    // Passing true as the second argument raises "inactive" again although the mark is already
    // false, which is why the expected list holds it twice.
    s.view->SetActiveIncludeChildren(false, true);
    s.view->SetVisible(true);
    s.view->SetActiveIncludeChildren(true);
    EXPECT_EQ(events, (std::vector<std::string>{"invisible", "inactive", "inactive", "visible", "active"}));

    // Destroy clears the visible mark without raising "invisible", so the count stays at five both
    // after it and after the ignored SetVisible.
    s.view->Destroy();
    EXPECT_FALSE(s.view->IsVisible());
    s.view->SetVisible(true);
    EXPECT_EQ(events.size(), 5u) << "a destroyed view ignores SetVisible";
}

// The returned value says whether the pop may go ahead: true when no handler is set, otherwise
// whatever the handler answers. The handler is asked once for each press.
TEST(HViewTest, BackKeyAsksTheHandlerOrLetsThePopGo) {
    ScreenWorld w;
    ViewScene s;
    s.Open();
    EXPECT_TRUE(s.view->OnBtnEscape());
    int asked = 0;
    s.view->OnBtnBackCallback = [&] {
        ++asked;
        return false;
    };
    EXPECT_FALSE(s.view->OnBtnEscape());
    EXPECT_EQ(asked, 1);
}

TEST(HViewTest, AScreenPaintsTheCameraBackgroundWhenEnabledAndAPopupDoesNot) {
    for (bool popup : {false, true}) {
        ScreenWorld w;
        // The camera has to exist before Open, since set-up looks it up and gives it to the
        // canvas. Screens and popups both get it as their world camera, but only a screen repaints
        // its background.
        auto* camera = Object::Create("Main Camera")->AddComponent<Camera>();
        camera->SetBackgroundColor({0, 0, 1, 1});
        ViewScene s(popup);
        s.view->CameraBackgroundColor = {1, 0, 0, 1};
        s.Open();
        EXPECT_EQ(camera->backgroundColor(), popup ? (Color{0, 0, 1, 1}) : (Color{1, 0, 0, 1})) << popup;
        EXPECT_EQ(s.canvas->worldCamera(), camera) << popup;
    }
}
