/*
 * Drives the home screen's slide-in menu inside a simulated app and checks which rows it shows,
 * what a press on a row does, how it slides and how it signs the user out. Most tests build a
 * MenuWorld, which starts a signed-in app up to the main screen, then open the menu, press a
 * button and step frames until the expected screen, popup or address appears. Nothing moves
 * between steps, so a result is either awaited with StepUntil or, where something must not happen,
 * checked after a few extra frames. App data, settings and the current navigation are reached
 * through globals, so values a test seeds have to be in place before the menu opens.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/PopupMenu.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/widgets/HDicMark.h"
#include "platform/engine/Object.h"
#include "platform/engine/Task.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Graphic.h"
#include "platform/engine/ui/RectTransform.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The rows whose visibility is compared as a set. The setting, sign-out and background buttons are
// left out, so ShownRows never reports them.
const char* const kRows[] = {"BtnMenu01", "BtnMenu02", "BtnMenu03", "BtnMenu04", "BtnMenu11", "BtnMenu12",
                             "BtnMenu13", "BtnMenu14", "BtnMenu15", "BtnMenu16", "BtnMenu17", "BtnMenu18"};

// The phone edition signed in as "mira" (a member, or a guest) on the main screen, children "Ari" (5) and
// "Bo" (6) in the diary, "Ari" selected, and the menu's screens as stand-ins.
struct MenuWorld {
    // The user type goes into the seeded login, where 1 makes the guest. The locale is the app's
    // own short code, and LocaleEnv turns it into the environment value before the app starts.
    explicit MenuWorld(int a_nUserType = 0, const char* a_szLocale = "kr") : env(LocaleEnv(a_szLocale)) {
        world.SeedLogin(
            {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}},
            a_nUserType);
        EXPECT_TRUE(world.Start());
        // The later steps dereference ViewMain::current(), so both the screen on the stack and its
        // instance are awaited.
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
        // The app derives its locale from the environment; waiting for it here keeps a test from
        // opening the menu with rows chosen for another region.
        EXPECT_TRUE(world.StepUntil([&] { return Locale::current() == a_szLocale; }));
        EXPECT_TRUE(world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01 00:00:00"}}));
        EXPECT_TRUE(world.SeedChild({{"_id", "6"}, {"name", "Bo"}, {"birthday", "2023-03-01 00:00:00"}}));
        // Selects the first of the two children, so a test that picks 6 or an unknown number makes
        // a visible change.
        AppData::current().DataCache.SetSelBabyID(5);
        // These names must match the ones the menu pushes letter for letter, including the unusual
        // spelling of the last one, which the guest test also waits for.
        for (const char* name : {"ViewAddBaby", "ViewNotice", "ViewHealthInfo", "ViewChangeToRegularMemeber"})
            world.stubs().Add(nav(), name);
        // Gives popups raised on arrival a few frames to appear, then removes them, so that the
        // menu button is not covered when Open taps it.
        world.StepFrames(5);
        nav().PopPopupAll(true);
        world.StepFrames(2);
    }
    // The switch is static and would otherwise carry over into the next test in the same process.
    ~MenuWorld() { AppManager::OFFLINE_MODE = false; }

    // The device's region as the phone's stand-in reads it from the host.
    static std::unique_ptr<test::ScopedEnv> LocaleEnv(const char* a_szLocale) {
        // Only "kr" selects the Korean environment; any other code gives the American one. The
        // constructor then waits for the same code to become current, so "us" is the other value
        // in use here.
        auto env = std::make_unique<test::ScopedEnv>();
        env->Set("LC_ALL", std::string(a_szLocale) == "kr" ? "ko_KR.UTF-8" : "en_US.UTF-8");
        return env;
    }

    // Writes into the live app data, so it is called once a world has started and before Open.
    static void SetAppValue(const char* a_szKey, const std::string& a_strValue) {
        AppData::current().appValue.SetChild(a_szKey, a_strValue);
    }
    Navigation& nav() { return *Navigation::current(); }
    ViewMain& main() { return *ViewMain::current(); }

    // Taps the main screen's menu button and waits until the panel has arrived.
    PopupMenu* Open() {
        // With another screen above the main one, a tap could not reach the button, so the handler
        // is called directly. The sign-out test takes this path after pushing ViewNotice. A failed
        // wait does not stop the test, and the result may then be null, which is why callers
        // assert on it first.
        engine::Button* button = main().Buttons["BtnMenu"];
        if (world.TopView() == "ViewMain")
            EXPECT_TRUE(button && world.ui().Tap(button->object()));
        else
            main().OnBtnMenu();
        EXPECT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
        return PopupMenu::current();
    }
    // False when the menu has no such button or when the simulated tap reports failure, so callers
    // can assert on the press itself.
    bool Tap(PopupMenu& a_menu, const char* a_szButton) {
        engine::Button* button = a_menu.Buttons[a_szButton];
        return button && world.ui().Tap(button->object());
    }
    bool MenuOpen() const { return PopupMenu::current() != nullptr; }
    bool Logged(const std::string& a_strEvent) {
        const auto& events = world.push().events();
        return std::find(events.begin(), events.end(), a_strEvent) != events.end();
    }
    // Returns an empty text for no popup, for a popup that is not an alert and for an alert
    // without a message. Tests therefore wait for a non-empty text before comparing it.
    std::string AlertMessage() {
        HPopup* popup = nav().GetCurPopup();
        return popup && popup->object().GetComponent<PopupAlert>()
                   ? popup->Params.GetString("Message").value_or("")
                   : "";
    }
    // Calls the alert's own handlers instead of tapping its buttons. It returns void because
    // ASSERT_NE needs that; a failed assertion leaves this helper only, not the calling test.
    void AnswerAlert(PopupAlert::ResultCode a_code) {
        HPopup* popup = nav().GetCurPopup();
        PopupAlert* alert = popup ? popup->object().GetComponent<PopupAlert>() : nullptr;
        ASSERT_NE(alert, nullptr);
        if (a_code == PopupAlert::ResultCode::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
    }
    // Closes whatever stands above the main screen.
    void BackToMain() {
        // Popups go first, then screens down to the last one. The wait afterwards matters because
        // loops reuse the same world, and the next Open must not find the previous menu still
        // current.
        nav().PopPopupAll(true);
        while (nav().GetViewCount() > 1) nav().PopView(true);
        ASSERT_TRUE(world.StepUntil([&] { return !MenuOpen() && world.OnlyView("ViewMain"); }));
    }

    // Declared before the world on purpose: members are built in this order and destroyed in
    // reverse, so the region is set before the app exists and stays in place until it is gone.
    std::unique_ptr<test::ScopedEnv> env;
    test::AppWorld world;
};

// Looks at the button's own active flag, not at its parents. A row without a button counts as not
// shown.
std::set<std::string> ShownRows(PopupMenu& a_menu) {
    std::set<std::string> shown;
    for (const char* row : kRows)
        if (engine::Button* b = a_menu.Buttons[row]; b && b->object().activeSelf()) shown.insert(row);
    return shown;
}

// The expected set starts with all twelve rows and loses the hidden ones. For "us" seven are
// removed, which leaves 01, 02, 12, 14 and 16, even though both addresses are filled in.
TEST(PopupMenuTest, RowsFollowTheLocaleAndThePartnerAddresses) {
    struct Case {
        const char* name;
        const char* locale;
        const char* coffee;
        const char* partner;
        std::vector<const char*> hidden;
    };
    const Case cases[] = {
        // Row 03 does nothing: no locale offers it, so no "coming soon" row is reachable.
        {"kr with both addresses",
         "kr",
         "https://coffee.example/v",
         "https://partner.example/",
         {"BtnMenu03"}},
        {"kr without the donation address", "kr", "", "https://partner.example/", {"BtnMenu03", "BtnMenu17"}},
        {"kr with blank addresses", "kr", "   ", " ", {"BtnMenu03", "BtnMenu17", "BtnMenu18"}},
        {"us whatever the app values say",
         "us",
         "https://coffee.example/v",
         "https://partner.example/",
         {"BtnMenu03", "BtnMenu04", "BtnMenu11", "BtnMenu13", "BtnMenu15", "BtnMenu17", "BtnMenu18"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The locale is settled while the app starts, so each case needs a world of its own.
        MenuWorld w(0, c.locale);
        MenuWorld::SetAppValue("BUY_ME_A_COFFEE_URL", c.coffee);
        MenuWorld::SetAppValue("BRUMELTA_URL", c.partner);
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        std::set<std::string> expected(std::begin(kRows), std::end(kRows));
        for (const char* hidden : c.hidden) expected.erase(hidden);
        EXPECT_EQ(ShownRows(*menu), expected);
        w.BackToMain();
    }
}

TEST(PopupMenuTest, AnEmptyPartnerAddressMakesItsRowDoNothing) {
    MenuWorld w;
    MenuWorld::SetAppValue("BUY_ME_A_COFFEE_URL", "");
    MenuWorld::SetAppValue("BRUMELTA_URL", "javascript:alert(1)");
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_FALSE(menu->Buttons["BtnMenu17"]->object().activeSelf());
    // A hidden row cannot be tapped, so its click event is fired directly to show that the handler
    // itself also does nothing for an empty address.
    menu->Buttons["BtnMenu17"]->onClick().Invoke();
    // Shown (the value is not empty), but no web address: logged, nothing opened, the menu stays.
    ASSERT_TRUE(w.Tap(*menu, "BtnMenu18"));
    w.world.StepFrames(3);
    // Covers both presses above: neither the empty address nor the one that is not a web address
    // reached the browser.
    EXPECT_TRUE(w.world.Opened().empty());
    EXPECT_TRUE(w.MenuOpen());
}

TEST(PopupMenuTest, EachRowOpensItsScreenAndLogsItsEvent) {
    struct Case {
        const char* button;
        const char* screen;
        const char* event;  // none for a row without one
    };
    const Case cases[] = {
        {"BtnMenu02", "ViewNotice", "H_NoticeAlarm"},
        {"BtnMenu04", "ViewEpidemic", "H_TrendyWarning"},
        {"BtnMenu11", "ViewMapFever", "H_NorvelanthMap"},
        {"BtnMenu12", "ViewMapDust", "H_MicrodustMap"},
        {"BtnMenu13", "ViewHealthInfo", "H_HealthInformation"},
        {"BtnMenu14", "ViewMeasureTip", "H_TempMeasureMethod"},
        {"BtnMenu16", "ViewInputBugReport", "H_SuggestionInquiry"},
        {"BtnSetting", "ViewSetting", nullptr},
    };
    // One world serves all the cases. The event log grows across them, but each case has a
    // different event name, so an earlier row cannot satisfy a later check.
    MenuWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(w.Tap(*menu, c.button));
        // The packaged screens (trends, measuring guide) open as themselves, the others as stand-ins.
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == c.screen && !w.MenuOpen(); }))
            << w.world.TopView() << " " << w.world.TopPopup();
        EXPECT_EQ(w.nav().GetCurView()->Params.Count(), 0) << "pushed without parameters";
        // The screen was pushed on top of the main screen and did not replace it.
        EXPECT_EQ(w.world.Views().front(), "ViewMain");
        if (c.event) {
            EXPECT_TRUE(w.Logged(c.event));
        }
        w.BackToMain();
    }
    // Row 03 does nothing and keeps the menu; it is therefore not shown (no "coming soon" row to reach).
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_NE(menu->Buttons["BtnMenu03"], nullptr);
    EXPECT_FALSE(menu->Buttons["BtnMenu03"]->object().activeInHierarchy());
    // Fires the handler directly because the row is inactive; the frames that follow would let a
    // wrongly opened screen or a closing menu show itself.
    menu->Buttons["BtnMenu03"]->onClick().Invoke();
    w.world.StepFrames(5);
    EXPECT_TRUE(w.MenuOpen());
    EXPECT_EQ(w.world.TopView(), "ViewMain");
}

TEST(PopupMenuTest, TheBrowserRowsOpenTheirAddressesAndOnlyTheBoardKeepsTheMenu) {
    MenuWorld w;
    // The blanks around the address are deliberate: the case below expects it to be opened without
    // them.
    MenuWorld::SetAppValue("BUY_ME_A_COFFEE_URL", " https://coffee.example/v ");
    MenuWorld::SetAppValue("BRUMELTA_URL", "https://partner.example/");
    struct Case {
        const char* button;
        const char* event;
        std::string address;
        bool stays;
    };
    // Built after the world has started, because the first address is looked up in the language
    // texts.
    const Case cases[] = {
        {"BtnMenu15", "H_OfficialCafe", Language::GetString("URL_CAFE_MAIN"), true},
        {"BtnMenu17", nullptr, "https://coffee.example/v", false},
        {"BtnMenu18", nullptr, "https://partner.example/", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        // Addresses pile up over the loop, so each press is measured against the count just before
        // it: the first row takes it from 0 to 1, the second from 1 to 2.
        const size_t opened = w.world.Opened().size();
        ASSERT_TRUE(w.Tap(*menu, c.button));
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.Opened().size() == opened + 1; }));
        EXPECT_EQ(w.world.Opened().back(), c.address);
        // The address can be handed over before the menu has gone, so a few frames pass before
        // checking whether it closed or stayed.
        w.world.StepFrames(3);
        EXPECT_EQ(w.MenuOpen(), c.stays);
        if (c.event) {
            EXPECT_TRUE(w.Logged(c.event));
        }
        w.BackToMain();
    }
}

TEST(PopupMenuTest, TheProfileRowEditsTheSelectedChildOrAddsTheFirst) {
    MenuWorld w;
    struct Case {
        const char* name;
        int64_t selected;
        const char* mode;
        int babyID;  // none (0) for the add mode
    };
    // 999 belongs to neither seeded child. The menu then falls back to 5, and the same number must
    // turn up both in the screen's parameters and as the stored selection.
    const Case cases[] = {
        {"the selected child", 6, "Modify", 6},
        {"no valid selection: the first child, now selected", 999, "Modify", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AppData::current().DataCache.SetSelBabyID(c.selected);
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(w.Tap(*menu, "BtnMenu01"));
        ASSERT_TRUE(w.world.StepUntil([&] {
            return w.world.TopView() == "ViewAddBaby" && !w.MenuOpen() && w.world.stubs().Last("ViewAddBaby");
        }));
        const HParams& bag = w.world.stubs().Last("ViewAddBaby")->bag();
        EXPECT_EQ(bag.GetString("Mode").value_or(""), c.mode);
        EXPECT_EQ(bag.GetInt("BabyID"), c.babyID);
        EXPECT_EQ(AppData::current().DataCache.SelBabyID(), c.babyID);
        EXPECT_TRUE(w.Logged("H_UserInfo"));
        w.BackToMain();
    }
}

TEST(PopupMenuTest, WithoutAnyChildTheProfileRowOpensTheAddMode) {
    // Built by hand because MenuWorld always seeds two children, and this case needs a diary with
    // none.
    test::AppWorld world;
    world.SeedLogin({.userNo = 14, .id = "noor", .password = "pw", .credential = "tok-noor", .record = {}});
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
    world.stubs().Add(*Navigation::current(), "ViewAddBaby");
    world.StepFrames(5);
    Navigation::current()->PopPopupAll(true);
    ViewMain::current()->OnBtnMenu();
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    ASSERT_TRUE(world.ui().Tap(PopupMenu::current()->Buttons["BtnMenu01"]->object()));
    ASSERT_TRUE(world.StepUntil(
        [&] { return world.TopView() == "ViewAddBaby" && world.stubs().Last("ViewAddBaby"); }));
    const HParams& bag = world.stubs().Last("ViewAddBaby")->bag();
    EXPECT_EQ(bag.GetString("Mode").value_or(""), "Add");
    // Checks that the key is absent, which a mere comparison with 0 could not tell apart from a
    // stored zero.
    EXPECT_FALSE(bag.ContainKey("BabyID"));
}

TEST(PopupMenuTest, TheMapsAskForAConnectionAndForMembership) {
    {
        SCOPED_TRACE("offline");
        MenuWorld w;
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        // No network at all: the offline switch alone would be cleared by the reply of a call under way.
        test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
        ASSERT_TRUE(w.Tap(*menu, "BtnMenu11"));
        w.world.StepFrames(5);
        EXPECT_TRUE(w.MenuOpen());
        EXPECT_EQ(w.world.stubs().Count("ViewMapFever"), 0);
        // The refusal is told by a toast and not by an alert, so the menu stays usable behind it.
        ASSERT_TRUE(w.world.StepUntil([] {
            UIToast* toast = UIToast::current();
            return toast && toast->TextMessage &&
                   toast->TextMessage->text() == Language::GetString("TEXT_NOT_CONNECTED_INTERNET");
        }));
    }
    {
        SCOPED_TRACE("a member online");
        MenuWorld w;
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(w.Tap(*menu, "BtnMenu11"));
        ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewMapFever" && !w.MenuOpen(); }));
    }
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "a guest says yes" : "a guest says no");
        MenuWorld w(1);
        // The running app's user type is set as well as the seeded one, so the menu sees a guest
        // whatever the sign-in left there.
        AppData::current().user.Type = 1;
        PopupMenu* menu = w.Open();
        ASSERT_NE(menu, nullptr);
        ASSERT_TRUE(w.Tap(*menu, "BtnMenu12"));
        ASSERT_TRUE(w.world.StepUntil([&] { return !w.AlertMessage().empty(); }))
            << w.world.TopView() << " " << w.world.TopPopup() << " " << AppData::current().user.Type << " "
            << HUtil::IsConnectedInternet();
        EXPECT_EQ(w.AlertMessage(), Language::GetString("msg_join_regular_member"));
        w.AnswerAlert(yes ? PopupAlert::ResultCode::OK : PopupAlert::ResultCode::Cancel);
        if (yes) {
            // The alert is gone at once; the menu closes on the next frame, the member screen opens.
            ASSERT_TRUE(w.world.StepUntil(
                [&] { return w.world.TopView() == "ViewChangeToRegularMemeber" && !w.MenuOpen(); }));
            // Zero means that both the alert and the menu beneath it have been removed.
            EXPECT_EQ(w.nav().GetPopupCount(), 0);
        } else {
            w.world.StepFrames(5);
            EXPECT_TRUE(w.MenuOpen());
            EXPECT_EQ(w.world.stubs().Count("ViewChangeToRegularMemeber"), 0);
        }
        // Holds for both answers: agreeing to join leads to the member screen, not on to the map
        // that was pressed.
        EXPECT_EQ(w.world.stubs().Count("ViewMapDust"), 0);
    }
}

TEST(PopupMenuTest, PressesDuringTheSlidesAreIgnoredAndTheFullRateIsHeld) {
    MenuWorld w;
    Navigation& nav = w.nav();
    // Open would wait until the panel has arrived, which is too late here; calling the handler
    // directly leaves the slide still to be observed.
    w.main().OnBtnMenu();
    ASSERT_NE(PopupMenu::current(), nullptr);
    PopupMenu& menu = *PopupMenu::current();
    // The part that moves is the layout below the canvas, or the menu object itself if that child
    // does not exist.
    engine::RectTransform* panel = engine::RectTransform::Of(
        menu.object().Find("Canvas/Layout") ? *menu.object().Find("Canvas/Layout") : menu.object());
    // Read before the slide begins, as the starting point for the distance check further down.
    const float closedX = panel->localPosition().x;
    ASSERT_TRUE(w.world.StepUntil([&] { return menu.isSliding(); }));
    EXPECT_FALSE(nav.UseFlexibleFrameRate) << "the governor is off while the panel slides";
    EXPECT_EQ(nav.CurrentFrameRate(), nav.MaxFrameRate);
    // During the slide-in: the background, the back key and a row do nothing.
    w.world.ui().TapAt({1000, 960});
    w.world.BackKey();
    ASSERT_TRUE(menu.isSliding()) << "the slide of 0.3 s runs on";
    // The tap's result is not asserted, since a press may be swallowed before it reaches the row;
    // what counts is that the menu still arrives and stays.
    w.world.ui().Tap(menu.Buttons["BtnMenu14"]->object());
    ASSERT_TRUE(w.world.StepUntil([&] { return menu.isOpen(); }));
    EXPECT_TRUE(w.MenuOpen());
    EXPECT_EQ(w.world.stubs().Count("ViewMeasureTip"), 0);
    ASSERT_TRUE(w.world.StepUntil([&] { return nav.UseFlexibleFrameRate; })) << "five frames after arriving";

    // The difference is signed: the panel must end kSlideDistance to the right of its start,
    // within half a unit.
    EXPECT_NEAR(panel->localPosition().x - closedX, PopupMenu::kSlideDistance, 0.5f);

    // The slide-out: a second background press and the back key are ignored; one pop only.
    w.world.ui().TapAt({1000, 960});
    ASSERT_TRUE(menu.isSliding());
    EXPECT_FALSE(nav.UseFlexibleFrameRate);
    w.world.ui().TapAt({1000, 960});
    // If this key press got past the closing menu, it would act on the main screen; the checks
    // after the menu is gone would show that.
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return !w.MenuOpen(); }));
    // Leaves time for a second, delayed pop to take effect before the screen stack is examined.
    w.world.StepFrames(5);
    EXPECT_TRUE(w.world.OnlyView("ViewMain")) << "the main screen stays";
    EXPECT_TRUE(nav.UseFlexibleFrameRate);
}

TEST(PopupMenuTest, TheBackKeySlidesTheMenuOutAndTheBackgroundDims) {
    MenuWorld w;
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    engine::Graphic* bg = menu->Buttons["BtnBG"]->object().GetComponent<engine::Graphic>();
    ASSERT_NE(bg, nullptr);
    // An alpha of 160 out of 255 is about 0.627, and the tolerance of 0.001 is finer than one
    // colour step of roughly 0.004.
    EXPECT_NEAR(bg->color().a, 160.0f / 255.0f, 1e-3);
    w.world.BackKey();
    ASSERT_TRUE(w.world.StepUntil([&] { return !w.MenuOpen(); }));
    EXPECT_TRUE(w.world.OnlyView("ViewMain"));
}

// Runs the task on the main thread and steps until it is done.
template <class T>
T Await(test::AppWorld& a_world, engine::Task<T> a_task) {
    bool done = false;
    // Value-initialised, so a task that does not finish in time yields false for a bool, and the
    // caller's own assertion fails too. T must be default-constructible and assignable.
    T value{};
    engine::Spawn(std::move(a_task), std::function<void(T)>([&](T a_v) {
                      value = a_v;
                      done = true;
                  }));
    // The task advances only while frames are stepped, so this wait both drives it and bounds it.
    EXPECT_TRUE(a_world.StepUntil([&] { return done; }));
    return value;
}

TEST(PopupMenuTest, SignOutSendsTheAdEventsFirstAndLeavesOnlyTheLoginScreen) {
    MenuWorld w;
    // Scripts the server's answer before anything is queued, so that the sending during sign-out
    // gets a successful reply.
    w.world.server.Override("InsertAdDataList_V2",
                            test::ScriptedReply{.body = "<response>{\"rc\":\"1\"}</response>"});
    // The start of the app may already have made such calls, so the test counts from here and
    // expects exactly one more.
    const size_t sentBefore = w.world.server.Calls("InsertAdDataList_V2").size();
    HKeyValueData event;
    event.SetChild("ad_id", "7");
    // Puts one event into the stored queue, which gives the sign-out something to send; its number
    // 7 is looked for in the request below.
    ASSERT_TRUE(Await(w.world, AppData::current().dbFever->AddListDataAsync(event, "AdDataQueue")));
    // A second screen on the stack makes the final check stronger: sign-out must clear the whole
    // stack and not just replace the top.
    w.nav().PushView("ViewNotice");
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(w.Tap(*menu, "BtnLogout"));
    ASSERT_TRUE(w.world.StepUntil([&] { return !w.AlertMessage().empty(); }));
    EXPECT_EQ(w.AlertMessage(), Language::GetString("msg_logout_01"));
    w.AnswerAlert(PopupAlert::ResultCode::OK);

    // By now the main screen, ViewNotice, the menu and the alert must all have made way for the
    // login screen.
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.OnlyView("ViewLogin"); }))
        << w.world.Views().size() << " " << w.world.TopPopup();
    const std::vector<test::ApiCall> sent = w.world.server.Calls("InsertAdDataList_V2");
    ASSERT_EQ(sent.size(), sentBefore + 1);
    // Sent for the signed-in user: before the sign-out cleared the user and the stored login.
    EXPECT_EQ(sent.back().Field("user_sn").value_or(""), "12");
    // Searches for the number with its quotes, so that a 7 inside a longer number such as 17 does
    // not match.
    EXPECT_NE(sent.back().Field("ad_view_cnt_list").value_or("").find("\"7\""), std::string::npos);
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "");
    EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_PW"), "");
    EXPECT_EQ(AppData::current().user.UserNo, 0);
    // No loading popup may be left over the login screen, where it would outlive the work it stood
    // for.
    EXPECT_FALSE(w.nav().IsShowPopupLoading());
    EXPECT_EQ(w.nav().GetPopupCount(), 0);
}

TEST(PopupMenuTest, AGuestIsWarnedAndNoKeepsEverything) {
    MenuWorld w(1);
    AppData::current().user.Type = 1;
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    ASSERT_TRUE(w.Tap(*menu, "BtnLogout"));
    ASSERT_TRUE(w.world.StepUntil([&] { return !w.AlertMessage().empty(); }));
    // A guest gets a different text from the member's msg_logout_01, shown in the test above.
    EXPECT_EQ(w.AlertMessage(), Language::GetString("msg_logout_02"));
    w.AnswerAlert(PopupAlert::ResultCode::Cancel);
    // Ten frames allow a sign-out started in spite of the refusal to show up in the checks below.
    w.world.StepFrames(10);
    EXPECT_TRUE(w.MenuOpen());
    EXPECT_EQ(AppData::current().user.UserNo, 12);
    EXPECT_TRUE(w.world.server.Calls("InsertAdDataList_V2").empty());
}

TEST(PopupMenuTest, TheBadgesShowTheNewNoticeAtOpening) {
    MenuWorld w;
    // The last notice read is 3 and the latest is 4, dated now, so the notice counts as new. Both
    // values have to be set before opening, because the badges are worked out at that point.
    DataManager::SetInt("READ_LATEST_NOTICE_ID", 3);
    AppData::current().appValue.SetChild(
        "LATEST_NOTICE_ITEM", "{\"ID\":\"4\",\"DATE\":\"" + HString::ToDateTimeToA(HTime::Now()) + "\"}");
    PopupMenu* menu = w.Open();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->DicMarks["NoticeNew"]->object().activeSelf());
    // No health item is seeded, so its badge shows that the two marks are decided separately.
    EXPECT_FALSE(menu->DicMarks["HealthInfoNew"]->object().activeSelf());
    // Set once: reading the notice meanwhile does not take the badge away while the menu is open.
    DataManager::SetInt("READ_LATEST_NOTICE_ID", 4);
    w.world.StepFrames(10);
    EXPECT_TRUE(menu->DicMarks["NoticeNew"]->object().activeSelf());
}

}  // namespace

// Opened over the login screen before anybody has signed in, the menu offers no sign-out.
TEST(PopupMenuTest, SignedOutTheMenuOffersNoSignOut) {
    // Set before the world is built, so that the start already finds it and comes to the login
    // screen.
    DataManager::SetInt("SKIP_INTRO", 1);
    test::AppWorld world;
    ASSERT_TRUE(world.Start());
    ASSERT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewLogin"); }));
    ASSERT_EQ(AppData::current().user.UserNo, 0);
    Navigation::current()->PopPopupAll(true);
    // There is no main screen and so no menu button here; the popup is pushed by name through the
    // navigation.
    ASSERT_NE(Navigation::current()->PushPopup("PopupMenu", HParams(), true), nullptr);
    ASSERT_TRUE(world.StepUntil([] { return PopupMenu::current() && PopupMenu::current()->isOpen(); }));
    engine::Button* logout = PopupMenu::current()->Buttons["BtnLogout"];
    ASSERT_NE(logout, nullptr);
    // Looks at the whole parent chain, so the check holds whether the button itself or a group
    // around it has been switched off.
    EXPECT_FALSE(logout->object().activeInHierarchy());
}
