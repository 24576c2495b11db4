/*
 * Follows the loading popup of the packaged template from show to hide or destruction. Hiding
 * keeps the one instance for the next show, while the back key and a pop-all can destroy it, after
 * which a show must build another. LoadingWorld reads the popup's state from the template's
 * objects by path, so the tests see what a user would see. The tests also cover the delayed close
 * button, the order above other popups and the shared background.
 */
#include <gtest/gtest.h>

#include "framework/ui/navigation/PopupBG.h"
#include "framework/ui/navigation/PopupLoading.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::PopupBG;
using vesko::PopupLoading;

namespace {

// The loading popup of the packaged template, shown through the navigation.
struct LoadingWorld : NavWorld {
    PopupLoading* Current() { return PopupLoading::current(); }
    // Looks from the current popup each time, so it must not be called before the first show. The
    // helpers below use the result unchecked and depend on the template's paths.
    Object* Part(const std::string& a_strPath) { return Current()->object().Find(a_strPath); }
    bool CloseShown() { return Part("Canvas/Body/BtnClose")->activeSelf(); }
    std::string Message() { return Part("Canvas/Body/Popup01/Message")->GetComponent<Text>()->text(); }
    // The template holds two layouts, Popup01 with a text and Popup02 without; the tests ask for
    // both, so that they also notice two layouts shown together or none.
    bool WithMessage() { return Part("Canvas/Body/Popup01")->activeSelf(); }
    bool WithoutMessage() { return Part("Canvas/Body/Popup02")->activeSelf(); }
    void Back() {
        Settle();
        // Waits out the 0.2 s in which a repeated back press is ignored, so that two calls in a
        // row both count.
        de.te().StepSeconds(0.3);
        ui.Key(KeyCode::Escape);
    }
};

TEST(PopupLoadingTest, TwoShowsGiveOnePopupOnTopWithTheSecondMessage) {
    LoadingWorld w;
    RecordingNavigation& n = *w.nav;
    n.PushView(w.View("Screen"));
    EXPECT_FALSE(n.IsShowPopupLoading());

    n.ShowPopupLoading("Saving");
    PopupLoading* first = w.Current();
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(w.Message(), "Saving");
    EXPECT_TRUE(w.WithMessage());
    EXPECT_FALSE(w.WithoutMessage());
    EXPECT_EQ(first->Params.GetString("MSG"), "Saving");
    // No time was passed to the show, so this is the default delay of the close button, 10
    // seconds.
    EXPECT_FLOAT_EQ(first->Params.GetFloat("BACK_BTN_TIME"), 10.f);

    // Pushed above the loading popup, so that the second show has to lift the existing one back to
    // the top instead of only changing its text.
    vesko::HPopup* other = w.Popup("Other");
    n.PushPopup(other);
    n.ShowPopupLoading("Uploading");
    EXPECT_EQ(w.Current(), first) << "one loading popup, reused";
    EXPECT_EQ(n.GetPopupCount(), 2);
    EXPECT_EQ(n.GetCurPopup(), first) << "moved to the top again";
    EXPECT_EQ(w.Message(), "Uploading");
    EXPECT_EQ(first->PopupOrder(), 10015);
    // The background sits one order below the top popup, 10014 under 10015, and so dims the other
    // popup as well.
    EXPECT_EQ(PopupBG::current()->PopupOrder(), 10014);

    n.HidePopupLoading();
    EXPECT_FALSE(n.IsShowPopupLoading());
    EXPECT_EQ(n.GetPopupCount(), 1);
    // Three passes are enough for a destroyed popup to disappear, so one still found afterwards
    // was really only hidden.
    w.StepPasses(3);
    EXPECT_EQ(w.Current(), first) << "hidden, not destroyed";

    n.ShowPopupLoading();
    EXPECT_TRUE(n.IsShowPopupLoading());
    EXPECT_FALSE(w.WithMessage());
    EXPECT_TRUE(w.WithoutMessage()) << "the layout without text";
    first->SetMessage("Almost there");
    EXPECT_TRUE(w.WithMessage());
    EXPECT_FALSE(w.WithoutMessage());
}

TEST(PopupLoadingTest, TheCloseButtonComesAfterItsDelayAndNeverWithoutOne) {
    LoadingWorld w;
    RecordingNavigation& n = *w.nav;
    n.ShowPopupLoading("Wait", 10);
    EXPECT_FALSE(w.CloseShown());
    // Checks both sides of the 10 s delay: nothing after 9.8 s, and the button after 10.2 s.
    w.de.te().StepSeconds(9.8);
    EXPECT_FALSE(w.CloseShown());
    w.de.te().StepSeconds(0.4);
    EXPECT_TRUE(w.CloseShown());

    // Shown again without hiding first, with the button already visible. A negative time means no
    // button at all, so the show must take it away and start no new delay; the 30 s that follow
    // are three times the default.
    n.ShowPopupLoading("Sync", -1);
    EXPECT_FALSE(w.CloseShown()) << "a new show starts without the button";
    w.de.te().StepSeconds(30);
    EXPECT_FALSE(w.CloseShown());

    n.HidePopupLoading();
    n.ShowPopupLoading("Wait", 2);
    w.de.te().StepSeconds(2.2);
    ASSERT_TRUE(w.CloseShown());
    EXPECT_TRUE(w.ui.Tap(*w.Part("Canvas/Body/BtnClose")));
    EXPECT_FALSE(n.IsShowPopupLoading()) << "the close button hides it";
    // Closing by the button is a hide: the popup can still be reached, unlike after the back key
    // below.
    EXPECT_NE(w.Current(), nullptr);
}

TEST(PopupLoadingTest, TheBackKeyClosesItOnlyWhenAllowed) {
    LoadingWorld w;
    RecordingNavigation& n = *w.nav;
    n.PushView(w.View("Screen"));
    // Two screens, so that a back press falling through the popup would pop the upper one and show
    // in the view count, instead of finishing the application.
    n.PushView(w.View("Top"));
    n.ShowPopupLoading("Busy");
    w.Back();
    EXPECT_TRUE(n.IsShowPopupLoading()) << "the template keeps it up";
    EXPECT_EQ(n.GetViewCount(), 2) << "the screen below is not asked";

    // Changes this instance only. The back key then destroys the popup rather than hiding it, yet
    // the pointer can still be read straight afterwards.
    w.Current()->m_bAllowBackBtn = true;
    w.Back();
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_TRUE(w.Current()->IsDestroyed());
    EXPECT_FALSE(n.IsShowPopupLoading());
}

// A loading popup the back key or a pop-all has destroyed is still reachable for three passes; the next show
// must make a new one, or it would show the dying one and lose it when it goes.
TEST(PopupLoadingTest, ADestroyedLoadingPopupIsNeverShownAgain) {
    for (const bool byBackKey : {true, false}) {
        SCOPED_TRACE(byBackKey ? "back key" : "pop all");
        LoadingWorld w;
        RecordingNavigation& n = *w.nav;
        n.PushView(w.View("Screen"));
        n.ShowPopupLoading("First");
        PopupLoading* dying = w.Current();
        if (byBackKey) {
            dying->m_bAllowBackBtn = true;
            w.Back();
        } else {
            // Without an argument the pop-all destroys the loading popup too; the last test passes
            // false to keep it.
            n.PopPopupAll();
        }
        ASSERT_TRUE(dying->IsDestroyed());
        EXPECT_FALSE(n.IsShowPopupLoading());
        // A hide that arrives after the popup has been destroyed must have no effect on the show
        // that follows.
        n.HidePopupLoading();

        n.ShowPopupLoading("Second");
        PopupLoading* fresh = w.Current();
        ASSERT_NE(fresh, nullptr);
        EXPECT_NE(fresh, dying);
        EXPECT_TRUE(n.IsShowPopupLoading());
        EXPECT_EQ(w.Message(), "Second");
        // Lets the old popup go for good. Its end must not clear the current popup, lower the
        // count or switch off the background, all of which now belong to the new one.
        w.StepPasses(3);
        EXPECT_EQ(w.Current(), fresh) << "the old one's end does not take the new one along";
        EXPECT_EQ(n.GetPopupCount(), 1);
        EXPECT_TRUE(n.IsShowPopupLoading());
        EXPECT_TRUE(fresh->IsVisible());
        EXPECT_TRUE(PopupBG::current()->object().activeSelf());
    }
}

TEST(PopupLoadingTest, PopAllTakesTheLoadingPopupAndTheBackgroundAlong) {
    LoadingWorld w;
    RecordingNavigation& n = *w.nav;
    vesko::HView* screen = w.View("Screen");
    n.PushView(screen);
    n.PushPopup(w.Popup("Popup"));
    n.ShowPopupLoading("Busy");
    ASSERT_EQ(n.GetPopupCount(), 2);
    // Empties the log of what the pushes recorded, so that the comparison below holds only the
    // entries of the pop-all.
    n.TakeLog();

    n.PopPopupAll(false);
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_FALSE(n.IsShowPopupLoading());
    EXPECT_FALSE(PopupBG::current()->object().activeSelf());
    EXPECT_TRUE(screen->IsActive());
    // The order matters as much as the content: the upper entries come from emptying the stack,
    // the last three from the extra hide of the kept popup.
    EXPECT_EQ(n.TakeLog(), (Entries{"I:Popup", "I:PopupLoading(Clone)", "L:Screen", "L:Screen", "V:Screen",
                                    "I:PopupLoading(Clone)", "L:Screen", "V:Screen"}))
        << "the kept loading popup is hidden once more, which announces the screen again";
}

}  // namespace
