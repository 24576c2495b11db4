/*
 * Covers two duties of the navigation: choosing the target frame rate and handling the back key.
 * GovernorWorld builds screens with chosen content, and its tests read the engine's target rate
 * right after a change, once idle, while something scrolls and after the next evaluation.
 * BackWorld adds screens whose handlers count their calls, so that a test can tell who was asked,
 * who was popped and whether the application was told to finish. Timing matters throughout: a
 * check made before the change lock ends or before the next evaluation sees the earlier rate. The
 * last test covers the resolution derived from the screen width.
 */
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <string>

#include "framework/ui/animation/HFrameMarker.h"
#include "framework/ui/lists/ScrollRectFaster.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/InputField.h"
#include "platform/engine/ui/PickerScrollRect.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HFrameMarker;
using vesko::HPopup;
using vesko::HView;
using vesko::ScrollRectFaster;
using vesko::engine::PickerScrollRect;

namespace {

// Rate reads what the engine was really told, not what the navigation believes; the first test
// compares the two through CurrentFrameRate.
struct GovernorWorld : NavWorld {
    int Rate() { return engine().targetFrameRate(); }
    // Past the lock of the last change and the evaluation that follows it.
    void Idle() {
        Settle();
        StepFrames(2);
    }
    // At most one evaluation interval and a frame.
    void NextEvaluation() { de.te().StepSeconds(0.25); }
    // Fills the view before it is handed to PushView, so the content is already there when the
    // navigation first looks at the new top. Content goes below Canvas/Body where the view has
    // one, else directly below its root.
    HView* ScreenWith(const std::string& a_strName, const std::function<void(Object&)>& a_fill) {
        HView* v = View(a_strName);
        a_fill(v->object().Find("Canvas/Body") ? *v->object().Find("Canvas/Body") : v->object());
        return v;
    }
};

Object& Child(Object& a_parent, const std::string& a_strName) {
    return MakeStretched(&a_parent, a_strName)->object();
}

// Returns the marker so that a test can later switch its object off and on while the screen or
// popup stays up.
HFrameMarker* Mark(Object& a_object, int a_nRate) {
    auto* m = a_object.AddComponent<HFrameMarker>();
    m->NeedFrameRate = a_nRate;
    return m;
}

ScrollRectFaster* List(Object& a_parent) { return Child(a_parent, "List").AddComponent<ScrollRectFaster>(); }

TEST(NavigationGovernorTest, StillRatesFollowTheMarkersOfTheTop) {
    struct Case {
        const char* name;
        std::function<void(Object&)> fill;
        int rate;
    };
    // The expected rate is the highest of the default 20, the 30 of a list, wheel or input field,
    // and the active markers: 45 beats a wheel's 30, while 10 loses to 20. A list that carries its
    // own marker of 60 is the exception and still waits at 30.
    const Case cases[] = {
        {"a still screen", [](Object&) {}, 20},
        {"a list", [](Object& b) { List(b); }, 30},
        {"a list whose own marker asks for more", [](Object& b) { Mark(List(b)->object(), 60); }, 30},
        {"an input field", [](Object& b) { Child(b, "Field").AddComponent<NativeKeyboardField>(); }, 30},
        {"a plain input field",
         [](Object& b) { Child(b, "Field").AddComponent<vesko::engine::InputField>(); }, 30},
        {"a wheel", [](Object& b) { Child(b, "Wheel").AddComponent<PickerScrollRect>(); }, 30},
        {"a marker of 45", [](Object& b) { Mark(Child(b, "Anim"), 45); }, 45},
        {"a marker of 45 on the last of many rows alike, a wheel below one of them",
         [](Object& b) {
             // Rows 0 to 38 ask for 20 and only row 39 asks for 45, so a search that stops early,
             // or settles for the wheel's 30 below row 7, gives the wrong rate.
             for (int i = 0; i < 40; ++i) Mark(Child(b, "Row " + std::to_string(i)), i == 39 ? 45 : 20);
             Child(*b.Find("Row 7"), "Wheel").AddComponent<PickerScrollRect>();
         },
         45},
        {"an inactive marker of 60",
         [](Object& b) {
             Object& o = Child(b, "Anim");
             Mark(o, 60);
             // Switched off after the marker has been added, so the component exists but must not
             // count.
             o.SetActive(false);
         },
         20},
        {"a marker below the default", [](Object& b) { Mark(Child(b, "Anim"), 10); }, 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh world for each case keeps the rate and the lock of the case before out of this
        // one.
        GovernorWorld w;
        w.nav->PushView(w.ScreenWith("Screen", c.fill));
        // Read without stepping a frame: the push itself must raise the rate, not a later
        // evaluation.
        EXPECT_EQ(w.Rate(), 60) << "a change runs at the maximum";
        EXPECT_TRUE(w.nav->IsViewChangeFrameLocked());
        EXPECT_EQ(w.engine().vSyncCount(), 0);
        w.Idle();
        EXPECT_FALSE(w.nav->IsViewChangeFrameLocked());
        EXPECT_EQ(w.Rate(), c.rate);
        EXPECT_EQ(w.nav->CurrentFrameRate(), c.rate);
    }
}

TEST(NavigationGovernorTest, AFingerOnAListOrAMovingListRunsAtSixtyUntilTheNextEvaluation) {
    GovernorWorld w;
    ScrollRectFaster* list = nullptr;
    w.nav->PushView(w.ScreenWith("Screen", [&](Object& b) { list = List(b); }));
    w.Idle();
    // Asserted rather than expected, because the jump to 60 below proves nothing unless the list
    // was waiting at 30 first.
    ASSERT_EQ(w.Rate(), 30);
    EXPECT_TRUE(w.nav->WatchesScrollView());

    w.ui.Press({540, 960});
    w.StepFrames(2);
    EXPECT_EQ(w.Rate(), 60) << "held";
    // One second spans several evaluations, so 60 has to be confirmed again and again while the
    // finger is down, not merely left over from the press.
    w.de.te().StepSeconds(1);
    EXPECT_EQ(w.Rate(), 60) << "for as long as the finger stays";
    w.ui.Release();
    w.StepFrame();
    w.NextEvaluation();
    EXPECT_EQ(w.Rate(), 30);

    for (int i = 0; i < 10; ++i) {
        // Raises the list's change event directly, which stands for movement without a finger,
        // such as a list that glides on after its release.
        list->onValueChanged().Invoke({0, i / 10.f});
        w.StepFrame();
        EXPECT_EQ(w.Rate(), 60) << "moving, frame " << i;
    }
    w.NextEvaluation();
    EXPECT_EQ(w.Rate(), 30) << "back once it stops";
}

TEST(NavigationGovernorTest, AWheelIsWatchedLikeAListAndHoldsSixtyWhileItTurns) {
    GovernorWorld w;
    PickerScrollRect* wheel = nullptr;
    w.nav->PushView(w.ScreenWith("Screen", [&](Object& b) {
        Object& o = Child(b, "Wheel");
        o.AddComponent<Image>();
        wheel = o.AddComponent<PickerScrollRect>();
        wheel->SetItemHeight(100);
        // 1000 items of height 100 give the wheel far more travel than the flick needs, so it
        // comes to rest by slowing down and not at its end.
        wheel->SetItemCount(1000);
    }));
    w.Idle();
    EXPECT_EQ(w.Rate(), 30) << "a still wheel: the waiting rate";
    EXPECT_TRUE(w.nav->WatchesScrollView());
    // The test adds no marker of its own, so the wheel must have got one without the screen's
    // help.
    EXPECT_TRUE(wheel->GetComponent<HFrameMarker>());

    w.ui.Drag({540, 700}, {0, 400}, 4000);
    ASSERT_TRUE(wheel->IsMoving()) << "the flick carries on";
    int frames = 0;
    // The bound of 1000 frames ends the test with a failure instead of a hang if the wheel never
    // comes to rest.
    for (; frames < 1000 && wheel->IsMoving(); ++frames) {
        w.StepFrame();
        EXPECT_EQ(w.Rate(), 60) << "turning, frame " << frames;
    }
    EXPECT_GT(frames, 10) << "beyond one evaluation interval";
    // The drag covers 400, four items of height 100; an index above 4 shows that the wheel went on
    // turning after the finger had left it.
    EXPECT_GT(wheel->lastSelectedIndex(), 4);
    w.NextEvaluation();
    EXPECT_EQ(w.Rate(), 30) << "back once it rests";
}

// The counterpart of the list test: with nothing to scroll, a finger is no reason to leave the
// still rate. The half second held is longer than one evaluation interval, so a late reaction
// would show too.
TEST(NavigationGovernorTest, AFingerOnAStillScreenChangesNothing) {
    GovernorWorld w;
    w.nav->PushView(w.View("Screen"));
    w.Idle();
    w.ui.Press({540, 960});
    w.de.te().StepSeconds(0.5);
    EXPECT_EQ(w.Rate(), 20);
    w.ui.Release();
}

TEST(NavigationGovernorTest, APopupDecidesWhileUpAndTheScreenAgainAfterIt) {
    GovernorWorld w;
    w.nav->PushView(w.ScreenWith("Screen", [](Object& b) { List(b); }));
    w.Idle();
    ASSERT_EQ(w.Rate(), 30);
    HPopup* popup = w.Popup("Popup");
    // The spinner asks for 60, more than the list's 30 below, so the rate tells which of the two
    // is being read.
    HFrameMarker* spinner = Mark(
        Child(popup->object().Find("Canvas/Body") ? *popup->object().Find("Canvas/Body") : popup->object(),
              "Spinner"),
        60);
    w.nav->PushPopup(popup);
    w.Idle();
    EXPECT_EQ(w.Rate(), 60);
    EXPECT_FALSE(w.nav->WatchesScrollView()) << "the popup is watched, not the list under it";

    // The popup stays up and only its content changes, so the new rate can come only from the
    // periodic evaluation. It falls to 20 and not to 30, since the list below the popup does not
    // count.
    spinner->object().SetActive(false);
    w.NextEvaluation();
    EXPECT_EQ(w.Rate(), 20) << "an inactive marker does not count";
    spinner->object().SetActive(true);
    w.NextEvaluation();
    EXPECT_EQ(w.Rate(), 60);

    w.nav->PopPopup(popup);
    w.Idle();
    EXPECT_EQ(w.Rate(), 30);
}

TEST(NavigationGovernorTest, OffRunsAtTheMaximumAndOnReadsTheMarkersAgain) {
    GovernorWorld w;
    HView* screen = w.View("Screen");
    w.nav->PushView(screen);
    w.Idle();
    ASSERT_EQ(w.Rate(), 20);

    w.nav->DisableFlexibleFrameRate();
    EXPECT_EQ(w.Rate(), 60);
    EXPECT_FALSE(w.nav->UseFlexibleFrameRate);
    // 50 is a rate the navigation would not pick here, so it works as a probe: a second switch-off
    // that acted would put back 60, and an evaluation would put back 20.
    w.engine().SetTargetFrameRate(50);
    w.nav->DisableFlexibleFrameRate();
    EXPECT_EQ(w.Rate(), 50) << "the second call does nothing";
    w.de.te().StepSeconds(1);
    EXPECT_EQ(w.Rate(), 50) << "nothing is evaluated while off";

    // The marker is added while evaluation is off and the top screen stays the same. Switching on
    // must therefore drop what was known about that screen, or the rate would return to the old
    // 20.
    Mark(screen->object(), 45);
    w.nav->EnableFlexibleFrameRate();
    w.StepFrames(2);
    EXPECT_EQ(w.Rate(), 45) << "the same top, read again";
}

// Adds what the back-key tests share: a handler that can be scripted, the key press, and a wait
// after which a press is accepted.
struct BackWorld : GovernorWorld {
    // A screen whose back-key handler counts its calls and answers as told.
    HView* Screen(const std::string& a_strName, bool a_bAnswer, int* a_pAsked) {
        HView* v = View(a_strName);
        // The handler writes through the pointer, so the counter must live for as long as a back
        // press can still reach this view.
        v->OnBtnBackCallback = [a_bAnswer, a_pAsked] {
            ++*a_pAsked;
            return a_bAnswer;
        };
        return v;
    }
    void Back() { ui.Key(KeyCode::Escape); }
    // Idle gets past the lock of the last change; the 0.3 s on top is longer than the 0.2 s in
    // which a repeated press is ignored.
    void Ready() {
        Idle();
        de.te().StepSeconds(0.3);
    }
};

TEST(NavigationGovernorTest, BackPressesWithinTheRepeatTimeAreIgnored) {
    BackWorld w;
    int asked = 0;
    w.nav->PushView(w.Screen("Screen", false, &asked));
    w.Ready();
    w.Back();
    EXPECT_EQ(asked, 1);
    const double first = w.engine().time();
    w.Back();
    // Guards the premise of the test: had the key press itself taken longer than 0.2 s, the second
    // press would rightly count and the next check would mislead.
    ASSERT_LE(w.engine().time() - first, 0.2 + 1e-9);
    EXPECT_EQ(asked, 1);
    // Added to the time since the first press, this leaves the repeat time behind, and the ignored
    // press in between must not have started it anew.
    w.de.te().StepSeconds(0.2);
    w.Back();
    EXPECT_EQ(asked, 2);
}

TEST(NavigationGovernorTest, TheFirstBackPressCountsAlsoRightAfterTheStart) {
    BackWorld w;
    int asked = 0;
    w.nav->PushView(w.Screen("Screen", false, &asked));
    // Settle instead of Ready, because the extra 0.3 s would hide the case under test: a
    // last-press time that starts at zero would make a press in the first moments look like a
    // repeat.
    w.Settle();
    // The press comes in the next frame, at the latest one frame of the slowest rate later.
    ASSERT_LE(w.engine().realtimeSinceStartup() + 1.0 / w.nav->DefaultFrameRate,
              vesko::Navigation::kEscapeRepeatSeconds);
    w.Back();
    EXPECT_EQ(asked, 1);
}

// Each block uses its own world. A handler that answers true lets its screen or popup go, and one
// that answers false keeps it. The popup is asked before any screen, and only the top screen is
// asked, never the one below.
TEST(NavigationGovernorTest, BackAsksThePopupFirstThenTheScreenAndQuitsFromTheLast) {
    {
        SCOPED_TRACE("a popup that keeps itself");
        BackWorld w;
        int screenAsked = 0, popupAsked = 0;
        // Both screens would let go if asked, and they share one counter, so a press that slips
        // past the popup shows in the counter and in the view count.
        w.nav->PushView(w.Screen("Screen", true, &screenAsked));
        w.nav->PushView(w.Screen("Top", true, &screenAsked));
        HPopup* popup = w.Popup("Popup");
        popup->OnBtnBackCallback = [&] {
            ++popupAsked;
            return false;
        };
        w.nav->PushPopup(popup);
        w.Ready();
        w.Back();
        EXPECT_EQ(popupAsked, 1);
        EXPECT_EQ(screenAsked, 0);
        EXPECT_EQ(w.nav->GetPopupCount(), 1);
        EXPECT_EQ(w.nav->GetViewCount(), 2);
    }
    {
        SCOPED_TRACE("two screens");
        BackWorld w;
        int lowerAsked = 0, topAsked = 0;
        w.nav->PushView(w.Screen("Lower", true, &lowerAsked));
        HView* top = w.Screen("Top", true, &topAsked);
        w.nav->PushView(top);
        w.Ready();
        w.Back();
        EXPECT_EQ(topAsked, 1);
        EXPECT_EQ(lowerAsked, 0);
        EXPECT_EQ(w.nav->GetViewCount(), 1);
        // The screen has to be destroyed as well as taken off the stack; the count alone would not
        // show that.
        EXPECT_TRUE(top->IsDestroyed());
        EXPECT_EQ(w.fake().finishApps, 0);
    }
    {
        SCOPED_TRACE("the last screen keeps itself");
        BackWorld w;
        int asked = 0;
        w.nav->PushView(w.Screen("Only", false, &asked));
        w.Ready();
        w.Back();
        EXPECT_EQ(asked, 1);
        EXPECT_EQ(w.nav->GetViewCount(), 1);
        EXPECT_EQ(w.fake().finishApps, 0);
    }
    {
        SCOPED_TRACE("the last screen lets go");
        BackWorld w;
        int asked = 0;
        w.nav->PushView(w.Screen("Only", true, &asked));
        w.Ready();
        w.Back();
        EXPECT_EQ(w.fake().finishApps, 1);
        EXPECT_EQ(w.nav->GetViewCount(), 1) << "the application quits; the screen is not popped";
    }
    {
        // With nobody to ask, the press goes straight to finishing the application.
        SCOPED_TRACE("no screen at all");
        BackWorld w;
        w.Ready();
        w.Back();
        EXPECT_EQ(w.fake().finishApps, 1);
    }
}

TEST(NavigationGovernorTest, BackWaitsForTheLockAfterAChangeAndAFailingHandlerKeepsTheScreen) {
    BackWorld w;
    int lowerAsked = 0, topAsked = 0;
    // Takes the clock past the repeat time first, so that the lock of the change, and not the
    // repeat rule, is what swallows the press below.
    w.de.te().StepSeconds(0.3);
    w.nav->PushView(w.Screen("Lower", true, &lowerAsked));
    HView* top = w.Screen("Top", true, &topAsked);
    w.nav->PushView(top);
    w.Back();
    EXPECT_EQ(topAsked, 0) << "pressed during the change";

    // The return type is spelled out because a body that only throws would be deduced as void,
    // which does not fit a callback returning bool.
    top->OnBtnBackCallback = []() -> bool { throw std::runtime_error("broken handler"); };
    // Has to exist before the press, so that it catches the message logged when the handler
    // throws.
    LogCapture log;
    w.Ready();
    w.Back();
    EXPECT_FALSE(top->IsDestroyed());
    // A throwing handler counts as a refusal: the exception ends in the log, and both screens
    // stay.
    EXPECT_EQ(w.nav->GetViewCount(), 2);
    EXPECT_TRUE(log.Contains("broken handler"));
}

TEST(NavigationGovernorTest, TheLockedBackKeyIsIgnoredAndTheStackKeptInactive) {
    BackWorld w;
    int asked = 0;
    HView* screen = w.Screen("Screen", true, &asked);
    w.nav->PushView(screen);
    // Set after the push, so the screen starts out active and has to be marked inactive while the
    // world idles.
    w.nav->LockEscapeBtn = true;
    w.Ready();
    EXPECT_FALSE(screen->IsActive());
    EXPECT_FALSE(w.nav->IsActiveCurrent());
    w.Back();
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(w.fake().finishApps, 0);

    // A push makes the new screen active even under the lock; only later frames mark it inactive
    // again, which is why the two checks stand on either side of Ready.
    HView* next = w.View("Next");
    w.nav->PushView(next);
    EXPECT_TRUE(next->IsActive());
    w.Ready();
    EXPECT_FALSE(next->IsActive()) << "marked inactive again";
}

// The height is the width times 16/9: 720 gives exactly 1280, and 1000 gives 1777.8, which is cut
// to 1777 and not rounded to 1778. The old height, 1600 or 2000, plays no part.
TEST(NavigationGovernorTest, CheckResolutionGivesTheDesignAspectAtTheCurrentWidth) {
    GovernorWorld w;
    w.ui.SetScreenSize(720, 1600);
    w.nav->CheckResolution();
    EXPECT_EQ(w.engine().screen().width, 720);
    EXPECT_EQ(w.engine().screen().height, 1280);
    w.ui.SetScreenSize(1000, 2000);
    w.nav->CheckResolution();
    EXPECT_EQ(w.engine().screen().height, 1777) << "cut to a whole number";
}

}  // namespace
