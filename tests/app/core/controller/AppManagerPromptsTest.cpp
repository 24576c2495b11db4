// The controller's store-review prompt with its counting and back-off, the consent question with its
// import, due rules and answer, and the scene change behind the loading popup.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "app/core/controller/AppManager.h"
#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/popups/PopupAlert.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "platform/engine/SystemOpener.h"
#include "tests/app/core/controller/AppManagerFixture.h"
#include "tests/support/StubScreens.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
using Review = vesko::AppManager::REVIEW_POPUP_TYPE;
using AdAgree = vesko::test::AppServer::AdAgree;
namespace fs = std::filesystem;

namespace {

// The fixed "now" of these tests. Due dates are laid out from it and the dates that the controller
// stores or sends can be compared to the second.
constexpr DateTime kNow{2024, 6, 15, 10, 30, 0};
constexpr const char* kStoreUrl = "https://store.example/vesko";

// Brings the controller to the state after the launch data, with a fixed clock, an open diary and
// a script in place of the system's opener. Tests then set app values and stored flags directly,
// ask for a prompt, answer the alert on top and read what was stored, sent or opened.
class AppManagerPromptsTest : public vesko::test::AppManagerFixture {
protected:
    AppManagerPromptsTest() {
        config.reset();
        // Replaces the fixture's config with one that knows a store address. This comes before
        // StartController, so the controller runs with it from the beginning.
        config.emplace(server, std::map<std::string, std::string>{{"URL_GOOGLE_PLAY", kStoreUrl}});
        DataManager::SetBool("PERMISSION_POPUP", true);
        HTime::SetNow([] { return kNow; });
        m_opened = m_dir.Path() / "opened.txt";
        // The script appends its first argument as a line to opened.txt. An address that the
        // controller opens can so be read back by the test, and no browser is started.
        const fs::path script =
            m_dir.Write("opener.sh", "#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + m_opened.string() + "'\n");
        // Without the right to execute, the script could not be run as the opener command.
        fs::permissions(script, fs::perms::owner_all);
        engine::SetOpenerCommand(script.string());
        StartController();
        // The launch call loads app values. Waiting for it keeps a late reply from overwriting the
        // values that a test sets by hand.
        EXPECT_TRUE(StepUntil([] { return AppManager::AppLaunchApiCalled; }));
        world.engine.StepPasses(5);
        // The date of the consent answer is kept in the diary, so it can be stored and read only
        // with a diary open.
        AppData::current().dbFever->OpenDiaryFile(
            "diary.bytes",
            {world.engine.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    }
    ~AppManagerPromptsTest() override {
        // The opener command and the clock are global settings that outlive the fixture; left as
        // they are, they would reach the tests that run after this one.
        engine::SetOpenerCommand("");
        HTime::ResetNow();
    }

    static void SetAppValue(const char* a_szKey, const std::string& a_strValue) {
        AppData::current().appValue[a_szKey].SetValue(a_strValue);
    }
    static std::string Text(const char* a_szKey) { return Language::GetString(a_szKey); }
    // Null when no popup is open and also when the top one is not an alert, so callers have to
    // check before they use it.
    static PopupAlert* TopAlert() {
        HPopup* popup = TopPopup();
        return popup ? popup->GetComponent<PopupAlert>() : nullptr;
    }
    // Answers the top alert and steps to the frame after.
    void Answer(PopupAlert::ResultCode a_code) {
        PopupAlert* alert = TopAlert();
        // A failed assertion leaves this helper but not the test that called it. The return comes
        // before the null alert would be used.
        ASSERT_NE(alert, nullptr) << "no alert is open";
        alert->OnBtnVertical(a_code);
        world.engine.StepPasses(3);
    }
    std::vector<std::string> Opened() {
        // The file does not exist until the script has run once, so a missing file means that
        // nothing was opened.
        if (!fs::exists(m_opened)) return {};
        std::vector<std::string> lines;
        std::string text = test::TempDir::Read(m_opened), line;
        // A line counts once its newline is there. Text without one is left out, so a line that
        // the script is still writing is not returned in part.
        for (char c : text) {
            if (c != '\n') {
                line += c;
            } else {
                lines.push_back(line);
                line.clear();
            }
        }
        return lines;
    }
    static std::string AgreeDate() {
        return AppData::current().dbFever->GetString("MARKETING_AGREE_DATE", "(absent)");
    }
    // Runs a consent check and steps until it has asked or answered.
    std::optional<bool> Check(bool a_bForce) {
        auto answer = std::make_shared<std::optional<bool>>();
        app->CheckAdAgree([answer](bool a_b) { *answer = a_b; }, a_bForce);
        world.engine.StepPasses(5);
        return *answer;
    }
    bool Asked() { return TopAlert() && TopPopupMessage() == Text("msg_ad_agree"); }

    test::TempDir m_dir;
    fs::path m_opened;
};

// A row of switches, an earlier store visit and a series of requests, with the prompt expected or
// not for each request. The table keeps two things apart: whether a request is counted and whether
// it is shown.
struct ReviewCase {
    const char* name;
    const char* show;
    // The text of the app value: "2" shows every second request, while an empty text and numbers
    // of 0 or less act as 3.
    const char* interval;
    std::optional<std::string> movedVersion;  // the store visit's version, none: no visit
    double movedDaysAgo;
    bool force;
    std::vector<bool> shown;  // one request each
    // Requests turned down by the interval or by an earlier visit are counted as well, and so are
    // forced ones. Only with the prompt switched off does the count stay at 0.
    int count;                // the stored count afterwards
};

TEST_F(AppManagerPromptsTest, TheReviewPromptFollowsTheCountingAndBackOffRules) {
    const std::string running = Config::GetString("APP_VER");
    const ReviewCase cases[] = {
        {"not switched on", "N", "", std::nullopt, 0, false, {false, false, false}, 0},
        {"switched on in lower case", "y", "", std::nullopt, 0, false, {false, false, false}, 0},
        {"no interval: every third",
         "Y",
         "",
         std::nullopt,
         0,
         false,
         {false, false, true, false, false, true},
         6},
        {"an interval of 0 or less is 3", "Y", "-2", std::nullopt, 0, false, {false, false, true}, 3},
        {"interval 2", "Y", "2", std::nullopt, 0, false, {false, true, false, true}, 4},
        {"visited from the running version", "Y", "1", running, 400, false, {false, false}, 2},
        {"visited from an older version 10 days ago", "Y", "1", "0.0.1", 10, false, {false}, 1},
        {"visited from an older version 29.9 days ago", "Y", "1", "0.0.1", 29.9, false, {false}, 1},
        {"visited from an older version 30 days ago", "Y", "1", "0.0.1", 30, false, {true}, 1},
        {"forced, counted too", "Y", "", running, 1, true, {true, true}, 2},
        {"forced but switched off", "N", "", std::nullopt, 0, true, {false}, 0},
    };
    for (const ReviewCase& c : cases) {
        SCOPED_TRACE(c.name);
        // All stored review values are set again for each row, as the requests of the row before
        // have changed the count.
        DataManager::SetInt("REVIEW_POPUP_VIEW_COUNT", 0);
        DataManager::SetBool("REVIEW_URL_MOVED", c.movedVersion.has_value());
        DataManager::SetString("REVIEW_URL_VERSION", c.movedVersion.value_or(""));
        // Days may be fractions: 29.9 days before the fixed now is still inside the back-off and
        // 30 days is just out of it. The date is written for rows without a visit too, where the
        // flag above is false.
        DataManager::SetDateTime("REVIEW_URL_MOVE_DATETIME", kNow.AddDays(-c.movedDaysAgo));
        SetAppValue("SHOW_REVIEW_POPUP", c.show);
        SetAppValue("REVIEW_POPUP_INTERVAL", c.interval);
        // With interval 2 the count goes 1, 2, 3, 4 and the prompt shows at 2 and 4. With no
        // interval six requests show it at 3 and 6, and the stored count ends at 6.
        for (size_t i = 0; i < c.shown.size(); ++i) {
            SCOPED_TRACE("request " + std::to_string(i + 1));
            EXPECT_EQ(app->PushReviewPopup(Review::QUIT, c.force), c.shown[i]);
            world.engine.StepPasses(2);
            EXPECT_EQ(TopPopupName() == "PopupQuit", c.shown[i]);
            // Clears the prompt before the next request; one left open would make the following
            // check of the popup's name true by itself.
            Navigation::current()->PopPopupAll();
            world.engine.StepPasses(2);
        }
        EXPECT_EQ(DataManager::GetInt("REVIEW_POPUP_VIEW_COUNT", -1), c.count);
    }
}

TEST_F(AppManagerPromptsTest, YesAndTheFirstAnswerRecordTheVisitAndOpenTheStore) {
    SetAppValue("SHOW_REVIEW_POPUP", "Y");
    ASSERT_TRUE(app->PushReviewPopup(Review::NORMAL, true));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), Text("POPUP_REVIEW_NORMAL_TITLE"));
    // The first answer only leads to a second question. The visit is recorded and the store opened
    // by agreeing to that one as well.
    Answer(PopupAlert::ResultCode::OK);
    ASSERT_EQ(TopPopupMessage(), Text("POPUP_REVIEW_NORMAL_YES"));
    Answer(PopupAlert::ResultCode::OK);

    EXPECT_TRUE(DataManager::GetBool("REVIEW_URL_MOVED", false));
    EXPECT_EQ(DataManager::GetString("REVIEW_URL_VERSION", ""), Config::GetString("APP_VER"));
    EXPECT_EQ(DataManager::GetDateTime("REVIEW_URL_MOVE_DATETIME", DateTime()), kNow);
    // The address reaches the file through a script run outside the controller, so the test steps
    // until the line is there instead of reading at once.
    ASSERT_TRUE(StepUntil([&] { return !Opened().empty(); }));
    EXPECT_EQ(Opened(), std::vector<std::string>{kStoreUrl});
    EXPECT_FALSE(app->PushReviewPopup(Review::NORMAL, false)) << "no prompt while this version runs";
}

TEST_F(AppManagerPromptsTest, TheSecondAnswerOfYesStoresNothing) {
    SetAppValue("SHOW_REVIEW_POPUP", "Y");
    ASSERT_TRUE(app->PushReviewPopup(Review::NORMAL, true));
    world.engine.StepPasses(2);
    Answer(PopupAlert::ResultCode::OK);
    Answer(PopupAlert::ResultCode::Cancel);
    EXPECT_FALSE(DataManager::GetBool("REVIEW_URL_MOVED", false));
    // The default "(none)" coming back shows that no version was written at all, not even an empty
    // one.
    EXPECT_EQ(DataManager::GetString("REVIEW_URL_VERSION", "(none)"), "(none)");
}

TEST_F(AppManagerPromptsTest, NoOrClosingLeadsToTheBugReport) {
    // The bug report is the account screens' own: a stand-in counts its openings.
    constexpr const char* kBugReport = "ViewInputBugReport";
    SetAppValue("SHOW_REVIEW_POPUP", "Y");
    // Cancel and Close are both taken as "no" to the first question and must lead to the same
    // second one.
    for (const auto first : {PopupAlert::ResultCode::Cancel, PopupAlert::ResultCode::Close}) {
        test::StubScreens stubs;
        stubs.Add(*Navigation::current(), kBugReport, [](test::StubOpening& a_o) { a_o.Close(); });
        ASSERT_TRUE(app->PushReviewPopup(Review::NORMAL, true));
        world.engine.StepPasses(2);
        Answer(first);
        ASSERT_EQ(TopPopupMessage(), Text("POPUP_REVIEW_NORMAL_NO"));
        Answer(PopupAlert::ResultCode::Cancel);
        EXPECT_EQ(stubs.Count(kBugReport), 0) << "the second answer declined";

        // The same road again, this time agreeing at the end. The count goes from 0 to 1, so the
        // opening comes from the second answer and not from the first.
        ASSERT_TRUE(app->PushReviewPopup(Review::NORMAL, true));
        world.engine.StepPasses(2);
        Answer(first);
        Answer(PopupAlert::ResultCode::OK);
        EXPECT_EQ(stubs.Count(kBugReport), 1);
    }
    EXPECT_FALSE(DataManager::GetBool("REVIEW_URL_MOVED", false));
    EXPECT_TRUE(Opened().empty());
}

// A stored answer, its age and the interval, with whether the question must come up. An agreement
// is held for two years and a refusal for the interval in days; force asks in spite of a fresh
// agreement.
struct ConsentCase {
    const char* name;
    std::optional<DateTime> answeredAt;  // none: never answered
    bool agreed;
    const char* interval;
    bool force;
    bool asked;
};

TEST_F(AppManagerPromptsTest, TheConsentQuestionIsAskedWhenDue) {
    // Marks the import of the native date as done. Otherwise the first check would fetch that date
    // and could replace the one set by the row.
    DataManager::SetBool("AD_AGREE_NATIVE_CHECK", true);
    // The fixed now is 2024-06-15 10:30, so the agreement of 2022-06-15 10:30 is exactly two years
    // old and not yet due, while one a day older is. For refusals, 3 days are under the interval
    // of 7 and 8 days are over it.
    const ConsentCase cases[] = {
        {"never answered", std::nullopt, false, "", false, true},
        {"agreed a year ago", DateTime(2023, 6, 15, 10, 30), true, "", false, false},
        {"agreed a year ago, forced", DateTime(2023, 6, 15, 10, 30), true, "", true, true},
        {"agreed two years ago to the second", DateTime(2022, 6, 15, 10, 30), true, "", false, false},
        {"agreed two years and a day ago", DateTime(2022, 6, 14, 10, 30), true, "", false, true},
        {"refused 3 days ago, interval 7", kNow.AddDays(-3), false, "7", false, false},
        {"refused 8 days ago, interval 7", kNow.AddDays(-8), false, "7", false, true},
        {"refused an hour ago, no interval", kNow.AddHours(-1), false, "", false, true},
    };
    for (const ConsentCase& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.answeredAt)
            AppData::current().dbFever->SetString("MARKETING_AGREE_DATE",
                                                  HString::ToDateTimeToA(*c.answeredAt));
        else
            AppData::current().dbFever->SetString("MARKETING_AGREE_DATE", "");
        DataManager::SetBool("MARKETING_AGREE_YN", c.agreed);
        SetAppValue("CHECK_AD_INTERVAL", c.interval);
        const std::optional<bool> answer = Check(c.force);
        EXPECT_EQ(Asked(), c.asked);
        // While the question is open the callback must not have been called. When it is not asked,
        // the callback comes with false, even for a user who agreed earlier.
        if (c.asked)
            EXPECT_FALSE(answer.has_value()) << "the answer comes with the question's answer";
        else
            EXPECT_EQ(answer, std::optional<bool>(false));
        Navigation::current()->PopPopupAll();
        world.engine.StepPasses(2);
    }
}

TEST_F(AppManagerPromptsTest, TheNativeConsentDateIsImportedOnce) {
    // The date is 14 days before the fixed now. Together with the stored "agreed" it counts as a
    // fresh agreement, so the import itself must not lead to a question.
    device().nativeAppDataAnswers["ad_agree_date"] = "2024-06-01 09:00:00";
    DataManager::SetBool("MARKETING_AGREE_YN", true);
    EXPECT_EQ(Check(false), std::optional<bool>(false)) << "agreed two weeks ago: not asked";
    EXPECT_EQ(AgreeDate(), "2024-06-01 09:00:00");
    EXPECT_TRUE(DataManager::GetBool("AD_AGREE_NATIVE_CHECK", false));

    // A second import would be noticed: this date is more than two years old, so it would change
    // the stored date and bring up the question.
    device().nativeAppDataAnswers["ad_agree_date"] = "2020-01-01 00:00:00";
    EXPECT_EQ(Check(false), std::optional<bool>(false));
    EXPECT_EQ(device().nativeAppDataRequests.size(), 1u) << "asked once per installation";
    EXPECT_EQ(AgreeDate(), "2024-06-01 09:00:00");
}

TEST_F(AppManagerPromptsTest, AnImportThatCannotBeKeptIsTriedAgain) {
    device().nativeAppDataAnswers["ad_agree_date"] = "2024-06-01 09:00:00";
    // Without an open diary the imported date has nowhere to stay. The import must then not be
    // marked as done, or the date would be lost for good.
    AppData::current().dbFever = std::make_shared<DBFever>();  // no diary open
    Check(false);
    EXPECT_FALSE(DataManager::GetBool("AD_AGREE_NATIVE_CHECK", false));
    Check(false);
    // Two checks, two requests: as the flag was not set, the second check asks the device again.
    EXPECT_EQ(device().nativeAppDataRequests.size(), 2u);
}

// "soon" cannot be read as a date, so the earliest time is stored in its place. That date is
// present but counts as no answer, which is why the check leaves the question open instead of
// answering false.
TEST_F(AppManagerPromptsTest, AnUnreadableNativeDateIsTheEarliestTime) {
    device().nativeAppDataAnswers["ad_agree_date"] = "soon";
    EXPECT_EQ(Check(false), std::nullopt);
    EXPECT_TRUE(Asked()) << "never answered: asked at once";
    EXPECT_EQ(AgreeDate(), "0001-01-01 00:00:00");
}

TEST_F(AppManagerPromptsTest, OfflineThereIsNoQuestion) {
    DataManager::SetBool("AD_AGREE_NATIVE_CHECK", true);
    // The override is a global setting, so it is put back straight after the check and before the
    // expectations.
    engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::NotReachable);
    // Forced, with a diary that holds no answer: the question would be due, so being offline is
    // what keeps it away.
    const std::optional<bool> answer = Check(true);
    engine::Platform::SetInternetReachabilityOverride(engine::NetworkReachability::ViaLocalAreaNetwork);
    EXPECT_EQ(answer, std::optional<bool>(false));
    EXPECT_FALSE(Asked());
}

// An answer by the user combined with the server's reaction to it. The value in recorded is also
// what the callback must receive, and agyn is what the request must carry whether or not the
// server accepts it.
struct AnswerCase {
    const char* name;
    PopupAlert::ResultCode code;
    AdAgree server;
    bool recorded;
    const char* agyn;
};

TEST_F(AppManagerPromptsTest, TheAnswerIsRecordedOnlyWhenTheServerAcceptsIt) {
    DataManager::SetBool("AD_AGREE_NATIVE_CHECK", true);
    const AnswerCase cases[] = {
        {"agreed, accepted", PopupAlert::ResultCode::OK, AdAgree::Accept, true, "Y"},
        {"refused, accepted", PopupAlert::ResultCode::Cancel, AdAgree::Accept, true, "N"},
        {"closed counts as refused", PopupAlert::ResultCode::Close, AdAgree::Accept, true, "N"},
        {"agreed, rc -1", PopupAlert::ResultCode::OK, AdAgree::Refuse, false, "Y"},
        {"agreed, empty reply", PopupAlert::ResultCode::OK, AdAgree::Empty, false, "Y"},
    };
    for (const AnswerCase& c : cases) {
        SCOPED_TRACE(c.name);
        // An old date and "not agreed" are set first, so a row whose answer is not accepted can
        // show that both are still the same afterwards.
        AppData::current().dbFever->SetString("MARKETING_AGREE_DATE", "2020-01-01 00:00:00");
        DataManager::SetBool("MARKETING_AGREE_YN", false);
        server.ScriptAdAgree(c.server);
        const size_t callsBefore = server.AdAgreeCalls().size();

        auto answer = std::make_shared<std::optional<bool>>();
        app->CheckAdAgree([answer](bool a_b) { *answer = a_b; }, true);
        world.engine.StepPasses(3);
        ASSERT_TRUE(Asked());
        // Called directly and not through Answer, which steps three passes. The reply could arrive
        // in those and close the loading popup before the next line looks for it.
        TopAlert()->OnBtnVertical(c.code);
        // Before any pass: the reply can only arrive during one.
        EXPECT_TRUE(Navigation::current()->IsShowPopupLoading());
        // The callback comes after the server's reply, so the loading popup must be gone by the
        // time the answer is there.
        ASSERT_TRUE(StepUntil([&] { return answer->has_value(); }));
        EXPECT_EQ(**answer, c.recorded);
        EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());

        const auto calls = server.AdAgreeCalls();
        ASSERT_EQ(calls.size(), callsBefore + 1);
        // The request carries the fixed now and the letter for the answer. Closing the alert sends
        // "N", the same as refusing.
        EXPECT_EQ(calls.back(), std::make_pair(std::string("2024-06-15 10:30:00"), std::string(c.agyn)));
        if (c.recorded) {
            // Accepted answers are stored in two places: yes or no among the settings, the date in
            // the diary. The consent check needs both to work out when to ask again.
            EXPECT_EQ(DataManager::GetBool("MARKETING_AGREE_YN", false), std::string(c.agyn) == "Y");
            EXPECT_EQ(AgreeDate(), "2024-06-15 10:30:00");
            EXPECT_NE(TopPopupMessage(), Text(c.agyn[0] == 'Y' ? "result_ad_agree" : "result_ad_disagree"))
                << "the result comes on the next frame";
            world.engine.StepPasses(2);
            std::string expected = Text(c.agyn[0] == 'Y' ? "result_ad_agree" : "result_ad_disagree");
            // The result's text has a place for the date, filled with the day alone and not the
            // time.
            HString::ReplaceAll(expected, "[date]", "2024-06-15");
            EXPECT_EQ(TopPopupMessage(), expected);
            // Makes sure that the text really had that place. Without it the replacement would do
            // nothing and the comparison above would hold for a text with no date.
            EXPECT_NE(expected.find("2024-06-15"), std::string::npos);
        } else {
            EXPECT_FALSE(DataManager::GetBool("MARKETING_AGREE_YN", false));
            EXPECT_EQ(AgreeDate(), "2020-01-01 00:00:00") << "nothing stored";
            // A refusal by the server and an empty reply show the same general error. No pass is
            // made before this check, so the alert is already up when the callback comes.
            EXPECT_EQ(TopPopupMessage(), Text("COMMON_ERROR_ALERT_ERROR"));
        }
        Navigation::current()->PopPopupAll();
        world.engine.StepPasses(2);
    }
}

TEST_F(AppManagerPromptsTest, LoadingASceneClosesEveryViewBehindTheLoadingPopup) {
    // The scene creates an object of its own when it is loaded; a scene has to be registered under
    // its name before LoadScene can reach it.
    engine().RegisterScene("Next", [](engine::Engine&) { engine::Object::Create("Next Root"); });
    Navigation::current()->PushPopupAlert("still open");
    world.engine.StepPasses(2);
    ASSERT_NE(TopPopup(), nullptr);
    app->LoadScene("Next");
    // One frame is enough to close the open views and show the loading popup, but the new scene
    // may not be active yet, so that is waited for below.
    world.engine.StepFrame();
    EXPECT_NE(TopPopupMessage(), "still open") << "every popup popped";
    EXPECT_TRUE(Navigation::current()->IsShowPopupLoading()) << "shown while the scene loads";
    ASSERT_TRUE(StepUntil([&] { return engine().activeScene().name() == "Next"; }));
    world.engine.StepFrame();
    EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());
    // The same pointer as before the change: code that holds the controller can go on using it
    // across scenes.
    EXPECT_EQ(AppManager::current(), app) << "the controller outlives the scene";
}

TEST_F(AppManagerPromptsTest, ReloadingTheActiveSceneWaitsForTheLoad) {
    const std::string name = engine().activeScene().name();
    engine().RegisterScene(name, [](engine::Engine&) {});
    // No step lies between this call and the next check, so the loading popup has to be up when
    // LoadScene returns.
    app->LoadScene(name);
    EXPECT_TRUE(Navigation::current()->IsShowPopupLoading())
        << "the old scene of that name is not the new one";
    world.engine.StepPasses(5);
    EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());
}

TEST_F(AppManagerPromptsTest, AnUnknownSceneDoesNotLeaveTheLoadingPopupUp) {
    // No scene is registered under this name, so a wait for it to become active would never end.
    // The popup has to go within the three passes all the same, or the user would be left behind
    // it.
    app->LoadScene("Nowhere");
    world.engine.StepPasses(3);
    EXPECT_FALSE(Navigation::current()->IsShowPopupLoading());
}

}  // namespace
