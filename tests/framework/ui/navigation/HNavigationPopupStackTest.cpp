#include <gtest/gtest.h>

#include "framework/ui/navigation/PopupBG.h"
#include "tests/support/framework/NavigationFixture.h"

using namespace vesko::test::ui;
using vesko::HParams;
using vesko::HPopup;
using vesko::HView;
using vesko::PopupBG;

namespace {

// Inactive children are searched too, so a hidden popup or background still reports its order. -1
// means that no canvas was found.
int OrderOf(const vesko::HView& a_view) {
    const Canvas* c = a_view.object().GetComponentInChildren<Canvas>(true);
    return c ? c->sortingOrder() : -1;
}

TEST(HNavigationPopupStackTest, OrdersRiseByFiveAndTheBackgroundFollowsTheTop) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* screen = w.View("Screen");
    n.PushView(screen);
    HPopup* p1 = w.Popup("P1");
    HPopup* p2 = w.Popup("P2");
    HPopup* p3 = w.Popup("P3");
    n.TakeLog();

    for (HPopup* p : {p1, p2, p3}) n.PushPopup(p);
    EXPECT_EQ(n.TakeLog(), (Entries{"L:P1", "P:P1", "L:P2", "P:P2", "L:P3", "P:P3"}));
    EXPECT_EQ(OrderOf(*p1), 10005);
    EXPECT_EQ(OrderOf(*p2), 10010);
    EXPECT_EQ(OrderOf(*p3), 10015);
    PopupBG* bg = PopupBG::current();
    ASSERT_NE(bg, nullptr);
    EXPECT_TRUE(bg->object().activeSelf());
    EXPECT_EQ(OrderOf(*bg), 10014) << "one below the newest popup";
    EXPECT_TRUE(bg->object().IsChildOf(&n.object())) << "made under the navigation, from its template";
    EXPECT_FALSE(p1->IsActive());
    EXPECT_FALSE(p2->IsActive());
    EXPECT_TRUE(p3->IsActive());
    EXPECT_EQ(n.GetPopupCount(), 3);

    // The counter goes from 10015 to 10020 and the bag is replaced, so P2 now has a higher order
    // than P3 without being the top of the stack.
    n.PushPopup(p2, HParams().SetInt("again", 1));
    EXPECT_EQ(OrderOf(*p2), 10020) << "an open popup takes the next order too";
    EXPECT_EQ(p2->Params.GetInt("again"), 1);
    EXPECT_EQ(n.GetCurPopup(), p3) << "but keeps its place";
    EXPECT_EQ(OrderOf(*bg), 10014) << "and the background stays";
    EXPECT_EQ(n.TakeLog(), Entries{});

    // The background is placed from the order P2 holds now, 10020 - 1 = 10019, not from its first
    // one, 10010.
    n.PopPopup();
    EXPECT_TRUE(p3->IsDestroyed());
    EXPECT_EQ(n.TakeLog(), (Entries{"I:P3", "L:P2", "L:P2", "P:P2"}));
    EXPECT_EQ(OrderOf(*bg), 10019) << "below the new top";
    EXPECT_TRUE(p2->IsActive());

    n.PopPopup(p2);
    EXPECT_EQ(OrderOf(*bg), 10004);
    EXPECT_TRUE(bg->object().activeSelf());
    n.PopPopup(p1, false);
    EXPECT_FALSE(bg->object().activeSelf()) << "hidden with the last popup";
    EXPECT_FALSE(p1->IsVisible());
    EXPECT_FALSE(p1->IsDestroyed());
    EXPECT_TRUE(screen->IsActive());
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_EQ(n.PopupOrderCur(), 10020) << "the counter never goes back";
}

TEST(HNavigationPopupStackTest, APopupWithoutBackgroundStaysOverTheSharedOne) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HPopup* first = w.Popup("First");
    HPopup* bare = w.Popup("Bare");
    n.PushPopup(first);
    // The third argument asks for no background: Bare gets 10010 while the background keeps 10005
    // - 1 = 10004.
    n.PushPopup(bare, HParams(), false);
    PopupBG* bg = PopupBG::current();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(OrderOf(*bg), 10004) << "left where the first push put it";
    EXPECT_TRUE(bg->object().activeSelf());

    // With true the offset goes up instead of down: 10010 + 1 = 10011, which covers Bare as well.
    n.ShowPopupBG(true);
    EXPECT_EQ(OrderOf(*bg), 10011) << "the top-layer option puts it above the newest popup";
    n.HidePopupBG();
    EXPECT_FALSE(bg->object().activeSelf());
    n.AllocPopupBG();
    EXPECT_EQ(PopupBG::current(), bg) << "made once";
    EXPECT_FALSE(bg->object().activeSelf());
}

TEST(HNavigationPopupStackTest, SortingOrdersKeepCountingPastSixteenBits) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HPopup* p = w.Popup("P");
    // The first push gives 10005, and 4553 more steps of five give 32770, the first value past
    // 32767, the largest a signed 16-bit number holds. The loop below ends only because a repeated
    // push still moves the counter.
    n.PushPopup(p);
    // Every push of an open popup takes a step, so the counter can be run up without new popups.
    while (n.PopupOrderCur() <= 32767) n.PushPopup(p, HParams(), false);
    EXPECT_EQ(n.PopupOrderCur(), 32770);
    EXPECT_EQ(OrderOf(*p), 32770);
    HPopup* q = w.Popup("Q");
    n.PushPopup(q);
    EXPECT_EQ(OrderOf(*q), 32775);
    EXPECT_EQ(OrderOf(*PopupBG::current()), 32774);
}

TEST(HNavigationPopupStackTest, BannersHideOnEveryPushAndComeBackOnlyAfterTheBackKeyEmptiesTheStack) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    n.PushView(w.View("Screen"));
    HPopup* selfClosing = w.Popup("SelfClosing");
    n.PushPopup(selfClosing);
    n.PushPopup(selfClosing);
    EXPECT_EQ(w.fake().admobHides, 1) << "a popup already open hides nothing again";
    EXPECT_EQ(w.fake().extBannerHides, 1);
    // This pop empties the stack just as the second Escape does below, yet no refresh follows:
    // what counts is the way the last popup was closed.
    n.PopPopup(selfClosing, true);
    EXPECT_TRUE(w.fake().bannerRefreshes.empty()) << "a popup that closes itself leaves the banners hidden";

    n.PushPopup(w.Popup("Lower"));
    n.PushPopup(w.Popup("Upper"));
    EXPECT_EQ(w.fake().admobHides, 3);
    EXPECT_EQ(w.fake().extBannerHides, 3);
    w.Settle();
    w.de.te().StepSeconds(0.3);
    // The first Escape takes the stack from two popups to one, so the banners stay hidden. The
    // second empties it and asks for a single refresh, with false.
    w.ui.Key(KeyCode::Escape);
    EXPECT_EQ(n.GetPopupCount(), 1);
    EXPECT_TRUE(w.fake().bannerRefreshes.empty());
    w.Settle();
    w.de.te().StepSeconds(0.3);
    w.ui.Key(KeyCode::Escape);
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_EQ(w.fake().bannerRefreshes, std::vector<bool>{false});
}

TEST(HNavigationPopupStackTest, PopByNameAndPopAll) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* screen = w.View("Screen");
    n.PushView(screen);
    HPopup* a1 = w.Popup("A");
    HPopup* b = w.Popup("B");
    HPopup* a2 = w.Popup("A");
    for (HPopup* p : {a1, b, a2}) n.PushPopup(p);
    n.TakeLog();

    // Removing the lower A leaves the upper A on top, so that one is announced. Removing the upper
    // A then uncovers B, and the pop of a top popup logs the listener entry twice.
    n.PopPopup("A");
    EXPECT_TRUE(a1->IsDestroyed());
    EXPECT_TRUE(a2->IsDestroyed());
    EXPECT_EQ(n.GetPopupCount(), 1);
    EXPECT_EQ(n.GetCurPopup(), b);
    EXPECT_EQ(n.TakeLog(), (Entries{"I:A", "L:A", "P:A", "I:A", "L:B", "L:B", "P:B"}))
        << "the lower one first: the upper one is announced again, then the one below it";

    n.PushPopup(w.Popup("C"));
    n.TakeLog();
    // B is popped from under C without C being announced in between, unlike the pops by name
    // above.
    n.PopAll();
    EXPECT_EQ(n.GetPopupCount(), 0);
    EXPECT_EQ(n.GetViewCount(), 0);
    EXPECT_TRUE(screen->IsDestroyed());
    EXPECT_FALSE(PopupBG::current()->object().activeSelf());
    EXPECT_EQ(n.TakeLog(), (Entries{"I:B", "I:C", "L:Screen", "L:Screen", "V:Screen"}))
        << "the listener hears the top view when the last popup goes, and once more from the pop-all";
}

TEST(HNavigationPopupStackTest, IsSubPopupAndGetTopView) {
    NavWorld w;
    RecordingNavigation& n = *w.nav;
    HView* screen = w.View("Screen");
    HPopup* p = w.Popup("P");
    n.PushView(screen);
    EXPECT_EQ(n.GetTopView(), screen);
    n.PushPopup(p);
    EXPECT_TRUE(n.IsSubPopup(p));
    EXPECT_FALSE(n.IsSubPopup(screen));
    EXPECT_EQ(n.GetTopView(), p);
    // Hidden by hand, the popup still counts as the top. GetTopView has a side effect, so a call
    // made just to look can change what is shown.
    p->SetVisible(false);
    EXPECT_EQ(n.GetTopView(), p);
    EXPECT_TRUE(p->IsVisible()) << "the top is made visible";
}

}  // namespace
