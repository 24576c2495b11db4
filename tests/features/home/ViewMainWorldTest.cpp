/*
 * Drives the main screen inside the whole phone edition, signed in, and checks where its buttons,
 * the back key, NFC and screen links lead. MainWorld seeds the login and settings, starts the app,
 * waits for ViewMain and then adds a child, and its helpers answer alerts and clear whatever was
 * opened. Tests press a button, step frames until the top view or popup changes, and look at the
 * parameters handed over. Results outside the navigation, such as events, native calls and opened
 * links, are read from the records that AppWorld gives access to.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/home/ScreenLink.h"
#include "features/home/ViewMain.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/navigation/PopupBG.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/screens/HPopup.h"
#include "framework/ui/screens/HView.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/AndroidSide.h"
#include "platform/phone/nfc/NfcReader.h"
#include "platform/phone/push/PushService.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

// The phone edition signed in as "mira" on the main screen, with child "Ari" once a test adds it.
struct MainWorld {
    // The login and the two settings are seeded before Start, so that they are in place when the
    // app reads them. a_szReview decides what the back key does; a_bChild false leaves the app
    // with no child.
    explicit MainWorld(bool a_bChild = true, const char* a_szReview = "N") {
        world.SeedLogin(
            {.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
        world.SeedAppValue("SHOW_REVIEW_POPUP", a_szReview);
        world.SeedAppValue("REVIEW_POPUP_INTERVAL", "1");
        EXPECT_TRUE(world.Start());
        EXPECT_TRUE(world.StepUntil([&] { return world.OnlyView("ViewMain") && ViewMain::current(); }));
        if (a_bChild) {
            // The child is added to an app already running, so it has to be selected and the
            // screen refreshed by hand; without that the screen would go on as if there were no
            // child.
            EXPECT_TRUE(world.SeedChild(
                {{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01 00:00:00"}, {"weight", "12.5"}}));
            AppData::current().DataCache.SetSelBabyID(5);
            main().UpdateView();
        }
        world.StepFrames(5);
    }
    // Needs an open ViewMain, which the constructor waits for.
    ViewMain& main() { return *ViewMain::current(); }
    Navigation& nav() { return *Navigation::current(); }
    std::vector<std::string> Events() {
        const auto& events = world.push().events();
        return {events.begin(), events.end()};
    }
    bool Logged(const std::string& a_strEvent) {
        const std::vector<std::string> events = Events();
        return std::find(events.begin(), events.end(), a_strEvent) != events.end();
    }
    // Closes whatever stands above the main screen.
    void BackToMain() {
        // Popups go before the views, and the views are popped down to the last one, which is
        // ViewMain as long as it was opened first.
        nav().PopPopupAll(true);
        while (nav().GetViewCount() > 1) nav().PopView(true);
        world.StepFrames(5);
    }
    void AnswerAlert(PopupAlert::ResultCode a_code) {
        HPopup* popup = nav().GetCurPopup();
        // An ASSERT returns from this helper alone, so after a failure here the calling test still
        // goes on.
        ASSERT_NE(popup, nullptr);
        PopupAlert* alert = popup->object().GetComponent<PopupAlert>();
        ASSERT_NE(alert, nullptr);
        if (a_code == PopupAlert::ResultCode::OK)
            alert->OnBtnOK();
        else
            alert->OnBtnCancel();
        world.StepFrames(3);
    }
    std::string AlertMessage() {
        HPopup* popup = nav().GetCurPopup();
        // An empty message also stands for no popup at all, so tests wait for the alert before
        // they compare it.
        return popup ? popup->Params.GetString("Message").value_or("") : "";
    }

    test::AppWorld world;
};

TEST(ViewMainWorldTest, EachButtonOpensItsScreenWithItsEvent) {
    struct Case {
        const char* button;
        const char* screen;
        const char* event;  // none for a button without one
        bool popup;
    };
    const Case cases[] = {
        {"BtnMenu", "PopupMenu", nullptr, true},
        {"BtnChild", "PopupChild", nullptr, true},
        {"BtnBabyPhoto", "PopupChild", nullptr, true},
        {"BtnAddChild", "ViewAddBaby", nullptr, false},
        {"BtnGraph", "ViewTimelineChart", "M_TemperatureGraph", false},
        {"BtnTimeline", "ViewTimeline", "M_Timeline", false},
        {"BtnReport", "ViewReport", "M_ComprehensiveReport", false},
        {"BtnInputTemp", "ViewInputTemp", "M_TemperatureInput", false},
        {"BtnMedicine", "ViewInputMedicine", "M_FeverReducerMedicine", false},
        {"BtnMemo", "ViewSymptomMgt", "M_SymptomMemo", false},
        {"BtnQuarelvine", "ViewInputTemp_QV", nullptr, false},
    };
    MainWorld w;
    EXPECT_TRUE(w.Logged("P_Main"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        engine::Button* button = w.main().Buttons[c.button];
        ASSERT_NE(button, nullptr);
        button->onClick().Invoke();
        ASSERT_TRUE(w.world.StepUntil([&] {
            return c.popup ? w.world.TopPopup() == c.screen : w.world.TopView() == c.screen;
        })) << w.world.TopView()
            << " " << w.world.TopPopup();
        // Logged looks through the whole record since the start, so this tells something only
        // because each event name appears in one row.
        if (c.event) {
            EXPECT_TRUE(w.Logged(c.event));
        }
        const std::vector<std::string> views = w.world.Views();
        EXPECT_EQ(views.front(), "ViewMain");
        if (std::string(c.screen) == "PopupChild") {
            // The child popup reports through cb whether the child changed; with no callback of
            // this type in the bag the screen would not learn of it.
            EXPECT_NE(w.nav().GetCurPopup()->Params.TryGet<HRunnable::FuncT<bool>>("cb"), nullptr);
        }
        if (std::string(c.screen) == "ViewAddBaby") {
            EXPECT_EQ(w.nav().GetCurView()->Params.GetString("Mode").value_or(""), "Add");
        }
        w.BackToMain();
        ASSERT_EQ(w.world.TopView(), "ViewMain");
    }
}

TEST(ViewMainWorldTest, AChildChosenInTheChildPopupRefreshesTheScreen) {
    MainWorld w;
    ASSERT_TRUE(w.world.SeedChild(
        {{"_id", "6"}, {"name", "Bo"}, {"birthday", "2023-03-01 00:00:00"}, {"weight", "14"}}));
    for (const bool changed : {false, true}) {
        SCOPED_TRACE(changed ? "changed" : "unchanged");
        // The stub plays the popup: it selects child 6, gives cb the answer and closes. The
        // selection is the same in both rounds, so the answer alone makes the difference.
        w.world.stubs().Add(w.nav(), "PopupChild", [changed](test::StubOpening& a_o) {
            AppData::current().DataCache.SetSelBabyID(6);
            a_o.Answer("cb", changed);
            a_o.Close();
        });
        // A child popup that closes answers first; only a true answer refreshes before any re-activation.
        w.main().OnBtnChild();
        w.world.StepFrames(2);
        if (changed) {
            EXPECT_EQ(w.main().viewBabyID(), 6);
        }
        w.world.StepFrames(5);
        // Back to child 5, or the second round would start with child 6 already shown and prove
        // nothing.
        AppData::current().DataCache.SetSelBabyID(5);
        w.main().UpdateView();
        w.world.StepFrames(3);
    }
}

TEST(ViewMainWorldTest, CompanionModeWithoutAChildOffersTheAddChildRoad) {
    MainWorld w(false);
    w.main().Buttons["BtnQuarelvine"]->onClick().Invoke();
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }));
    EXPECT_EQ(w.AlertMessage(), Language::GetString("non_baby"));
    // AnswerAlert steps three frames, which take less than the tenth of a second, so the add
    // screen must not be there yet and is waited for afterwards.
    w.AnswerAlert(PopupAlert::ResultCode::OK);
    EXPECT_NE(w.world.TopView(), "ViewAddBaby") << "a tenth of a second later";
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewAddBaby"; }));
    EXPECT_EQ(w.world.Views().front(), "ViewMain");
}

TEST(ViewMainWorldTest, TheNfcButtonGuidesOrSendsToTheSettings) {
    MainWorld w;
    phone::NfcReader& reader = phone::NfcReader::Of(w.world.engine());
    // With NFC and push both on, the button leads to the guide; the settings are offered when push
    // is off, as set further down.
    reader.SetCapabilities({.nfcEnabled = true, .ndefPushEnabled = true});

    // The first time: the question, remembered.
    EXPECT_FALSE(DataManager::GetBool("NFC_GUIDE_SHOWN"));
    w.main().Buttons["BtnNFC"]->onClick().Invoke();
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }));
    EXPECT_EQ(w.AlertMessage(), Language::GetString("msg_is_show_nfc_guide"));
    // Checked before the alert is answered: showing the question is enough to set it, whatever the
    // answer.
    EXPECT_TRUE(DataManager::GetBool("NFC_GUIDE_SHOWN"));
    w.AnswerAlert(PopupAlert::ResultCode::OK);
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewGuideNFC"; }));
    EXPECT_FALSE(w.nav().GetCurView()->Params.GetBool("POPUP_MODE"));
    w.BackToMain();

    // Then the guide in its popup mode at once.
    w.main().Buttons["BtnNFC"]->onClick().Invoke();
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopView() == "ViewGuideNFC"; }));
    EXPECT_TRUE(w.nav().GetCurView()->Params.GetBool("POPUP_MODE"));
    EXPECT_EQ(w.world.TopPopup(), "");
    w.BackToMain();

    // Without push the settings are offered.
    reader.SetCapabilities({.nfcEnabled = true, .ndefPushEnabled = false});
    w.main().Buttons["BtnNFC"]->onClick().Invoke();
    ASSERT_TRUE(w.world.StepUntil([&] { return w.world.TopPopup() == "PopupAlert"; }));
    EXPECT_EQ(w.AlertMessage(), Language::GetString("setting_nfc"));
    w.AnswerAlert(PopupAlert::ResultCode::OK);
    // The call goes out to the native side, so it is looked for among the recorded calls and not
    // in the navigation.
    EXPECT_TRUE(w.world.StepUntil([&] {
        const auto& calls = w.world.side().calls();
        return std::any_of(calls.begin(), calls.end(), [](const phone::AndroidSide::RecordedCall& a_c) {
            return a_c.func == "OpenNFCSetting";
        });
    }));
}

TEST(ViewMainWorldTest, TheBackKeyNeverLeavesTheMainScreenByItself) {
    struct Case {
        const char* review;
        bool quitPopup;
    };
    for (const Case c : {Case{"Y", true}, Case{"N", false}}) {
        SCOPED_TRACE(c.review);
        // A world for each row, since the setting is seeded before the start.
        MainWorld w(true, c.review);
        w.world.BackKey();
        w.world.StepFrames(5);
        EXPECT_EQ(w.world.Views(), std::vector<std::string>{"ViewMain"});
        if (c.quitPopup) {
            EXPECT_EQ(w.world.TopPopup(), "PopupQuit");
            EXPECT_FALSE(w.world.engine().quitRequested());
        } else {
            EXPECT_TRUE(w.world.StepUntil([&] { return w.world.engine().quitRequested(); }))
                << "the quit ad closes the application outside Korea";
        }
    }
}

TEST(ViewMainWorldTest, ScreenLinksOpenOnlyWhatTheyMayName) {
    struct Case {
        const char* link;
        bool opens;
        const char* top;  // the top view or popup afterwards
        bool popup;
    };
    // A name after view: or popup: must be that of a screen that exists; a repeated prefix is
    // dropped, while path parts, spaces and an empty name are refused. What follows webview: is
    // checked as well, so a script there is turned down like one without the prefix.
    const Case cases[] = {
        {"view:ViewNotice", true, "ViewNotice", false},
        {"view:view:ViewNotice", true, "ViewNotice", false},
        {"popup:PopupFeverInfo", true, "PopupFeverInfo", true},
        {"view:../x", false, "ViewMain", false},
        {"view:", false, "ViewMain", false},
        {"view:NoSuchScreen", false, "ViewMain", false},
        {"popup:Popup Fever", false, "ViewMain", false},
        {"webview:javascript:alert(1)", false, "ViewMain", false},
        {"javascript:alert(1)", false, "ViewMain", false},
        {"file:///etc/passwd", false, "ViewMain", false},
    };
    MainWorld w;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(ScreenLink::Open(c.link, HParams::Create().SetString("From", "link")), c.opens);
        w.world.StepFrames(5);
        if (c.popup) {
            EXPECT_EQ(w.world.TopPopup(), c.top);
            EXPECT_TRUE(w.nav().GetCurPopup()->Params.GetString("From").has_value());
        } else {
            EXPECT_EQ(w.world.TopView(), c.top);
            EXPECT_EQ(w.world.TopPopup(), "");
        }
        if (std::string(c.top) == "ViewNotice") {
            EXPECT_EQ(w.nav().GetCurView()->Params.GetString("From").value_or(""), "link")
                << "the caller's bag";
        }
        w.BackToMain();
    }
    // Must come before the https link at the end, which adds to the same record; so far no row may
    // have reached it.
    EXPECT_TRUE(w.world.Opened().empty());

    ASSERT_TRUE(ScreenLink::Open("popup:PopupFeverInfo"));
    w.world.StepFrames(3);
    EXPECT_GT(w.nav().GetPopupCount(), 0);
    ASSERT_NE(PopupBG::current(), nullptr);
    EXPECT_TRUE(PopupBG::current()->IsVisible()) << "over the dimmed background";
    w.BackToMain();

    ASSERT_TRUE(ScreenLink::Open("webview:http://127.0.0.1:9/news?id=3"));
    w.world.StepFrames(3);
    // web refers into the view's own parameters, so it must not be used after BackToMain closes
    // that view.
    const HParams& web = w.nav().GetCurView()->Params;
    // Only the first prefix is cut off: the colons, port and query of the address reach the page
    // unchanged.
    EXPECT_EQ(web.GetString("LoadUrl").value_or(""), "http://127.0.0.1:9/news?id=3");
    EXPECT_TRUE(web.GetBool("WebPageBack"));
    EXPECT_FALSE(web.GetBool("ShowAd"));
    // The fallback x tells a missing title from one that is set and empty.
    EXPECT_EQ(web.GetString("Title").value_or("x"), "");
    w.BackToMain();

    ASSERT_TRUE(ScreenLink::Open("https://example.org/a"));
    EXPECT_TRUE(w.world.StepUntil([&] { return !w.world.Opened().empty(); }));
    EXPECT_EQ(w.world.Opened(), std::vector<std::string>{"https://example.org/a"});
}

}  // namespace
