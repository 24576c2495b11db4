/*
 * Drives the result screen from a stored diary record to the texts, buttons, popups, reminders and
 * deletions that follow from it. Result() stores a record holding an underscore-separated code,
 * Open() pushes the screen with that record in its parameters, and the static helpers read the
 * widgets back. The random draw and the interstitial are replaced by hooks tied to fixture fields,
 * so a test sets the draw before opening and counts the interstitials after closing. Tests that
 * loop over cases close the screen at the end of each round, because the next round opens a new
 * one on the same navigation stack.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/diary/DiagnosisQuery.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/push/FirebaseManager.h"
#include "features/fever/ViewResult.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/popups/PopupAlert.h"
#include "framework/ui/widgets/HSpriteSelector.h"
#include "platform/engine/Log.h"
#include "platform/engine/ui/Button.h"
#include "platform/engine/ui/Text.h"
#include "platform/phone/push/PushService.h"
#include "tests/features/fever/RecordingFixture.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

class ViewResultTest : public test::RecordingFixture {
protected:
    // The hooks are set on the class, not on one screen, so they are in place before a screen
    // exists. They capture the fixture, so a change to m_dDraw takes effect at the next draw
    // without setting the hook again.
    ViewResultTest() {
        ViewResult::SetDraw([this] { return m_dDraw; });
        ViewResult::SetShowInterstitial([this] { ++m_nInterstitials; });
    }
    // Both lambdas hold a pointer to this fixture. Empty functions replace them so that a screen
    // opened by a later test cannot call into a destroyed object.
    ~ViewResultTest() override {
        ViewResult::SetDraw({});
        ViewResult::SetShowInterstitial({});
    }

    // A stored result of child 7 dated now.
    HKeyValueDataNode::Ptr Result(const std::string& a_strCode, const std::string& a_strGroup = "") {
        // The data is a JSON fragment without its outer braces. Code "3_0" with group "G" gives
        // "data_1":"3_0","data_2":"0","group_id":"G"; without a group the last key is left out
        // altogether.
        AddRecord(3, At(m_now),
                  R"("data_1":")" + a_strCode + R"(","data_2":"0")" +
                      (a_strGroup.empty() ? "" : R"(,"group_id":")" + a_strGroup + "\""));
        return Rows(3)[0];
    }
    // "From" and "Callback" are set only when given, so the screen meets a missing key and not an
    // empty value. The template name lets the same component be opened from a second layout. The
    // result is null when the push gives no view.
    ViewResult* Open(HKeyValueDataNode::Ptr a_item, const std::string& a_strFrom = "",
                     const char* a_szTemplate = "ViewResult", HRunnable::FuncT<HParams> a_cb = {}) {
        HParams params = HParams::Create().Set("DataItem", a_item);
        if (!a_strFrom.empty()) params.SetString("From", a_strFrom);
        if (a_cb) params.Set("Callback", a_cb);
        HView* view = Navigation::current()->PushView(a_szTemplate, params);
        world.engine.StepPasses(2);
        return view ? view->object().GetComponent<ViewResult>() : nullptr;
    }
    // True needs the object and all its parents to be active. A path that does not exist also
    // gives false, so check the spelling of a path that is only ever expected to be hidden.
    static bool Active(ViewResult& a_view, const char* a_szPath) {
        engine::Object* o = a_view.object().Find(std::string("Canvas/Body/Layout/") + a_szPath);
        return o && o->activeInHierarchy();
    }
    // Gives "none" when the object or its text component is missing, which keeps a failed lookup
    // apart from an empty text.
    static std::string TextOf(ViewResult& a_view, const char* a_szPath) {
        engine::Object* o = a_view.object().Find(std::string("Canvas/Body/Layout/") + a_szPath);
        engine::Text* t = o ? o->GetComponent<engine::Text>() : nullptr;
        return t ? t->text() : "none";
    }
    // Despite sharing its name with the opener above, this overload opens nothing: it tells
    // whether the current view's object has the given name. The argument type picks between them,
    // a record for opening and a plain string for asking.
    static bool Open(const char* a_szName) {
        HView* top = Navigation::current()->GetCurView();
        return top && top->object().name() == a_szName;
    }
    void SetRate(const std::string& a_strRate) {
        model().appValue.SetChild("AFTER_GUIDE_FAD_RATE", a_strRate);
    }

    double m_dDraw = 0.5;
    int m_nInterstitials = 0;
};

TEST_F(ViewResultTest, TheOpeningIsAnAnalyticsEvent) {
    FirebaseManager::ResetForTests();
    FirebaseManager* analytics = engine::Object::Create("FirebaseManager")->AddComponent<FirebaseManager>();
    world.engine.StepPasses(3);
    phone::PushService& service = phone::PushService::Of(world.engine.te().engine());
    // Counted after the manager has started, so events sent during its start do not enter the
    // comparison. The opening must then add exactly one.
    const size_t before = service.events().size();
    ASSERT_NE(Open(Result("3_0_0_0_0_0_0_0_0")), nullptr);
    ASSERT_EQ(service.events().size(), before + 1);
    EXPECT_EQ(service.events().back(), "P_TemperaturePopup");
    // The manager goes first and the static state is reset after it, so that the next test begins
    // without either.
    engine::Object::Destroy(&analytics->object());
    world.engine.StepFrame();
    FirebaseManager::ResetForTests();
}

TEST_F(ViewResultTest, TheOpeningDecidesTheDeleteButtonAndTheInterstitial) {
    struct Row {
        const char* what;
        const char* from;
        const char* rate;
        double draw;
        bool deleteShown;
        bool armed;
    };
    // The comparison is strict: a draw of 0.5 arms at rate 0.6 but not at 0.5. The timeline row
    // uses draw 0.0 against rate 1, which would arm on any other opening, so it proves that the
    // origin alone prevents it. The last row shows that even the lowest draw does not arm without
    // a rate.
    const Row rows[] = {
        {"from the timeline: delete, no draw", "Timeline", "1", 0.0, true, false},
        {"a draw below the rate arms it", "", "0.6", 0.5, false, true},
        {"a draw at the rate does not", "", "0.5", 0.5, false, false},
        {"no rate never arms", "", "", 0.0, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        SetRate(row.rate);
        m_dDraw = row.draw;
        m_nInterstitials = 0;
        ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0"), row.from);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Active(*view, "BtnDelete"), row.deleteShown);
        EXPECT_EQ(view->showFad(), row.armed);
        EXPECT_EQ(m_nInterstitials, 0) << "not while the screen is open";
        view->OnBtnOK();
        // The interstitial is tied to the destruction of the screen, so the engine has to run on
        // after OnBtnOK before the counter can change.
        world.engine.StepPasses(3);
        EXPECT_FALSE(Open("ViewResult"));
        EXPECT_EQ(m_nInterstitials, row.armed ? 1 : 0) << "shown on destruction";
    }
}

TEST_F(ViewResultTest, TheDecodedResultIsBound) {
    // The ninefold code has 3 in its first field and zeros elsewhere. It yields the level 1
    // headline, two filled information rows, and no third or fourth row.
    ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(TextOf(*view, "TextResult"), "ko level 1");
    EXPECT_EQ(TextOf(*view, "Info01/TextMessage01"), "ko fs3");
    EXPECT_EQ(TextOf(*view, "Info02/TextMessage02"), "ko rdyn0");
    EXPECT_TRUE(Active(*view, "Info01"));
    EXPECT_FALSE(Active(*view, "Info03"));
    EXPECT_FALSE(Active(*view, "Info04"));
    EXPECT_TRUE(Active(*view, "BtnWater")) << "a two-year-old";
}

TEST_F(ViewResultTest, ACodeOfFewerThanNineFieldsClosesTheScreen) {
    // The first code is one field short, with eight; the other two hold no separator at all.
    for (const char* code : {"3_0_0_0_0_0_0_0", "", "garbage"}) {
        SCOPED_TRACE(code);
        // The returned pointer is ignored on purpose: the screen may already be closing during the
        // passes inside Open(), so only the top of the stack is asked afterwards.
        Open(Result(code));
        world.engine.StepPasses(2);
        EXPECT_FALSE(Open("ViewResult"));
    }
}

TEST_F(ViewResultTest, TheFeverInfoButtonOutsideKoreaOnly) {
    for (const char* locale : {"us", "kr"}) {
        SCOPED_TRACE(locale);
        SetLocale(locale);
        ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Active(*view, "BtnFeverInfo"), std::string(locale) != "kr");
        // Declared inside the loop, so each locale counts its openings from zero. The stub stands
        // in for the popup under its name.
        test::StubScreens stubs;
        stubs.Add(*Navigation::current(), "PopupFeverInfo");
        // Calls the handler directly, so the popup is checked for "kr" as well, where the button
        // itself is hidden.
        view->OnBtnFeverInfo();
        world.engine.StepPasses(2);
        ASSERT_EQ(stubs.Count("PopupFeverInfo"), 1) << "the button's popup";
        EXPECT_TRUE(stubs.Last("PopupFeverInfo")->open());
        stubs.Last("PopupFeverInfo")->Close();
        view->OnBtnOK();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewResultTest, TheTutorialOpensAfterATenthUnlessSkipped) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        DataManager::SetInt("TUTORIAL_05_SKIP", skip ? 1 : 0);
        test::StubScreens stubs;
        // The stub must be registered before the screen opens, because the screen itself brings up
        // the tutorial when its delay has run out.
        stubs.Add(*Navigation::current(), "PopupTutorial");
        ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(stubs.Count("PopupTutorial"), 0) << "not at once";
        // Two tenths of a second go past the delay of one tenth. The count before this step proves
        // that the tutorial waits, the one after it that it comes once or, with the skip stored,
        // not at all.
        world.engine.te().StepSeconds(0.2);
        world.engine.StepPasses(2);
        ASSERT_EQ(stubs.Count("PopupTutorial"), skip ? 0 : 1);
        if (!skip) {
            EXPECT_EQ(stubs.Last("PopupTutorial")->bag().GetInt("Index"), 5);
            stubs.Last("PopupTutorial")->Close();
        }
        view->OnBtnOK();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewResultTest, DeletingAGroupedResultTakesItsGroupAndReportsUpdated) {
    AddReading(Ago(1), "38.2");
    HKeyValueDataNode::Ptr reading = Rows(1)[0];
    // Readings are added without a group, so the id is written afterwards and saved. The result
    // below gets the same id, which is what joins the two records into one entry.
    reading->SetChild("group_id", "20261218100400");
    ASSERT_TRUE(diary().UpdateMDDataItem(*reading));
    bool updated = false;
    // Opened as from the timeline, the origin for which the delete button is shown. The callback
    // records the flag by which the opener learns that its list has changed.
    ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0", "20261218100400"), "Timeline", "ViewResult",
                            [&updated](HParams a_params) { updated = a_params.GetBool("UPDATED"); });
    ASSERT_NE(view, nullptr);
    view->OnBtnDelete();
    world.engine.StepPasses(2);
    ASSERT_EQ(TopPopupMessage(), "ko really");
    TopPopup()->GetComponent<PopupAlert>()->OnBtnOK();
    // The deletion reports back some time after the confirmation, so the test steps until the
    // callback has come before it counts the rows.
    ASSERT_TRUE(world.StepUntil([&] { return updated; }));
    world.engine.StepPasses(2);
    EXPECT_EQ(Rows(3).Count(), 0);
    EXPECT_EQ(Rows(1).Count(), 0) << "the reading of the same entry goes with it";
    EXPECT_FALSE(Open("ViewResult"));
}

TEST_F(ViewResultTest, TheCompanionAreasFollowTheTenthField) {
    SetLocale("kr");
    SetChild("2014-01-01 00:00:00", "30");
    // The tenth field names a message by its ID, such as CV031 in "1-CV031", and the text comes
    // from this table. The {n} in the text is the mark that the screen replaces by a number of
    // days.
    model().Data.Set("COVID19",
                     HKeyValueData::FromJsonString(
                         R"({"DIAG_MESSAGES":[{"ID":"CV031","MSG_EN":"stay {n} days","TEST_REC":"N"},)"
                         R"({"ID":"CV011","MSG_EN":"after {n} days","TEST_REC":"N"}]})"));
    struct Row {
        const char* what;
        const char* code;
        std::function<void()> setUp;
        bool shown;
        const char* message;
    };
    const auto none = [] {};
    // The expected numbers follow from the fixture's clock. Six days after 12 December is 18
    // December, so for CV011 the count runs from the later record and not from the one of 10
    // December. For CV031 two days have gone by since 16 December and 5 remain. Where a needed
    // record is missing, the mark stays in the text. The message of the first row is not compared,
    // since its areas are hidden.
    const Row rows[] = {
        {"nine fields hide both areas", "3_0_0_0_0_0_0_0_0", none, false, "none"},
        {"CV031 without a symptom record keeps its mark", "3_0_0_0_0_0_0_0_0_1-CV031", none, true,
         "ko medium line\nstay {n} days"},
        {"CV031 counts down from the newest symptom record", "3_0_0_0_0_0_0_0_0_1-CV031",
         [this] { AddRecord(102, "2026-12-16 09:00:00", R"("data_1":"1","data_6":"101-3-Y")"); }, true,
         "ko medium line\nstay 5 days"},
        {"CV011 counts the days since the later record", "3_0_0_0_0_0_0_0_0_1-CV011",
         [this] {
             AddRecord(101, "2026-12-10 09:00:00", R"("data_1":"1","data_2":"1","data_3":"2026-12-10")");
             AddRecord(101, "2026-12-12 09:00:00", R"("data_1":"1","data_2":"0","data_3":"2026-12-12")");
         },
         true, "ko medium line\nafter 6 days"},
        {"CV011 without the first record keeps its mark", "3_0_0_0_0_0_0_0_0_1-CV011",
         [this] {
             AddRecord(101, "2026-12-12 09:00:00", R"("data_1":"1","data_2":"0","data_3":"2026-12-12")");
         },
         true, "ko medium line\nafter {n} days"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clearing comes before setUp, or a symptom or test record of an earlier row would supply
        // a number where the mark is expected to stay.
        ClearRecords();
        row.setUp();
        ViewResult* view = Open(Result(row.code), "", "ViewResult_QV");
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Active(*view, "InfoCovid"), row.shown);
        EXPECT_EQ(Active(*view, "IconAreaCovid"), row.shown);
        EXPECT_FALSE(Active(*view, "Info04"));
        if (row.shown) {
            EXPECT_EQ(TextOf(*view, "IconAreaCovid/TextResultCovid"), "ko medium");
            EXPECT_EQ(TextOf(*view, "InfoCovid/TextMessageCovid"), row.message);
        }
        view->OnBtnOK();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewResultTest, OlderChildrenTakeTheSecondIconSetInTheCompanionMode) {
    SetLocale("kr");
    struct Row {
        const char* birthday;
        int icon;
    };
    // Level 15: icon 3.
    const Row rows[] = {{"2015-12-01 00:00:00", 8}, {"2020-12-01 00:00:00", 3}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.birthday);
        SetChild(row.birthday, "20");
        ViewResult* view = Open(Result("15_0_0_0_0_0_0_0_0_1-CV031"), "", "ViewResult_QV");
        ASSERT_NE(view, nullptr);
        engine::Object* icon = view->object().Find("Canvas/Body/Layout/ImgIcon");
        ASSERT_NE(icon, nullptr);
        EXPECT_EQ(icon->GetComponent<HSpriteSelector>()->SelectorIndex, row.icon);
        view->OnBtnOK();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewResultTest, TheCompanionFollowUpReminderAndItsConditions) {
    SetLocale("kr");
    model().Data.Set("COVID19", HKeyValueData::FromJsonString(
                                    R"({"DIAG_MESSAGES":[{"ID":"CV002","MSG_EN":"m","TEST_REC":"Y"},)"
                                    R"({"ID":"CV001","MSG_EN":"m","TEST_REC":"N"}]})"));
    struct Row {
        const char* what;
        const char* code;
        std::function<void()> setUp;
        const char* from;
        bool testMode;
        std::vector<std::string> sent;
    };
    const auto none = [] {};
    // A request reads as the word set, the reminder's id, the date and a space. The text that
    // follows is cut off before comparing.
    const std::string in48 = "set 100007 " + At(m_now.AddHours(48)) + " ";
    // An armed reminder shows as two requests in fixed order: the cancel for the id, then the new
    // set. An empty list means that not even a cancel was sent. The record in the fortnight row is
    // 60 * 24 * 3 = 4320 minutes old, which is three days. The timeline row repeats the code of
    // the first row, so only the origin can explain the difference.
    const Row rows[] = {
        {"a test recommendation arms it 48 hours on",
         "3_0_0_0_0_0_0_0_0_2-CV002",
         none,
         "",
         false,
         {"cancel 100007", in48}},
        {"in test mode a minute on",
         "3_0_0_0_0_0_0_0_0_2-CV002",
         none,
         "",
         true,
         {"cancel 100007", "set 100007 " + At(m_now.AddMinutes(1)) + " "}},
        {"no test recommendation", "3_0_0_0_0_0_0_0_0_1-CV001", none, "", false, {}},
        {"nine fields", "3_0_0_0_0_0_0_0_0", none, "", false, {}},
        {"one armed already",
         "3_0_0_0_0_0_0_0_0_2-CV002",
         [] { DataManager::SetString("LATEST_ALARM_COVID_DATE_7", "2026-12-17 10:00:00"); },
         "",
         false,
         {}},
        {"a test noted in the fortnight",
         "3_0_0_0_0_0_0_0_0_2-CV002",
         [this] { AddRecord(101, Ago(60 * 24 * 3), R"("data_1":"1","data_3":"2026-12-15")"); },
         "",
         false,
         {}},
        {"opened from the timeline", "3_0_0_0_0_0_0_0_0_2-CV002", none, "Timeline", false, {}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        // The key ends in the child's number. A date stored under it stops a new reminder, as the
        // "armed already" row shows, so one left by an earlier row must not remain.
        DataManager::SetString("LATEST_ALARM_COVID_DATE_7", "");
        model().option.SetIsTestMode(row.testMode);
        row.setUp();
        // Called with its result dropped, so that requests made before this opening are not taken
        // for the screen's own.
        Sent();
        ViewResult* view = Open(Result(row.code), row.from, "ViewResult_QV");
        ASSERT_NE(view, nullptr);
        std::vector<std::string> sent;
        // Requests up to the date; the text is the reminder's own.
        for (const std::string& line : SentFor(100007))
            sent.push_back(line[0] == 's' ? line.substr(0, std::string("set 100007 ").size() + 20) : line);
        EXPECT_EQ(sent, row.sent);
        view->OnBtnOK();
        world.engine.StepPasses(2);
    }
    model().option.SetIsTestMode(false);
}

TEST_F(ViewResultTest, ACancelledWaterPickerEndsTheAdviceSilently) {
    ViewResult* view = Open(Result("3_0_0_0_0_0_0_0_0"));
    ASSERT_NE(view, nullptr);
    // Step 0 closes the first picker at once. Step 1 answers it and closes the second one, so a
    // cancel is tried at both questions.
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step);
        view->OnBtnWater();
        world.engine.StepPasses(2);
        ASSERT_NE(TopPopup(), nullptr);
        if (step == 1) {
            std::vector<engine::Button*> rows;
            // The popup has other buttons besides its answers. Those with a TextName child are the
            // answer rows, and the third of the five is pressed.
            for (engine::Button* b : TopPopup()->object().GetComponentsInChildren<engine::Button>())
                if (b->object().FindChild("TextName")) rows.push_back(b);
            ASSERT_EQ(rows.size(), 5u) << "five appetite answers";
            rows[2]->onClick().Invoke();
            world.engine.StepPasses(2);
            ASSERT_NE(TopPopup(), nullptr) << "the meal question";
        }
        TopPopup()->GetComponent<PopupSimplePicker>()->OnBtnClose();
        world.engine.StepPasses(3);
        EXPECT_EQ(TopPopup(), nullptr) << "no advice";
    }
}

}  // namespace
