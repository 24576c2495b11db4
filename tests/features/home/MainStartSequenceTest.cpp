/*
 * Runs the main screen's start sequence in a started app and checks which prompts open, in which
 * order, and what the answers leave behind. Settings, app values and server replies are prepared
 * before the start, because the sequence reads them on its way. Tests that replace screens by
 * stubs start through w.world.Start() and add the stubs right after it, as these need the
 * navigation. A stub given a closing callback lets the sequence run on, while one without it holds
 * the sequence until the test closes it. StartWorld notes what came up, which Seen and SeenBefore
 * then query.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>

#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/home/MainStartSequence.h"
#include "features/home/PopupBeforeUsingNorvelanth.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/native/NativeSide.h"
#include "tests/features/home/StartWorld.h"
#include "tests/support/AppServer.h"

using namespace vesko;
using test::StartWorld;
using Code = StartWorld::Code;

namespace {

// The ad list whose start ad the sequence's end shows ("PopupStartAd").
void ServeAds(test::AppWorld& a_world) {
    // The loopback server's address is known only while the test runs, so the fixture text carries
    // a marker where it belongs.
    std::string text = *test::AppServer::FixtureText("api/GetAdList_V3_Full");
    const std::string marker = "{SERVER}";
    // Searches from the front again after each replacement and ends when no marker is left, which
    // needs an address that does not itself contain the marker.
    for (size_t at; (at = text.find(marker)) != std::string::npos;)
        text.replace(at, marker.size(), a_world.server.loopback().Url(""));
    a_world.server.Override("GetAdList_V3", test::ScriptedReply{200, text});
}

// Must be called before the world starts, so that the sequence finds the three prompts already
// seen.
void SkipPrompts(test::AppWorld& a_world) {
    a_world.SeedSetting("SKIP_INTRO", 1);
    a_world.SeedSetting("TUTORIAL_01_SKIP", 1);
    a_world.SeedSetting("SKIP_BEFORE_USING_NORVELANTH", 1);
}

// One start-popup message of the queue, due now.
std::string StartMessage(const std::string& a_strView, const std::string& a_strParams) {
    // Returns the queue as the JSON text in which the START_POPUP_MESSAGE setting stores it. The
    // wide span from 2000 to 2999 keeps the message due whatever the clock says, and a_strParams
    // stays a plain string even when it holds JSON.
    HKeyValueData queue;
    HKeyValueDataNode& entry = queue["0"];
    entry.SetChild("id", "41");
    entry.SetChild("start_date", "2000-01-01 00:00:00");
    entry.SetChild("end_date", "2999-01-01 00:00:00");
    entry.SetChild("message", "Your report is ready");
    entry.SetChild("btn_ok", "Open");
    entry.SetChild("btn_cancel", "Later");
    entry.SetChild("view_name", a_strView);
    entry.SetChild("params", a_strParams);
    return queue.ToJsonString();
}

// The first-use notice is open and wired.
bool NoticeReady() {
    // The popup can be current before its buttons are registered, so both are checked; callers
    // press BtnOK as soon as this turns true.
    PopupBeforeUsingNorvelanth* notice = PopupBeforeUsingNorvelanth::current();
    return notice && notice->Buttons["BtnOK"] != nullptr;
}

// The launch extras belong to the process and not to one world. Clearing them in a destructor also
// covers a test that an ASSERT ends early, so they cannot steer the next test's start.
struct IntentReset {
    ~IntentReset() { phone::LaunchIntent::Clear(); }
};

// The full route for one member: intro, tutorial, the screen the widget's intent asks for, then
// the start ad. A queued message is seeded as well, to show that it gives way when prompts were
// shown.
TEST(MainStartSequenceTest, AKoreanMemberOnFirstStartGoesThroughIntroTutorialIntentToTheStartAd) {
    // Declared before the world and so destroyed after it: the extras last as long as the app that
    // reads them.
    IntentReset reset;
    StartWorld w;
    ServeAds(w.world);
    w.world.SeedSetting("START_POPUP_MESSAGE", StartMessage("ViewInputBugReport", ""));
    w.world.SeedSetting("LAUNCH_COUNT", 0);
    // Put in place before the start, as an intent that launched the app would be.
    phone::LaunchIntent::SetIntExtras({{"call_id", 501}, {"call_widget", 1}});
    ASSERT_TRUE(w.world.Start());
    // These stubs close themselves on opening, so the sequence passes straight through and only
    // the order remains to be checked.
    for (const char* name : {"ViewIntro", "PopupTutorial", "ViewInputTemp"})
        w.world.stubs().Add(w.nav(), name, [](test::StubOpening& a_o) { a_o.Close(); });
    ASSERT_TRUE(w.UntilEnded()) << w.SeenText();
    // The temperature screen may open as itself rather than its stand-in; without a child it closes at once
    // and offers to add one, which is declined.
    ASSERT_TRUE(w.StepUntil([&] {
        // rfind with position 0 tests for the prefix "alert:" and nothing further along.
        // Cancelling whatever alert is on top clears the way to the start ad.
        if (w.Top().rfind("alert:", 0) == 0) w.Answer(Code::Cancel);
        return w.Top() == "PopupStartAd";
    })) << w.SeenText();

    EXPECT_TRUE(w.SeenBefore("ViewIntro", "PopupTutorial")) << w.SeenText();
    EXPECT_TRUE(w.SeenBefore("PopupTutorial", "ViewInputTemp"))
        << "then the widget's screen: " << w.SeenText();
    EXPECT_TRUE(w.SeenBefore("ViewInputTemp", "PopupStartAd")) << w.SeenText();
    EXPECT_EQ(w.world.stubs().Last("PopupTutorial")->lastBag.GetInt("Index"), 1);
    EXPECT_FALSE(w.Seen("alert:Your report is ready")) << "something was shown: no start-popup message";
    EXPECT_NE(AppData::current().DataCache.GetStartPopupMessage(false), nullptr) << "still queued";
    EXPECT_TRUE(FirebaseManager::CouldPushMessageView);
    EXPECT_EQ(w.main().startSequence()->state(), MainStartSequence::State::Ended);
    // The count is 2 although four screens came up, so not everything that opens after a start is
    // counted as a shown prompt.
    EXPECT_EQ(w.main().startSequence()->shownCount(), 2);
}

// First checks who gets the notice, then how long it keeps returning. Only a member with a locale
// other than Korean sees it; a guest with the same locale does not.
TEST(MainStartSequenceTest, TheFirstUseNoticeComesBackUntilItsToggleIsOn) {
    struct Case {
        const char* locale;
        bool guest;
        bool shown;
    };
    const Case cases[] = {
        {"en_US.UTF-8", false, true},
        {"ko_KR.UTF-8", false, false},
        {"en_US.UTF-8", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.locale) + (c.guest ? " guest" : " member"));
        StartWorld w({.locale = c.locale, .guest = c.guest});
        w.world.SeedSetting("SKIP_INTRO", 1);
        w.world.SeedSetting("TUTORIAL_01_SKIP", 1);
        ASSERT_TRUE(w.Start());
        // Ends on either outcome, because in the cases without a notice a wait for the notice
        // alone would run out.
        ASSERT_TRUE(w.StepUntil([&] { return w.main().m_bInitProc || NoticeReady(); }));
        if (NoticeReady()) PopupBeforeUsingNorvelanth::current()->Buttons["BtnOK"]->onClick().Invoke();
        ASSERT_TRUE(w.UntilEnded());
        EXPECT_EQ(w.Seen("PopupBeforeUsingNorvelanth"), c.shown) << w.SeenText();
    }

    // A member abroad: closed with the toggle off it returns at the next main screen, with it on never again.
    StartWorld w({.locale = "en_US.UTF-8"});
    w.world.SeedSetting("SKIP_INTRO", 1);
    ASSERT_TRUE(w.Start());
    for (const bool toggle : {false, true}) {
        SCOPED_TRACE(toggle ? "toggle on" : "toggle off");
        // The second round starts after a restart and so proves that closing with the toggle off
        // did not store anything that keeps the notice away.
        ASSERT_TRUE(w.StepUntil(NoticeReady)) << w.SeenText();
        PopupBeforeUsingNorvelanth* notice = PopupBeforeUsingNorvelanth::current();
        if (toggle) {
            ASSERT_NE(notice->ToggleButtons["BtnToggleDontShowAgain"], nullptr);
            // Flips the toggle before BtnOK is pressed, since the choice has to be made while the
            // notice is open.
            notice->ToggleButtons["BtnToggleDontShowAgain"]->OnBtnToggle();
        }
        notice->Buttons["BtnOK"]->onClick().Invoke();
        ASSERT_TRUE(w.UntilEnded());
        // Restart keeps the settings of this world, which is what makes the toggle's effect
        // visible at the next main screen.
        ASSERT_TRUE(w.world.Restart());
        // Cleared after the restart, so the final check looks only at the last run and not at the
        // two notices shown before it.
        w.seen.clear();
        ASSERT_TRUE(w.StepUntil([] { return ViewMain::current() && ViewMain::current()->isInit(); }));
    }
    ASSERT_TRUE(w.UntilEnded());
    EXPECT_FALSE(w.Seen("PopupBeforeUsingNorvelanth")) << w.SeenText();
}

// The alert about version 9.0.0 stays open while the sequence runs to its end below it, so a user
// who ignores it still gets the intro.
TEST(MainStartSequenceTest, TheNewVersionAlertIsNotAwaited) {
    StartWorld w;
    w.world.SeedAppValue("APP_LATEST_VER", "9.0.0");
    w.world.SeedSetting("TUTORIAL_01_SKIP", 1);
    ASSERT_TRUE(w.world.Start());
    // Without a callback this stub stays open, which lets the test look at the alert and the intro
    // together before closing it.
    w.world.stubs().Add(w.nav(), "ViewIntro");
    ASSERT_TRUE(w.UntilAlert("goto_market")) << w.SeenText();
    // Under the unanswered alert the sequence goes on to the intro.
    ASSERT_TRUE(w.StepUntil([&] { return w.world.stubs().Count("ViewIntro") == 1; })) << w.SeenText();
    ASSERT_TRUE(w.world.stubs().Last("ViewIntro")->open());
    w.world.stubs().Last("ViewIntro")->Close();
    ASSERT_TRUE(w.UntilEnded());
    ASSERT_TRUE(w.UntilAlert("goto_market")) << "still waiting for an answer " << w.SeenText();
    // Answered only after the sequence has ended; Cancel must not open an outside page.
    w.Answer(Code::Cancel);
    EXPECT_TRUE(w.world.Opened().empty()) << "no store page without a yes";
}

// Runs once with yes and once with no, and restarts afterwards to show that neither answer leaves
// the question to be asked again.
TEST(MainStartSequenceTest, ThePastCovidCheckIsAskedOnceAndEitherAnswerClearsIt) {
    for (const Code answer : {Code::OK, Code::Cancel}) {
        SCOPED_TRACE(answer == Code::OK ? "yes" : "no");
        StartWorld w;
        // The intro is deliberately not skipped: its stub holds the sequence while the child and
        // the check time are put in place.
        w.world.SeedSetting("TUTORIAL_01_SKIP", 1);
        ASSERT_TRUE(w.world.Start());
        w.world.stubs().Add(w.nav(), "ViewIntro");
        ASSERT_TRUE(w.StepUntil([&] { return w.world.stubs().Count("ViewIntro") == 1; }));
        // While the intro is open: the child and its check time, a minute ago.
        ASSERT_TRUE(w.world.SeedChild({{"_id", "5"}, {"name", "Ari"}, {"birthday", "2024-03-01 00:00:00"}}));
        // The settings below end in "_5", the ID of the selected child, so this selection is what
        // ties the check to them.
        AppData::current().DataCache.SetSelBabyID(5);
        // One minute in the past makes the check due already when the intro closes.
        const std::string past = HString::ToDateTimeToA(HTime::Now().AddMinutes(-1));
        DataManager::SetString("LATEST_ALARM_COVID_DATE_5", past);
        DataManager::SetString("LATEST_ALARM_COVID_5", "SET");
        w.world.stubs().Last("ViewIntro")->Close();
        // Taken straight after the intro is closed, so the difference below covers the whole wait
        // before the alert.
        const double closed = w.world.engine().time();
        ASSERT_TRUE(w.UntilAlert("covid_text3")) << w.SeenText();
        EXPECT_GE(w.world.engine().time() - closed, 1.0) << "a second after the screen is active";
        w.Answer(answer);
        // The fallback "x" separates a setting stored as empty from one that does not exist: only
        // the stored empty text passes.
        EXPECT_EQ(DataManager::GetString("LATEST_ALARM_COVID_DATE_5", "x"), "");
        EXPECT_EQ(DataManager::GetString("LATEST_ALARM_COVID_5", "x"), "");
        if (answer == Code::OK) {
            const std::string toast = Language::GetString("covid_text4");
            // Yes does two things, a toast with its own text and the temperature screen, and both
            // are awaited as they take some frames.
            EXPECT_TRUE(w.StepUntil([&] {
                UIToast* t = UIToast::current();
                return t && t->TextMessage && t->TextMessage->text() == toast;
            }));
            ASSERT_TRUE(w.StepUntil([&] { return w.world.TopView() == "ViewInputTemp_QV"; })) << w.SeenText();
        }
        ASSERT_TRUE(w.UntilEnded());
        // The stub let the intro through in the first run; for the restart it is switched off, so
        // the sequence can reach its end unaided.
        DataManager::SetBool("SKIP_INTRO", true);
        ASSERT_TRUE(w.world.Restart());
        w.seen.clear();
        ASSERT_TRUE(w.StepUntil([] { return ViewMain::current() && ViewMain::current()->isInit(); }));
        ASSERT_TRUE(w.UntilEnded());
        EXPECT_FALSE(w.Seen(StartWorld::Alert("covid_text3"))) << w.SeenText();
    }
}

// Confirms the queued message and looks at the screen it opens. Only a JSON object fills the bag;
// other params still open the screen with nothing from them, and a view name with a slash opens
// nothing.
TEST(MainStartSequenceTest, TheStartPopupMessageOpensItsScreenWithItsParams) {
    struct Case {
        const char* name;
        std::string view;
        std::string params;
        bool pushed;
        std::map<std::string, std::string> bag;
    };
    // Members arrive as text whatever their JSON type, so the number 3 is expected as "3".
    const Case cases[] = {
        {"every member a text param",
         "ViewInputBugReport",
         R"({"From":"start","Count":3})",
         true,
         {{"From", "start"}, {"Count", "3"}}},
        {"params that are no JSON", "ViewInputBugReport", "From=start", true, {}},
        {"params that are no JSON object", "ViewInputBugReport", R"(["From","start"])", true, {}},
        {"a name with a slash", "View/Report", "", false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        StartWorld w;
        SkipPrompts(w.world);
        w.world.SeedSetting("START_POPUP_MESSAGE", StartMessage(c.view, c.params));
        ASSERT_TRUE(w.world.Start());
        ASSERT_TRUE(w.StepUntil([&] { return w.Top() == "alert:Your report is ready"; })) << w.SeenText();
        HPopup* alert = w.nav().GetCurPopup();
        // The button's label may be stored under either of two names; the first that is present is
        // taken.
        EXPECT_EQ(alert->Params.GetString("PosBtnText").value_or(alert->Params.GetString("OK").value_or("")),
                  "Open");
        // A stand-in in front of the form records the bag the message gave.
        w.world.stubs().Add(w.nav(), "ViewInputBugReport");
        w.Answer(Code::OK);
        w.StepFrames(5);
        EXPECT_EQ(w.world.stubs().Count("ViewInputBugReport"), c.pushed ? 1 : 0);
        if (c.pushed && w.world.stubs().Last("ViewInputBugReport")) {
            const HParams& bag = w.world.stubs().Last("ViewInputBugReport")->lastBag;
            for (const auto& [key, value] : c.bag)
                EXPECT_EQ(bag.GetString(key).value_or("none"), value) << key;
            // Both unreadable params contain the word From, so an empty value here shows that no
            // half-parsed piece reached the screen.
            if (c.bag.empty()) {
                EXPECT_EQ(bag.GetString("From").value_or(""), "");
            }
        }
        // The message leaves the queue once it has been answered, even in the case where no screen
        // could be opened.
        EXPECT_EQ(AppData::current().DataCache.GetStartPopupMessage(false), nullptr)
            << "taken from the queue";
    }
}

// Prompt two returns after its conversion screen closes for as long as the user is still a guest.
// The first round closes without converting, the second converts, and the sequence then goes on to
// the ad.
TEST(MainStartSequenceTest, GuestPromptTwoRepeatsUntilTheGuestConverts) {
    StartWorld w({.guest = true});
    SkipPrompts(w.world);
    ServeAds(w.world);
    w.world.SeedAppValue("SHOW_GUEST_POPUP2", "Y");
    ASSERT_TRUE(w.world.Start());
    int closings = 0;
    w.world.stubs().Add(w.nav(), "ViewChangeToRegularMemeber", [&closings](test::StubOpening& a_o) {
        // The second time the guest converts.
        if (++closings == 2) AppData::current().user.Type = 0;
        a_o.Close();
    });
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_TRUE(w.UntilAlert("guest_popup2_msg")) << w.SeenText();
        // The back key is pressed with the alert on top and given a few frames, so a late closing
        // would be noticed too.
        w.world.BackKey();
        w.StepFrames(3);
        ASSERT_EQ(w.Top(), StartWorld::Alert("guest_popup2_msg")) << "the back key cannot close it";
        w.Answer(Code::OK);
        // Waits for this round's closing before looking for the next alert, which keeps the rounds
        // apart.
        ASSERT_TRUE(w.StepUntil([&] { return closings == round; }));
    }
    ASSERT_TRUE(w.UntilEnded());
    ASSERT_TRUE(w.StepUntil([&] { return w.Top() == "PopupStartAd"; })) << w.SeenText();
    // The notes are not cleared between rounds, so exactly 2 also rules out a third prompt after
    // the conversion.
    EXPECT_EQ(std::count(w.seen.begin(), w.seen.end(), StartWorld::Alert("guest_popup2_msg")), 2)
        << w.SeenText();
}

// Unlike prompt two, this one accepts a refusal: later ends the sequence just as converting does,
// and only OK opens the conversion screen.
TEST(MainStartSequenceTest, GuestPromptOneTakesBothAnswers) {
    for (const Code answer : {Code::OK, Code::Cancel}) {
        SCOPED_TRACE(answer == Code::OK ? "convert" : "later");
        StartWorld w({.guest = true});
        SkipPrompts(w.world);
        ServeAds(w.world);
        w.world.SeedAppValue("SHOW_GUEST_POPUP1", "Y");
        ASSERT_TRUE(w.world.Start());
        w.world.stubs().Add(w.nav(), "ViewChangeToRegularMemeber",
                            [](test::StubOpening& a_o) { a_o.Close(); });
        ASSERT_TRUE(w.UntilAlert("guest_popup1_msg")) << w.SeenText();
        w.world.BackKey();
        w.StepFrames(3);
        ASSERT_EQ(w.Top(), StartWorld::Alert("guest_popup1_msg")) << "the back key cannot close it";
        w.Answer(answer);
        ASSERT_TRUE(w.UntilEnded());
        ASSERT_TRUE(w.StepUntil([&] { return w.Top() == "PopupStartAd"; })) << w.SeenText();
        EXPECT_EQ(w.world.stubs().Count("ViewChangeToRegularMemeber"), answer == Code::OK ? 1 : 0);
    }
}

// Removes the main screen while its sequence waits on the intro. Closing the intro afterwards
// would normally lead to the tutorial and the ad, and neither may appear.
TEST(MainStartSequenceTest, NothingMoreRunsOnceTheMainScreenIsGoneWhileTheIntroIsOpen) {
    StartWorld w;
    // Ads are served so that a start ad would be possible; its absence then comes from the stopped
    // sequence.
    ServeAds(w.world);
    ASSERT_TRUE(w.world.Start());
    w.world.stubs().Add(w.nav(), "ViewIntro");
    w.world.stubs().Add(w.nav(), "PopupTutorial", [](test::StubOpening& a_o) { a_o.Close(); });
    ASSERT_TRUE(w.StepUntil([&] { return w.world.stubs().Count("ViewIntro") == 1; }));
    HView* main = w.main().ViewComponent.Get();
    ASSERT_NE(main, nullptr);
    // Pops the main screen by its own view, because the intro lies above it and must stay open.
    w.nav().PopView(main, true);
    ASSERT_TRUE(w.StepUntil([] { return ViewMain::current() == nullptr; }));
    w.world.stubs().Last("ViewIntro")->Close();
    // Nothing signals that a sequence has stopped, so many frames pass to let a wrongly continued
    // one show itself.
    w.StepFrames(2000);
    EXPECT_EQ(w.world.stubs().Count("PopupTutorial"), 0) << w.SeenText();
    EXPECT_FALSE(w.Seen("PopupStartAd")) << w.SeenText();
}

}  // namespace
