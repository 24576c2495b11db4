/*
 * Checks the symptom hub: what it shows for the child's latest fever episode, which screens its
 * buttons open, and when it refreshes. Episodes are written to the diary as records, and the hub
 * reads them when it opens or when a report answers that something was updated. Stub screens take
 * the place of the popups and the timeline, so a test can count openings and send the answers
 * itself. The tutorial is switched off for the fixture and switched on again by its own test.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/settings/DataManager.h"
#include "features/fever/ViewSymptomMgt.h"
#include "tests/features/fever/NoteFixture.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

class ViewSymptomMgtTest : public test::NoteFixture {
protected:
    // Without the stored skip a tutorial popup would come up shortly after the hub and lie above
    // the popups that the tests look for.
    ViewSymptomMgtTest() { DataManager::SetInt("TUTORIAL_04_SKIP", 1); }

    ViewSymptomMgt* OpenHub() {
        HView* view = Navigation::current()->PushView("ViewSymptomMgt");
        world.engine.StepPasses(2);
        return view ? view->object().GetComponent<ViewSymptomMgt>() : nullptr;
    }
    // Record type 7 holds the start in data_1 and the end in data_2; an empty end means that the
    // episode is still open. A closed one ends six hours after its start, so two days ago at 10:05
    // runs until 16:05 that day.
    void AddEpisode(double a_dDaysAgo, bool a_bClosed) {
        const std::string start = HString::ToDateTimeToA(m_now.AddDays(-a_dDaysAgo));
        AddRecord(7, start,
                  R"("data_1":")" + start + R"(","data_2":")" +
                      (a_bClosed ? HString::ToDateTimeToA(m_now.AddDays(-a_dDaysAgo).AddHours(6)) : "") +
                      "\"");
    }
    // Looks at the parent of the date text, since the whole line is switched and not the text
    // alone. A missing text counts as not shown.
    static bool FeverLineShown(ViewSymptomMgt& a_hub) {
        engine::Text* t = a_hub.Texts["TextFeverStartDate"];
        return t && t->object().parent()->activeSelf();
    }
    static bool ReportShown(ViewSymptomMgt& a_hub) {
        return a_hub.DicMarks["ReportButtonArea"]->object().activeSelf();
    }
};

TEST_F(ViewSymptomMgtTest, TheFeverStartAndTheReportShowOnlyForAnOpenEpisodeOfTheLastFourDays) {
    struct Row {
        const char* what;
        double daysAgo;  // below 0: no episode
        bool closed;
        bool shown;
    };
    // Each of the middle rows changes one thing against the first: the episode is closed, or it is
    // older than four days. Either is enough to hide both the line and the report.
    const Row rows[] = {
        {"open, two days ago", 2, false, true},
        {"closed, two days ago", 2, true, false},
        {"open, five days ago", 5, false, false},
        {"none", -1, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        if (row.daysAgo >= 0) AddEpisode(row.daysAgo, row.closed);
        ViewSymptomMgt* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(FeverLineShown(*hub), row.shown);
        EXPECT_EQ(ReportShown(*hub), row.shown);
        if (row.shown) {
            // The fixture's clock less two days, written with the Korean word for the morning
            // before the hour.
            EXPECT_EQ(TextOf(*hub, "TextFeverStartDate"), "2026-12-16 오전 10:05");
        }
        hub->OnBtnBack();
        world.engine.StepPasses(3);
        EXPECT_EQ(ViewSymptomMgt::current(), nullptr) << "the back button closes the hub";
    }
}

TEST_F(ViewSymptomMgtTest, TheVaccinationEntryIsOnlyForKorea) {
    for (const char* locale : {"us", "kr"}) {
        SCOPED_TRACE(locale);
        SetLocale(locale);
        ViewSymptomMgt* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        // Asks for the button's own state, so a hidden parent would not pass for a hidden button.
        EXPECT_EQ(hub->Buttons["BtnVaccine"]->object().activeSelf(), std::string(locale) == "kr");
        hub->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewSymptomMgtTest, EachEntryOpensItsScreenAndASavedNoteOpensTheTimeline) {
    struct Row {
        const char* button;
        const char* opens;
    };
    const Row rows[] = {{"BtnToday", "PopupInputToday"},
                        {"BtnSymptom", "PopupSymptom"},
                        {"BtnVaccine", "PopupVaccination"},
                        {"BtnHospital", "PopupInputHospital"}};
    // Must come before the hub opens, or the opening event would be missed. The comparison is with
    // the whole list, so a second event would fail it too.
    StartAnalytics();
    ViewSymptomMgt* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    EXPECT_EQ(Events(), std::vector<std::string>{"P_SymptomMemo"});
    for (const Row& row : rows) {
        SCOPED_TRACE(row.button);
        // New stubs for each button start the counts at zero, so one timeline opening per row can
        // be expected.
        test::StubScreens stubs;
        stubs.Add(*Navigation::current(), row.opens);
        stubs.Add(*Navigation::current(), "ViewTimeline");
        Press(*hub, row.button);
        ASSERT_EQ(stubs.Count(row.opens), 1);
        test::StubOpening* opening = stubs.Last(row.opens);
        // Empty parameters stand for a popup closed without saving. The same opening is answered a
        // second time below, now as updated, and only that may bring up the timeline.
        EXPECT_TRUE(opening->Answer("Callback", HParams::Create())) << "a popup with a callback";
        world.engine.StepPasses(2);
        EXPECT_EQ(stubs.Count("ViewTimeline"), 0) << "closing without a save opens nothing";
        EXPECT_TRUE(opening->AnswerUpdated());
        world.engine.StepPasses(2);
        EXPECT_EQ(stubs.Count("ViewTimeline"), 1);
        opening->Close();
        // Both stubs are closed so that the next button is pressed with the hub on top again.
        stubs.Last("ViewTimeline")->Close();
        world.engine.StepPasses(2);
    }
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "ViewTimeline");
    Press(*hub, "BtnTimeline");
    EXPECT_EQ(stubs.Count("ViewTimeline"), 1);
}

TEST_F(ViewSymptomMgtTest, TheReportIsConfirmedFirstAndAMadeReportRefreshesTheHub) {
    ViewSymptomMgt* hub = OpenHub();
    ASSERT_NE(hub, nullptr);
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "PopupReport");
    Press(*hub, "BtnReport");
    EXPECT_EQ(TopMessage(), "ko make a report");
    EXPECT_EQ(TopPopup()->Params.GetString("Title").value_or(""), "ko sure");
    // Dismisses the alert without an answer. The second press then goes through the confirmation,
    // so the two counts differ by the confirmation alone.
    Navigation::current()->PopPopup();
    world.engine.StepPasses(2);
    EXPECT_EQ(stubs.Count("PopupReport"), 0) << "not without the confirmation";

    Press(*hub, "BtnReport");
    ConfirmTopAlert();
    ASSERT_EQ(stubs.Count("PopupReport"), 1);
    // Written while the hub is open. The line stays hidden at first, which shows that the hub does
    // not follow the diary by itself; the report's updated answer makes it read again.
    AddEpisode(1, false);
    EXPECT_FALSE(FeverLineShown(*hub));
    EXPECT_TRUE(stubs.Last("PopupReport")->AnswerUpdated());
    world.engine.StepPasses(2);
    EXPECT_TRUE(FeverLineShown(*hub)) << "refreshed";
    EXPECT_TRUE(ReportShown(*hub));
}

TEST_F(ViewSymptomMgtTest, TheTutorialOpensAfterATenthUnlessSkipped) {
    for (const bool skip : {false, true}) {
        SCOPED_TRACE(skip);
        // Overrides the value set by the fixture, in both directions. The stub is registered
        // before the hub opens, because the tutorial comes by a timer and not by a press.
        DataManager::SetInt("TUTORIAL_04_SKIP", skip ? 1 : 0);
        test::StubScreens stubs;
        stubs.Add(*Navigation::current(), "PopupTutorial");
        ViewSymptomMgt* hub = OpenHub();
        ASSERT_NE(hub, nullptr);
        EXPECT_EQ(stubs.Count("PopupTutorial"), 0) << "not at once";
        world.engine.te().StepSeconds(0.2);
        world.engine.StepPasses(2);
        ASSERT_EQ(stubs.Count("PopupTutorial"), skip ? 0 : 1);
        if (!skip) {
            EXPECT_EQ(stubs.Last("PopupTutorial")->bag().GetInt("Index"), 4);
            stubs.Last("PopupTutorial")->Close();
        }
        hub->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

}  // namespace
