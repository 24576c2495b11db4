/*
 * Drives the settings screen as a user would, inside a simulated world with its own clock, server,
 * push service and popups, and checks what the screen shows, stores and sends. A test builds a
 * Settings, which opens the screen, then presses buttons, steps frames until the awaited state is
 * reached and only then asserts, because replies and popups arrive over later frames. Results are
 * read from three places: the widgets, the app-wide state behind AppData, DataManager and
 * Language, and the calls the server and the native side recorded. Waits come before dereferences,
 * since many of the pointers can still be null.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/account/ViewChangeToRegularMemeber.h"
#include "features/account/ViewLogin.h"
#include "features/account/ViewSetting.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/UIToast.h"
#include "framework/ui/screens/ViewWeb.h"
#include "framework/ui/widgets/HLanguageSelector.h"
#include "platform/engine/Clock.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/account/SettingsWorld.h"

using namespace vesko;

namespace {

using test::SettingsWorld;

// The world is declared before the screen, so it is built first and can open the view in the
// constructor body. The screen pointer comes from the world's Open, and the tests assert that it
// is not null before they use it.
struct Settings {
    SettingsWorld w;
    ViewSetting* screen = nullptr;

    explicit Settings(SettingsWorld::Options a_options = {}) : w(a_options) {
        screen = w.Open<ViewSetting>("ViewSetting");
    }
    bool Shown(const char* a_szButton) { return SettingsWorld::Shown(*screen, a_szButton); }
    std::string Version() { return SettingsWorld::MarkText(*screen, "TextVersion"); }
    // Virtual time moves on by the seconds, in frames of at most a second, so that waits end in order.
    void Pass(double a_dSeconds) {
        // The cast is to a reference, so a world with another kind of clock throws std::bad_cast
        // here instead of going on with a null pointer.
        auto& clock = dynamic_cast<engine::VirtualClock&>(w.world.engine().clock());
        // A pause of 2.5 s becomes frames of 1, 1 and 0.5 s. With zero or a negative value the
        // loop is skipped and just the two closing frames run.
        for (double left = a_dSeconds; left > 0; left -= 1.0) {
            clock.AdvanceSeconds(std::min(left, 1.0));
            w.world.StepFrame();
        }
        w.world.StepFrames(2);
    }
    // The gap goes between taps and not before the first, so n taps are spread over n - 1 gaps: 19
    // taps at 0.5 s take 9 s of added time. With a gap of 0 no time is added between them.
    void Tap(int a_nTimes, double a_dGapSeconds = 0) {
        for (int i = 0; i < a_nTimes; ++i) {
            if (i > 0 && a_dGapSeconds > 0) Pass(a_dGapSeconds);
            // The click handler is invoked directly, without a hit test, so a tap counts even if
            // something lies over the area.
            screen->Buttons["BtnButtomArea"]->onClick().Invoke();
            w.world.StepFrame();
        }
        w.world.StepFrames(2);
    }
};

TEST(ViewSettingTest, TheRowsFollowTheMemberTypeAndTheRegion) {
    struct Row {
        const char* region;
        bool guest;
        std::vector<const char*> shown;
        std::vector<const char*> hidden;
    };
    // BtnUploadLog is hidden in both rows because it belongs to the test mode, which the tap tests
    // below switch on.
    const Row rows[] = {
        {"kr",
         true,
         {"BtnChangeToRegularMemeber", "BtnTerms1", "BtnTerms2", "BtnTerms4", "BtnAlarm", "BtnUnit"},
         {"BtnChangeAccount", "BtnLeave", "BtnTerms3", "BtnUploadLog"}},
        {"us",
         false,
         {"BtnChangeAccount", "BtnLeave", "BtnTerms1", "BtnTerms2", "BtnTerms3"},
         {"BtnChangeToRegularMemeber", "BtnTerms4", "BtnUploadLog"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(row.guest ? "guest in " : "member in ") + row.region);
        // A new world is built for each row, since region and guest are options of its constructor
        // and cannot be varied on an open screen here.
        Settings s(SettingsWorld::Options{.region = row.region, .guest = row.guest});
        ASSERT_NE(s.screen, nullptr);
        for (const char* name : row.shown) EXPECT_TRUE(s.Shown(name)) << name;
        for (const char* name : row.hidden) EXPECT_FALSE(s.Shown(name)) << name;
        // The expected text is put together from the current language at run time, so the check
        // holds in whichever language the region starts with.
        EXPECT_EQ(SettingsWorld::MarkText(*s.screen, "BtnLanguage"),
                  Language::GetString("LANGUAGE_SELECT") + " : " + Language::LANGUAGE_NAME());
        EXPECT_EQ(s.Version(),
                  " " + Language::GetString("msg_version_1") + " " + Config::GetString("APP_VER"));
    }
}

TEST(ViewSettingTest, AGuestWhoBecomesAMemberComesBackToTheMemberRows) {
    Settings s(SettingsWorld::Options{.region = "us", .guest = true});
    ASSERT_NE(s.screen, nullptr);
    ASSERT_TRUE(s.Shown("BtnChangeToRegularMemeber"));
    s.w.Press(*s.screen, "BtnChangeToRegularMemeber");
    // Both conditions are needed: current() is dereferenced just below, and the view must also be
    // on top before its fields are filled.
    ASSERT_TRUE(s.w.world.StepUntil([&] {
        return ViewChangeToRegularMemeber::current() && s.w.world.TopView() == "ViewChangeToRegularMemeber";
    }));
    s.w.world.StepFrames(3);
    ViewChangeToRegularMemeber* change = ViewChangeToRegularMemeber::current();
    change->Field("InputField_ID")->SetText("miranew");
    change->email().SetLocalPart("mira");
    change->email().SetDomain("example.org");
    // The two password fields get the same text, as the test wants the join to succeed and not to
    // stop at a mismatch.
    change->Field("InputField_PW")->SetText("member123");
    change->Field("InputField_ConfirmPW")->SetText("member123");
    s.w.Press(*change, "BtnAgree");
    ASSERT_TRUE(s.w.AlertSays("join_success"));
    s.w.AnswerAlert(PopupAlert::ResultCode::OK);
    // The wait covers the popup as well as the view, so that the rows are read only after the
    // success alert has gone.
    ASSERT_TRUE(s.w.world.StepUntil(
        [&] { return s.w.world.TopView() == "ViewSetting" && s.w.world.TopPopup().empty(); }));
    s.w.world.StepFrames(3);
    // The screen pointer still dates from before the join. The checks below therefore also need
    // that same screen to have stayed open underneath and to have updated its rows on return.
    EXPECT_EQ(AppData::current().user.Type, 0);
    EXPECT_TRUE(s.Shown("BtnChangeAccount"));
    EXPECT_TRUE(s.Shown("BtnLeave"));
    EXPECT_TRUE(s.Shown("BtnTerms3"));
    EXPECT_FALSE(s.Shown("BtnChangeToRegularMemeber"));
}

TEST(ViewSettingTest, TheTermsOpenInTheWebViewUnderTheirTitles) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    for (int term : {1, 3}) {
        SCOPED_TRACE(term);
        s.w.Press(*s.screen, ("BtnTerms" + std::to_string(term)).c_str());
        ASSERT_TRUE(s.w.world.StepUntil([&] { return s.w.world.TopView() == "ViewWeb"; }));
        s.w.world.StepFrames(3);
        HView* web = s.w.nav().GetCurView();
        ViewWeb* script = web ? web->object().GetComponent<ViewWeb>() : nullptr;
        ASSERT_NE(script, nullptr);
        EXPECT_EQ(ViewSetting::TermName(term), "Text/en_us_clause_" + std::to_string(term));
        // A missing title widget reads as an empty text, so the check fails with a message instead
        // of dereferencing null.
        EXPECT_EQ(script->Texts["TextTitle"] ? script->Texts["TextTitle"]->text() : "",
                  Language::GetString("mn_clause_" + std::to_string(term)));
        // The web view has to go before the next term. Were it still on top, the wait of the
        // second round would be true at once and the title of term 1 would be compared with that
        // of term 3.
        s.w.nav().PopView(web, true);
        s.w.world.StepFrames(3);
    }
}

TEST(ViewSettingTest, NineteenTapsAndAPauseDoNothingAndTheNextTapCountsFromOne) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    ASSERT_FALSE(AppData::current().option.IsTestMode());
    // The 18 gaps add up to 9 s, well inside the window. The pause of 12 s that follows brings the
    // total to 21 s, just past its end.
    s.Tap(19, 0.5);
    EXPECT_EQ(s.screen->testModeClickCount(), 19);
    EXPECT_TRUE(s.screen->testModeWindowRunning());
    s.Pass(12);  // the window of 20 s since the first tap has ended
    EXPECT_FALSE(s.screen->testModeWindowRunning());
    EXPECT_FALSE(AppData::current().option.IsTestMode());
    // If the old count had been kept, this would be the 20th tap and would flip the mode. A count
    // of 1 shows that the tap opened a new window.
    s.Tap(1);
    EXPECT_EQ(s.screen->testModeClickCount(), 1);
    EXPECT_TRUE(s.screen->testModeWindowRunning());
    // With the tap above this makes 19 again, one short of the flip.
    s.Tap(18, 0.2);
    EXPECT_FALSE(AppData::current().option.IsTestMode()) << "19 taps in the new window";
    EXPECT_FALSE(s.Shown("BtnUploadLog"));
}

TEST(ViewSettingTest, TwentyTapsWithinTwentySecondsFlipTheTestModeAndASecondSeriesFlipsItBack) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    // Taken before the first flip, so that the second round can check that the suffix is removed
    // again and nothing else has changed.
    const std::string plain = s.Version();
    const std::string testTopic = std::string(FirebaseManager::kTestTopicPrefix);
    // The order matters, as the second series starts from the mode the first one left on.
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "on" : "off");
        s.Tap(20, 0.9);  // the 20th tap 17.1 s after the first
        EXPECT_EQ(AppData::current().option.IsTestMode(), on);
        // The default passed is the opposite of the expected value, so a key that was never
        // written fails the check.
        EXPECT_EQ(DataManager::GetBool("IsTestMode", !on), on) << "stored";
        EXPECT_EQ(AppManager::DEBUG_MODE, on);
        // The flip itself ends the series: count and window are reset without waiting for the 20 s
        // to pass.
        EXPECT_EQ(s.screen->testModeClickCount(), 0);
        EXPECT_FALSE(s.screen->testModeWindowRunning());
        EXPECT_EQ(s.Version(), on ? plain + " (TEST_MODE)" : plain);
        EXPECT_EQ(s.Shown("BtnUploadLog"), on);
        // The test push topic follows the mode.
        EXPECT_TRUE(s.w.world.StepUntil([&] {
            // A match at position 0 means that the topic starts with the test prefix. In the "off"
            // round the wait ends only when no such topic is left.
            const auto& topics = s.w.world.push().topics();
            const bool subscribed = std::any_of(topics.begin(), topics.end(), [&](const std::string& a_t) {
                return a_t.rfind(testTopic, 0) == 0;
            });
            return subscribed == on;
        }));
    }
}

TEST(ViewSettingTest, TheLogUploadSendsBothFilesAndToastsTheirAddresses) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    // The upload button is shown only in test mode, so the mode is switched on first.
    s.Tap(20);
    ASSERT_TRUE(s.Shown("BtnUploadLog"));
    s.w.Press(*s.screen, "BtnUploadLog");
    UIToast* toast = nullptr;
    const std::string expected =
        s.w.world.server.FileUrl("LOG/Log.db") + "\n" + s.w.world.server.FileUrl("LOG/Main.db");
    // The text alone is not enough, since a toast object can exist while inactive. It must hold
    // both addresses, one on each line, and be visible.
    ASSERT_TRUE(s.w.world.StepUntil([&] {
        toast = UIToast::current();
        return toast && toast->TextMessage && toast->TextMessage->text() == expected &&
               toast->object().activeInHierarchy();
    }));
    const std::filesystem::path folder = s.w.world.server.FileRoot() / "Files" / "LOG";
    EXPECT_TRUE(std::filesystem::is_regular_file(folder / "Log.db"));
    EXPECT_GT(std::filesystem::file_size(folder / "Main.db"), 0u);
    // At most two addresses are shown: one gives no trailing line break, and of three the last is
    // dropped.
    EXPECT_EQ(ViewSetting::UploadToastText({"a"}), "a");
    EXPECT_EQ(ViewSetting::UploadToastText({"a", "b", "c"}), "a\nb");
}

TEST(ViewSettingTest, ALanguageSwitchChangesEveryOpenScreenAndTheRemindersButNoTopic) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    ASSERT_TRUE(s.w.world.SeedChild({{"_id", "5"}, {"name", "Ara"}, {"birthday", "2025-01-01"}}));
    // SideCalls marks a position in the record of native calls. CallsSince then looks only at what
    // was added after that mark.
    const size_t armed = s.w.SideCalls();
    AlarmManager::SetFeverAlarm(HTime::Now().AddHours(2), 5, "Ara", HTime::Now());
    // Gives an empty string both when there was no call and when the call carried no argument, so
    // waiting for a non-empty result covers both.
    auto lastAlarm = [&](size_t a_nSince) {
        const auto calls = s.w.CallsSince(a_nSince, "SetAlarm");
        return calls.empty() ? std::string() : calls.front().arg.value_or("");
    };
    ASSERT_TRUE(s.w.world.StepUntil([&] { return !lastAlarm(armed).empty(); }));
    const std::string englishAlarm = lastAlarm(armed);
    // A text of the main screen below, bound to its key.
    ASSERT_EQ(s.w.world.Views().front(), "ViewMain");
    ASSERT_NE(ViewMain::current(), nullptr);
    engine::Text* mainText = nullptr;
    std::string mainKey;
    // Looks for a text that currently equals the translation of its own key, which leaves out
    // labels that were overwritten at run time. The test on mainText keeps the first match if the
    // walk visits further objects.
    ViewMain::current()->object().Walk(true, [&](const engine::Object& a_o) {
        const auto* selector = a_o.GetComponent<HLanguageSelector>();
        const auto* text = a_o.GetComponent<engine::Text>();
        if (mainText || !selector || !text || selector->LanguageStringName.empty() ||
            text->text() != Language::GetString(selector->LanguageStringName))
            return true;
        mainText = const_cast<engine::Text*>(text);
        mainKey = selector->LanguageStringName;
        return false;
    });
    ASSERT_NE(mainText, nullptr);
    const std::string mainEnglish = mainText->text();
    const std::string englishTitle = s.screen->Texts["TextTitle"]->text();
    // A second mark, set after the first alarm, so that the English call cannot be taken for the
    // one caused by the switch.
    const size_t before = s.w.SideCalls();

    s.w.Press(*s.screen, "BtnLanguage");
    ASSERT_EQ(s.screen->languageItems().size(), 2u);
    EXPECT_TRUE(s.screen->languageItems()[1]->Check) << "English is the current one";
    // Item 0 is Korean and item 1 English, and the picked index is also the number stored as
    // LANGUAGE_TYPE.
    s.w.Pick(0);
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 0);
    EXPECT_EQ(DataManager::GetInt("LANGUAGE_TYPE", -1), 0);
    EXPECT_EQ(SettingsWorld::MarkText(*s.screen, "BtnLanguage"),
              Language::GetString("LANGUAGE_SELECT") + " : 한국어");
    EXPECT_EQ(s.screen->Texts["TextTitle"]->text(), "설정");
    EXPECT_NE(s.screen->Texts["TextTitle"]->text(), englishTitle);
    ASSERT_TRUE(s.w.world.StepUntil([&] { return !lastAlarm(before).empty(); }))
        << "the reminder is set again";
    EXPECT_NE(lastAlarm(before), englishAlarm) << "with the new language's text";
    EXPECT_EQ(mainText->text(), Language::GetString(mainKey));
    // Needed beside the check above: a key whose text is the same in both languages would pass
    // that one without any update.
    EXPECT_NE(mainText->text(), mainEnglish) << mainKey;
    EXPECT_EQ(s.w.TopicCallsSince(before), 0u);
}

// The re-measure toast goes with a reading just saved: a language switch re-texts the stored re-check
// silently.
TEST(ViewSettingTest, ALanguageSwitchReTextsAStoredReCheckWithoutItsToast) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    ASSERT_TRUE(s.w.world.SeedChild({{"_id", "5"}, {"name", "Ara"}, {"birthday", "2025-01-01"}}));
    const std::string due = HString::ToDateTimeToA(HTime::Now().AddHours(2));
    // The key ends in the id of the seeded child, and baby_id repeats it. The due time lies two
    // hours ahead, so the re-check is still pending when the language changes.
    DataManager::SetString("LATEST_ALARM_FEVER_5", R"({"date":")" + due +
                                                       R"(","baby_id":"5","baby_name":"Ara","date_check":")" +
                                                       HString::ToDateTimeToA(HTime::Now()) + "\"}");
    const size_t before = s.w.SideCalls();
    test::UiDriver& ui = s.w.world.ui();
    ASSERT_TRUE(ui.Tap(s.screen->Buttons["BtnLanguage"]->object()));
    // The list inside the picker is waited for too, because its items are indexed right after.
    ASSERT_TRUE(s.w.world.StepUntil([&] { return s.w.Picker() && s.w.Picker()->Scroll; }));
    s.w.world.StepFrames(5);
    PopupPicker* picker = s.w.Picker();
    ASSERT_TRUE(ui.Tap(*picker->Scroll->ItemList()[0]->object().FindChild("Button")));
    ASSERT_TRUE(ui.Tap(picker->Buttons["BtnDone"]->object()));
    ASSERT_TRUE(s.w.world.StepUntil([&] { return !s.w.CallsSince(before, "SetAlarm").empty(); }))
        << "the re-check is set again";
    EXPECT_EQ(Language::LANGUAGE_TYPE(), 0);
    // These extra frames give a toast raised along with the alarm time to appear, without which
    // its absence would prove little.
    s.w.world.StepFrames(5);
    UIToast* toast = UIToast::current();
    EXPECT_FALSE(toast && toast->object().activeInHierarchy())
        << (toast && toast->TextMessage ? toast->TextMessage->text() : "");
}

TEST(ViewSettingTest, ALeaveDeletesTheAccountItsDiaryAndExportsAndShowsOnlyTheLogin) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    // The path is kept as a string while the user is still logged in, since the checks after the
    // leave need it.
    const std::string diary = AppData::current().dbFever->GetDBPath();
    ASSERT_TRUE(std::filesystem::is_regular_file(diary));
    const std::filesystem::path exportFile = HResLoader::GetHomeDirPath("export_1.dat", ".Export");
    // The temporary stream is closed at the end of the statement, so the file is complete on disk
    // before the leave starts.
    std::ofstream(exportFile) << "child report";
    // Puts a value in the native store, so that the empty "pass" checked later is the result of a
    // deletion.
    s.w.world.SeedNativeData("pass", "old native pass");
    s.w.Press(*s.screen, "BtnLeave");
    ASSERT_TRUE(s.w.AlertSays("popup_member_leave_confirm"));
    s.w.AnswerAlert(PopupAlert::ResultCode::OK);
    ASSERT_TRUE(s.w.world.StepUntil([&] { return s.w.world.TopView() == "ViewLogin"; }));
    EXPECT_TRUE(s.w.AlertSays("popup_member_leave_complete"));
    // The whole view stack is compared, so a main or settings screen left underneath would fail.
    // The one popup counted next is the completion alert.
    EXPECT_EQ(s.w.world.Views(), std::vector<std::string>{"ViewLogin"});
    EXPECT_EQ(s.w.nav().GetPopupCount(), 1);

    const std::vector<test::ApiCall> calls = s.w.world.server.Calls("MemberLeave_V2");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Field("user_id"), "mira");
    EXPECT_EQ(calls[0].Field("ssk"), "sess-12");
    EXPECT_FALSE(s.w.world.server.FindLoginUser("mira")) << "the server deleted the account";
    // Once nothing uses the left diary any more.
    EXPECT_TRUE(s.w.world.StepUntil([&] { return !std::filesystem::exists(diary); }));
    // The file is checked again after many more frames, because a database statement still under
    // way could create it anew.
    s.w.world.StepFrames(200);
    EXPECT_FALSE(std::filesystem::exists(diary)) << "and no late statement brought it back";
    EXPECT_FALSE(std::filesystem::exists(exportFile));
    EXPECT_EQ(s.w.world.side().store().GetText("user_id"), "");
    EXPECT_EQ(s.w.world.side().store().GetText("pass"), "");
    for (const char* key : {"LAST_LOGIN_ID", "LAST_LOGIN_PW", "LATEST_RESPONSE_LOGIN"})
        EXPECT_EQ(DataManager::GetDecryptedString(key), "") << key;
    EXPECT_EQ(AppData::current().user.UserNo, 0);
}

TEST(ViewSettingTest, ARefusedLeaveIsSilentAndDeletesNothing) {
    struct Row {
        const char* what;
        bool forgedSession;  // the server's own check refuses
        const char* reply;   // an override instead; none: the server decides
    };
    // The reply is tested as a pointer: "" is an override with an empty body, while nullptr leaves
    // the decision to the simulated server.
    const Row rows[] = {
        {"rc 0", false, R"(<response>{"rc":"0"}</response>)"},
        {"an empty answer", false, ""},
        {"another user's session", true, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        Settings s;
        ASSERT_NE(s.screen, nullptr);
        const std::string diary = AppData::current().dbFever->GetDBPath();
        if (row.reply) s.w.world.server.Override("MemberLeave_V2", test::ScriptedReply{.body = row.reply});
        // The server knows the session as "sess-12", so changing it on the client makes the server
        // itself refuse the request.
        if (row.forgedSession) AppData::current().user.SessionKey = "sess-99";
        s.w.Press(*s.screen, "BtnLeave");
        ASSERT_TRUE(s.w.AlertSays("popup_member_leave_confirm"));
        s.w.AnswerAlert(PopupAlert::ResultCode::OK);
        // This shows only that the request has arrived, not that the app has dealt with the reply.
        ASSERT_TRUE(
            s.w.world.StepUntil([&] { return s.w.world.server.Calls("MemberLeave_V2").size() == 1; }));
        // The reply is in once a wrong current-password check of the account screen has come back after it.
        s.w.world.server.Override("ChangePW_V2",
                                  test::ScriptedReply{.body = R"(<response>{"rc":"-1"}</response>)"});
        AppManager::OFFLINE_MODE = false;
        ApiManager::current().ChangePW("x", "y", [](std::string) {});
        ASSERT_TRUE(s.w.world.StepUntil([&] { return s.w.world.server.Calls("ChangePW_V2").size() == 1; }));
        s.w.world.StepFrames(200);
        EXPECT_EQ(s.w.world.TopView(), "ViewSetting");
        EXPECT_TRUE(s.w.world.TopPopup().empty());
        EXPECT_EQ(AppData::current().user.UserNo, SettingsWorld::kUserNo);
        EXPECT_TRUE(std::filesystem::is_regular_file(diary));
        EXPECT_EQ(DataManager::GetDecryptedString("LAST_LOGIN_ID"), "mira");
        // Only in this row did the server decide by itself. In the others the scripted reply took
        // its place, so the account there would tell nothing.
        if (row.forgedSession) {
            EXPECT_TRUE(s.w.world.server.FindLoginUser("mira")) << "the server refused";
        }
    }
}

TEST(ViewSettingTest, AnsweringNoToTheLeaveQuestionSendsNothing) {
    Settings s;
    ASSERT_NE(s.screen, nullptr);
    s.w.Press(*s.screen, "BtnLeave");
    ASSERT_TRUE(s.w.AlertSays("popup_member_leave_confirm"));
    s.w.AnswerAlert(PopupAlert::ResultCode::Cancel);
    // Gives a request sent by mistake time to reach the server before the empty list is checked.
    s.w.world.StepFrames(50);
    EXPECT_TRUE(s.w.world.server.Calls("MemberLeave_V2").empty());
}

}  // namespace
