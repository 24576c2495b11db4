/*
 * Exercises the view stacks of a navigation: what is announced, shown and active after pushes,
 * pops and stack switches. An announced view logs the listener (L) before the view hook (V), but
 * while a popup is on top a new view reaches the hook alone. Views live in named stacks, of which
 * one is current and supplies the view count, the current view and what is visible. TakeLog clears
 * what it returns, so an expected list covers what happened since the previous call.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/widgets/LanguageUpdatable.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::HView;

namespace {

// Announcements of the listener and the hooks through a run of pushes and pops, and what is shown and active.
TEST(HNavigationViewStackTest, AnnouncementsFollowTheTopListenerFirstAndSilentUnderAPopup) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* a = w.View("A");
    HView* b = w.View("B");
    HView* c = w.View("C");
    HPopup* p = w.Popup("P");

    EXPECT_EQ(n.PushView(a), a);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:A", "V:A"}));
    n.PushView(b);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:B", "V:B"}));
    EXPECT_FALSE(a->IsVisible());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_TRUE(b->IsActive());

    n.PushPopup(p);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:P", "P:P"}));
    EXPECT_FALSE(b->IsActive()) << "the screen under a popup stays visible but inactive";
    EXPECT_TRUE(b->IsVisible());

    n.PushView(c);
    EXPECT_EQ(n.TakeLog(), (Entries{"V:C"})) << "the popup is on top: only the hook hears of the new screen";
    EXPECT_TRUE(c->IsVisible());
    EXPECT_FALSE(c->IsActive());
    EXPECT_EQ(n.CurrentView.Get(), c);
    EXPECT_EQ(n.GetTopView(), p);

    // C was visible but inactive under the popup. Removing the popup activates it and announces it
    // again, to the listener twice and to the hook once.
    n.PopPopup(p);
    EXPECT_EQ(n.TakeLog(), (Entries{"I:P", "L:C", "L:C", "V:C"}));
    EXPECT_TRUE(c->IsActive());
    EXPECT_EQ(n.CurrentPopup.Get(), nullptr);

    // Without arguments the top view goes and counts as destroyed at once, with no frame step. The
    // false in the next pop turns the destruction off.
    n.PopView();
    EXPECT_EQ(n.TakeLog(), (Entries{"L:B", "V:B"}));
    EXPECT_TRUE(c->IsDestroyed());
    EXPECT_TRUE(b->IsVisible());
    EXPECT_EQ(n.GetViewCount(), 2);

    n.PopView(b, false);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:A", "V:A"}));
    EXPECT_FALSE(b->IsDestroyed()) << "popped without destruction: handed back hidden";
    EXPECT_FALSE(b->IsVisible());

    // B has left the stack already, so A stays on top and is logged once more. An announcement is
    // therefore no proof that the view changed.
    n.PopView(b, false);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:A", "V:A"})) << "a view that is not there still re-announces the top";
    n.PopView(a);
    EXPECT_EQ(n.TakeLog(), Entries{}) << "nothing left to announce";
    n.PopView();
    EXPECT_EQ(n.TakeLog(), Entries{});
    EXPECT_EQ(n.GetViewCount(), 0);
}

TEST(HNavigationViewStackTest, PushingAnInstanceAgainBringsItToTheTopWithTheNewBag) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* a = w.View("A");
    HView* b = w.View("B");
    n.PushView(a, HParams().SetInt("round", 1));
    n.PushView(b);
    n.TakeLog();

    // A moves from below B to the top instead of being stacked twice, and its old bag is replaced.
    EXPECT_EQ(n.PushView(a, HParams().SetInt("round", 2)), a);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:A", "V:A"}));
    EXPECT_EQ(a->Params.GetInt("round"), 2);
    EXPECT_EQ(n.GetViewCount(), 2) << "moved, not added";
    EXPECT_EQ(n.GetCurView(), a);
    EXPECT_TRUE(a->IsVisible());
    EXPECT_FALSE(b->IsVisible());

    EXPECT_EQ(n.PushView(a, HParams().SetInt("round", 3)), a);
    EXPECT_EQ(n.TakeLog(), Entries{}) << "on top already: only the bag";
    EXPECT_EQ(a->Params.GetInt("round"), 3);
    // This removes A and uncovers B. B is then on top when it is pushed again, so that push
    // touches nothing but its bag.
    n.PopView();
    EXPECT_EQ(n.GetCurView(), b) << "the one below is the one pushed first";
    n.PushView(b);
    EXPECT_EQ(b->Params.Count(), 0) << "a push without a bag gives an empty one";
}

TEST(HNavigationViewStackTest, PopByNamePopsEveryViewOfThatNameLowestFirst) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    std::vector<std::string> closed;
    HView* lower = w.View("X");
    HView* middle = w.View("Y");
    HView* upper = w.View("X");
    // Names need not be unique, so the listeners write down which of the two X views is closing.
    lower->OnViewWillClose.AddListener([&] { closed.push_back("lower"); });
    upper->OnViewWillClose.AddListener([&] { closed.push_back("upper"); });
    for (HView* v : {lower, middle, upper}) n.PushView(v);
    n.TakeLog();

    // Once the lower X is gone the upper X is still on top and is announced; once the upper one is
    // gone, Y is. Two pops at two entries each make the four below.
    n.PopView("X");
    EXPECT_EQ(closed, (Entries{"lower", "upper"}));
    EXPECT_EQ(n.TakeLog(), (Entries{"L:X", "V:X", "L:Y", "V:Y"})) << "each pop announces the top again";
    EXPECT_EQ(n.GetViewCount(), 1);
    EXPECT_EQ(n.GetCurView(), middle);

    // An empty name and an unknown one match no view, so Y stays.
    n.PopView("");
    n.PopView("Nobody");
    EXPECT_EQ(n.GetViewCount(), 1);
}

TEST(HNavigationViewStackTest, PopViewAllEmptiesQuietlyAndTheNextPushAnnounces) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* a = w.View("A");
    HView* b = w.View("B");
    n.PushView(a);
    n.PushView(b);
    n.TakeLog();

    n.PopViewAll();
    EXPECT_EQ(n.GetViewCount(), 0);
    EXPECT_EQ(n.TakeLog(), Entries{});
    EXPECT_EQ(n.CurrentView.Get(), b) << "the last announced view until it is gone";
    // Right after PopViewAll, CurrentView can still give a view that is no longer in the stack.
    // Three passes later it reads null, so callers that need the stack's own state should ask for
    // the count.
    w.StepPasses(3);
    EXPECT_EQ(n.CurrentView.Get(), nullptr);

    HView* c = w.View("C");
    n.PushView(c);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:C", "V:C"}));
}

TEST(HNavigationViewStackTest, StacksShowOnlyTheCurrentTopAndKeepTheBagOfAPushElsewhere) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* home = w.View("Home");
    HView* tab = w.View("Tab");
    n.PushView(home);
    n.TakeLog();

    // The third argument names the stack. Home's stack stays current, so the count of 1 covers
    // Home alone.
    EXPECT_EQ(n.PushView(tab, HParams().SetString("id", "tab-1"), "Main_T1"), tab);
    EXPECT_EQ(n.TakeLog(), Entries{}) << "a push to another stack is not announced";
    EXPECT_FALSE(tab->IsVisible());
    EXPECT_EQ(n.GetViewCount(), 1);
    EXPECT_EQ(tab->Params.GetString("id"), "tab-1") << "the caller's bag travels with the view";

    // Selecting a stack passes no bag, so the one given at the push has to survive the switch.
    n.SelectViewStack("Main_T1");
    EXPECT_EQ(n.ViewStackName(), "Main_T1");
    EXPECT_EQ(n.TakeLog(), (Entries{"L:Tab", "V:Tab"}));
    EXPECT_TRUE(tab->IsVisible());
    EXPECT_FALSE(home->IsVisible()) << "every other stack is hidden";
    EXPECT_EQ(tab->Params.GetString("id"), "tab-1") << "shown with the bag it already had";
    EXPECT_EQ(n.GetViewCount(), 1);

    // An empty name selects the stack called Default, where Home went when it was pushed without a
    // stack name.
    n.SelectViewStack("");
    EXPECT_EQ(n.ViewStackName(), "Default");
    EXPECT_EQ(n.TakeLog(), (Entries{"L:Home", "V:Home"}));
    EXPECT_TRUE(home->IsVisible());
    EXPECT_FALSE(tab->IsVisible());
    EXPECT_TRUE(n.IsSubView(home));
    EXPECT_FALSE(n.IsSubView(tab));

    // A name without views is accepted too: the current stack is then empty and there is no view
    // to announce.
    n.SelectViewStack("Empty");
    EXPECT_EQ(n.TakeLog(), Entries{});
    EXPECT_EQ(n.GetViewCount(), 0);
    EXPECT_EQ(n.GetCurView(), nullptr);
}

TEST(HNavigationViewStackTest, NonePushesAndPopsDoNothing) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    // The cast picks the overload that takes an instance; names and indexes have overloads of
    // their own.
    EXPECT_EQ(n.PushView(static_cast<HView*>(nullptr)), nullptr);
    EXPECT_EQ(n.PushView(""), nullptr);
    EXPECT_EQ(n.PushView(-1), nullptr);
    EXPECT_EQ(n.PushView(0), nullptr) << "no templates";
    EXPECT_EQ(n.PushPopup(static_cast<HPopup*>(nullptr)), nullptr);
    EXPECT_EQ(n.PushPopup(""), nullptr);
    EXPECT_EQ(n.PushPopup(3), nullptr);
    n.PopView(static_cast<HView*>(nullptr));
    n.PopPopup(static_cast<HPopup*>(nullptr));
    EXPECT_EQ(n.TakeLog(), Entries{});
    EXPECT_EQ(n.GetTopView(), nullptr);
}

TEST(HNavigationViewStackTest, SetActiveMarksTheTopPopupOrViewAndFalseMarksBoth) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* a = w.View("A");
    HPopup* p = w.Popup("P");
    n.PushView(a);
    n.SetActive(false);
    EXPECT_FALSE(a->IsActive());
    EXPECT_FALSE(n.IsActiveCurrent());
    n.SetActive(true);
    EXPECT_TRUE(a->IsActive());

    n.PushPopup(p);
    n.SetActive(false);
    EXPECT_FALSE(p->IsActive());
    EXPECT_FALSE(a->IsActive());
    // True goes to the top alone, here P, so the view under it is not switched on. Without a popup
    // the same call above reached A.
    n.SetActive(true);
    EXPECT_TRUE(p->IsActive());
    EXPECT_FALSE(a->IsActive()) << "the popup is what is active";
}

// A component that follows the language and writes its object's name when told to.
class LanguageProbe : public Component, public vesko::LanguageUpdatable {
public:
    // The log is borrowed, not owned: the vector must be alive whenever UpdateLanguage runs.
    explicit LanguageProbe(std::vector<std::string>* a_log) : m_log(a_log) {}
    void UpdateLanguage() override { m_log->push_back(object().name()); }

private:
    std::vector<std::string>* m_log;
};

TEST(HNavigationViewStackTest, UpdateLanguageReachesPopupsThenScreensInactiveOnesIncluded) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    std::vector<std::string> updated;
    HView* lower = w.View("Lower");
    HView* upper = w.View("Upper");
    HView* elsewhere = w.View("Elsewhere");
    HPopup* popup = w.Popup("Popup");
    // The cast gives the braced list a single element type, without which the loop could not
    // deduce one. The probe children are named after their parents, as in UpperText.
    for (HView* v : {lower, upper, elsewhere, static_cast<HView*>(popup)}) {
        Object* probe = Object::Create(v->object().name() + "Text", &v->object());
        probe->AddComponent<LanguageProbe>(&updated);
    }
    Object::Create("HiddenText", &upper->object())->AddComponent<LanguageProbe>(&updated);
    // Switched off on purpose: its name must still turn up in the result.
    upper->object().FindChild("HiddenText")->SetActive(false);
    n.PushView(lower);
    n.PushView(upper);
    // This stack is not the current one, and ElsewhereText is absent from the expected list: an
    // update does not reach views in other stacks.
    n.PushView(elsewhere, HParams(), "Other");
    n.PushPopup(popup);

    // The order is the popup, then the current stack from top to bottom, and within Upper the
    // order in which its children were made.
    n.UpdateLanguage();
    EXPECT_EQ(updated, (Entries{"PopupText", "UpperText", "HiddenText", "LowerText"}));
}

}  // namespace
