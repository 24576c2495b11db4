// The report editor in the running application, opened from the report list: where a new report starts,
// which episode it closes, the checks of "BtnMake" in their order, the day pickers, and what an edit keeps.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "tests/features/report/ReportWorld.h"

using namespace vesko;

namespace {

// The cases share the running application's database and navigation stack, so what one leaves
// behind can be seen by the next. Hence the titles of their own, the clearing of tables and the
// way back to the main screen between rounds.
class PopupReportTest : public test::ReportWorld {
protected:
    // The reports of child 7 stored under the title. A case's own title: the report of an earlier case,
    // cleared here, may still come back with the main screen's download of what the report detail uploaded.
    static std::vector<HKeyValueDataNode::Ptr> ReportsTitled(const std::string& a_strTitle) {
        HKeyValueData rows = AppData::current().dbFever->GetReportDataItems(7);
        std::vector<HKeyValueDataNode::Ptr> out;
        for (int i = 0; i < rows.Count(); ++i)
            if (rows[i] && Field(rows[i], "data_3") == a_strTitle) out.push_back(rows[i]);
        return out;
    }
    // The one report stored under the title.
    static HKeyValueDataNode::Ptr OnlyReport(const std::string& a_strTitle) {
        // A wrong count is only recorded here, because a fatal assertion cannot be used in a
        // function that returns a value. With no match the caller gets null and has to stop
        // itself.
        const std::vector<HKeyValueDataNode::Ptr> rows = ReportsTitled(a_strTitle);
        EXPECT_EQ(rows.size(), 1u) << a_strTitle;
        return rows.empty() ? nullptr : rows[0];
    }
    // Closes the popups first, then the views down to the root, and waits until the report list is
    // really gone, so that the next round does not meet the old one.
    void BackToMain() {
        nav().PopPopupAll(true);
        while (nav().GetViewCount() > 1) nav().PopView(true);
        world.StepFrames(5);
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewMain" && !ViewReport::current(); }));
    }
};

TEST_F(PopupReportTest, ANewReportStartsAtTheOpenEpisodeOfFourDaysAndClosesItAtItsEnd) {
    struct Case {
        const char* name;
        double episodeHoursAgo;  // 0: none
        // When true, the episode is seeded with an end 20 hours ago instead of an empty one. It
        // has no effect in a row without an episode.
        bool episodeClosed;
        int pickStartDaysAgo;  // -1: as opened
        int pickEndDaysAgo;    // -1: as opened
        int startDaysAgo;      // the start day shown at opening
        bool closed;           // the episode is closed by the report
        // Set: the report covers the one moment this many seconds after the episode's start.
        std::optional<int> atEpisodeStartPlus;
    };
    // The editor looks back four days: an episode of 48 hours ago is found, one of 120 hours is
    // not. To close it, the report must also end at or after the episode's start, so an end picked
    // 3 days ago leaves an episode of 2 days ago open. The last two rows pin that edge: the exact
    // second closes it, one second earlier does not.
    const Case cases[] = {
        {"no episode", 0, false, -1, -1, 0, false, {}},
        {"an open episode of 2 days ago", 48, false, -1, -1, 2, true, {}},
        {"a closed episode within 4 days is left alone", 30, true, -1, -1, 0, false, {}},
        {"an episode of 5 days ago is not found", 120, false, -1, -1, 0, false, {}},
        {"a report ending before the open episode's start", 48, false, 4, 3, 2, false, {}},
        {"a report ending at the open episode's start to the second", 48, false, -1, -1, 2, true, 0},
        {"a report ending a second before the open episode's start", 48, false, -1, -1, 2, false, -1},
    };
    // Counts up before use, so the first round has 901. The number serves as episode id and also
    // makes the report title unique.
    int id = 900;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The condition holds for every row, so md_data is emptied and no episode of an earlier
        // round can be found by this one's editor.
        ASSERT_TRUE(AppData::current().dbFever->DeleteQuery("1=1", "md_data"));
        ASSERT_NE(OpenList(), nullptr);
        // Seeded under the list: the main screen closes an open episode without readings when it refreshes.
        const std::string episodeId = std::to_string(++id);
        const std::string closedAt = HString::ToDateTimeToA(HTime::Now().AddHours(-20));
        if (c.episodeHoursAgo > 0) SeedEpisode(episodeId, c.episodeHoursAgo, c.episodeClosed ? closedAt : "");
        // The exact moment of opening cannot be known, so it is held between this reading and a
        // later one.
        const DateTime beforeOpen = HTime::Now();
        PopupReport* popup = OpenEditor();
        ASSERT_NE(popup, nullptr);
        const DateTime opened = popup->m_dateEndDate;
        EXPECT_GE(opened, beforeOpen) << "the end starts at the opening time";
        EXPECT_LE(opened, HTime::Now());
        EXPECT_EQ(DetailTextOf(*popup, "TextStartDate"), Day(c.startDaysAgo));
        EXPECT_EQ(DetailTextOf(*popup, "TextEndDate"), Day(0));
        EXPECT_EQ(DetailTextOf(*popup, "TextBtnMake"), L("create_report"));
        const std::string title = "Fever week " + std::to_string(id);
        TypeTitle(*popup, title);
        // 0 would be a real pick, today, which is why -1 stands for leaving the day as it was
        // opened.
        if (c.pickStartDaysAgo >= 0) PickDay(*popup, "BtnStartDate", Midnight(c.pickStartDaysAgo));
        if (c.pickEndDaysAgo >= 0) PickDay(*popup, "BtnEndDate", Midnight(c.pickEndDaysAgo));
        std::string from = Day(c.pickStartDaysAgo >= 0 ? c.pickStartDaysAgo : c.startDaysAgo);
        std::string to = Day(c.pickEndDaysAgo >= 0 ? c.pickEndDaysAgo : 0);
        if (c.atEpisodeStartPlus) {
            // The start is read back from the stored text rather than worked out again from the
            // hours, so the offset of 0 or -1 seconds counts from the very second that was saved.
            const auto began = HString::TryParseDateTime(Field(Stored(episodeId), "data_1"));
            ASSERT_TRUE(began.has_value());
            // The start moves along, so that the days stay in order whatever the time of day.
            popup->m_dateStartDate = popup->m_dateEndDate = began->AddSeconds(*c.atEpisodeStartPlus);
            // The first ten characters of a date-time text are its day, the form in which the
            // report keeps its period.
            from = to = HString::ToDateTimeToA(popup->m_dateEndDate).substr(0, 10);
        }
        // Taken before the press, because the editor closes after a successful save and its fields
        // can no longer be read.
        const DateTime end = popup->m_dateEndDate;

        bool detailOverPopup = false;
        ASSERT_TRUE(Press(*popup, "BtnMake"));
        // The condition also keeps a record: at each step it notes whether the detail was on top
        // while the editor was still open. A check made only after the wait would miss such a
        // moment.
        ASSERT_TRUE(world.StepUntil([&] {
            const bool editorOpen = world.TopPopup() == "PopupReport";
            detailOverPopup = detailOverPopup || (world.TopView() == "ViewReportDetail" && editorOpen);
            return world.TopView() == "ViewReportDetail" && !editorOpen;
        }));
        EXPECT_FALSE(detailOverPopup) << "the detail opens after the editor has closed";

        HKeyValueDataNode::Ptr report = OnlyReport(title);
        ASSERT_NE(report, nullptr);
        EXPECT_EQ(Field(report, "type"), "5");
        EXPECT_EQ(Field(report, "data_3"), title);
        EXPECT_EQ(Field(report, "data_1"), from);
        EXPECT_EQ(Field(report, "data_2"), to);
        ViewReportDetail* detail = AwaitDetail();
        ASSERT_NE(detail, nullptr);
        for (const char* key : {"data_1", "data_2", "data_3", "date"})
            EXPECT_EQ(Field(detail->m_dataItem, key), Field(report, key))
                << "the detail shows the saved report";

        if (c.episodeHoursAgo > 0) {
            const std::string stored = Field(Stored(episodeId), "data_2");
            // If the report did not close the episode, its end must be what was seeded: closedAt
            // for one already ended, empty for an open one.
            if (c.closed)
                EXPECT_EQ(stored, HString::ToDateTimeToA(end)) << "the end day at the opening time of day";
            else
                EXPECT_EQ(stored, c.episodeClosed ? closedAt : "");
        }
        BackToMain();
    }
}

TEST_F(PopupReportTest, MakeChecksTheTitleFirstThenEachDayThenTheirOrder) {
    struct Case {
        const char* name;
        const char* title;
        double startDays;  // days from now (+ ahead)
        double endDays;
        const char* refusal;  // "" when made
    };
    // Rows with more than one fault show the order of the checks. The first has no title, a start
    // ahead and an end before the start, yet only the title is reported; the second has a start
    // that is both ahead and after the end, and the time is reported. The fifth shows that start
    // and end are compared by day, not by time of day.
    const Case cases[] = {
        {"no title even with wrong days", "", 1, -2, "null_title"},
        {"a start tomorrow", "T", 1, 0, "over_time"},
        {"an end tomorrow", "T", -1, 1, "over_time"},
        {"a start after the end", "T", -1, -3, "msg_check_date"},
        {"a start later in the day than the end, same day", "T", -2.0 / 24, -3.0 / 24, ""},
        {"a period ending today", "T", -2, 0, ""},
    };
    ASSERT_NE(OpenList(), nullptr);
    int made = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(AppData::current().dbFever->DeleteQuery("1=1", "md_data"));
        PopupReport* popup = OpenEditor();
        ASSERT_NE(popup, nullptr);
        // A title of the case's own, so that only its report is counted.
        const std::string title = *c.title ? c.title + std::to_string(made++) : "";
        TypeTitle(*popup, title);
        const DateTime opened = popup->m_dateEndDate;
        // The dates are set on the popup itself, past the pickers, which refuse a later day on
        // their own and would keep these values from ever reaching "BtnMake".
        popup->m_dateStartDate = opened.AddDays(c.startDays);
        if (c.endDays != 0) popup->m_dateEndDate = opened.AddDays(c.endDays);
        // Offsets of two and three hours can fall on different days: at 02:30 they give 00:30
        // today and 23:30 yesterday. Fixed hours of yesterday, 15:00 and 14:00, keep the case on
        // one day whenever it runs.
        if (std::string(c.name) == "a start later in the day than the end, same day") {
            // Both on one day before now, the start an hour later in the day.
            const DateTime day = Midnight(1);
            popup->m_dateStartDate = day.AddHours(15);
            popup->m_dateEndDate = day.AddHours(14);
        }
        world.StepFrames(5);
        ASSERT_TRUE(Press(*popup, "BtnMake"));
        if (*c.refusal) {
            EXPECT_EQ(TopAlert(), L(c.refusal));
            AnswerAlert(true);
            EXPECT_EQ(world.TopPopup(), "PopupReport") << "stays open";
            EXPECT_EQ(ReportsTitled(title).size(), 0u);
            // A refused editor stays open, so it is closed by hand before the next round opens its
            // own.
            popup->OnBtnClose();
            world.StepFrames(3);
            continue;
        }
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportDetail"; }));
        EXPECT_EQ(ReportsTitled(title).size(), 1u);
        nav().PopView(true);
        // The next round opens its editor from this list, so the list has to be on top and built
        // again first.
        ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    }
}

TEST_F(PopupReportTest, ThePickersRefuseALaterDayAndCancelChangesNothing) {
    ASSERT_NE(OpenList(), nullptr);
    PopupReport* popup = OpenEditor();
    ASSERT_NE(popup, nullptr);
    const DateTime start = popup->m_dateStartDate;
    // The picker keeps the time of day it was opened with, so tomorrow's day is later than now.
    PickDay(*popup, "BtnStartDate", Midnight(-1));
    EXPECT_EQ(TopAlert(), L("over_time"));
    AnswerAlert(true);
    EXPECT_EQ(popup->m_dateStartDate, start);
    EXPECT_EQ(DetailTextOf(*popup, "TextStartDate"), Day(0));

    // The end now lies three days before the start, and the picker accepts it: the order of the
    // two days is checked only when the report is made.
    PickDay(*popup, "BtnEndDate", Midnight(3));
    EXPECT_EQ(DetailTextOf(*popup, "TextEndDate"), Day(3));
    // The day handed to the picker was a midnight, so an hour equal to the opening's shows that
    // nothing but the day was taken over.
    EXPECT_EQ(popup->m_dateEndDate.Hour(), start.Hour()) << "the day changes, the time of day stays";

    ASSERT_TRUE(Press(*popup, "BtnStartDate"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopPopup() == "PopupDatePicker"; }));
    PopupDatePicker* picker = TopPopup()->GetComponent<PopupDatePicker>();
    // Another day is set before the cancel, so a cancel that still applied it would show as six
    // days ago.
    picker->m_pickerDate->SetDate(Midnight(6));
    picker->OnBtnCancel();
    world.StepFrames(3);
    EXPECT_EQ(DetailTextOf(*popup, "TextStartDate"), Day(0));

    // The back key closes the editor without an answer and saves nothing.
    world.BackKey();
    ASSERT_TRUE(world.StepUntil([&] { return !PopupReport::current(); }));
    EXPECT_EQ(world.TopView(), "ViewReport");
    EXPECT_EQ(AppData::current().dbFever->GetReportDataItems(7).Count(), 0);
}

TEST_F(PopupReportTest, AnEditKeepsTheCreationTimeTheShareFieldsAndTheEpisode) {
    // Filled well beyond title and days, so that the comparison of the untouched fields at the end
    // has real values to lose.
    SeedReport("-5", "Old title", Day(6), Day(4), "H1", "North", 600,
               {{"data_4", "http://files/Exported/x.dat"}, {"data_7", R"({"name":"Ari"})"}});
    SeedReport("-6", "Broken", "yesterday", "", "", "", 700);
    // Read from the database before any editing, so the later comparison is between two stored
    // states.
    const HKeyValueDataNode::Ptr before = Stored("-5");
    ASSERT_NE(OpenList(), nullptr);
    // The rows are tapped by position below, so their order is fixed here: index 0 is the readable
    // report, index 1 the one with broken days.
    ASSERT_EQ(RowIds(), (std::vector<std::string>{"-5", "-6"}));
    SeedEpisode("950", 24);

    // A report whose days do not read opens on today.
    ASSERT_TRUE(TapRow(*Rows()[1], "BtnModify"));
    ASSERT_TRUE(world.StepUntil([&] { return PopupReport::current() != nullptr; }));
    world.StepFrames(2);
    EXPECT_EQ(DetailTextOf(*PopupReport::current(), "TextStartDate"), Day(0));
    EXPECT_EQ(DetailTextOf(*PopupReport::current(), "TextEndDate"), Day(0));
    PopupReport::current()->OnBtnClose();
    ASSERT_TRUE(world.StepUntil([&] { return !PopupReport::current(); }));

    ASSERT_TRUE(TapRow(*Rows()[0], "BtnModify"));
    ASSERT_TRUE(world.StepUntil([&] { return PopupReport::current() != nullptr; }));
    world.StepFrames(2);
    PopupReport* popup = PopupReport::current();
    EXPECT_EQ(popup->Title(), "Old title");
    EXPECT_EQ(DetailTextOf(*popup, "TextStartDate"), Day(6));
    EXPECT_EQ(DetailTextOf(*popup, "TextEndDate"), Day(4));
    EXPECT_EQ(DetailTextOf(*popup, "TextBtnMake"), L("edit_report"));
    EXPECT_EQ(popup->m_dateEndDate.Hour(), 0) << "edit mode reads the days at midnight";
    TypeTitle(*popup, "New title");
    // The period now runs from six days ago to today and covers the start of the open episode of
    // 24 hours ago. A new report with this end would close that episode, which makes the check on
    // "950" meaningful.
    PickDay(*popup, "BtnEndDate", Midnight(0));
    ASSERT_TRUE(Press(*popup, "BtnMake"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportDetail"; }));

    const HKeyValueDataNode::Ptr after = Stored("-5");
    EXPECT_EQ(Field(after, "data_3"), "New title");
    EXPECT_EQ(Field(after, "data_1"), Day(6));
    EXPECT_EQ(Field(after, "data_2"), Day(0));
    for (const char* key : {"date", "data_4", "data_5", "data_6", "data_7"})
        EXPECT_EQ(Field(after, key), Field(before, key)) << key;
    EXPECT_EQ(Field(Stored("950"), "data_2"), "") << "an edit never closes an episode";
    EXPECT_EQ(AppData::current().dbFever->GetReportDataItems(7).Count(), 2) << "no new report";

    nav().PopView(true);
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReport" && ListBuilt(); }));
    // The row's text is looked at again because the list was built before the edit and showed the
    // old title.
    EXPECT_NE(RowText(*Rows()[0]).find("New title"), std::string::npos) << "the list was read again";
}

TEST_F(PopupReportTest, AFailedSaveKeepsTheEditorOpenTheEpisodeOpenAndTheReportAsItWas) {
    SeedReport("5001", "Old title", Day(6), Day(4));
    ASSERT_NE(OpenList(), nullptr);
    // Open and 30 hours old, so a new report ending now would close it if its save went through.
    SeedEpisode("950", 30);
    {
        // Report writes fail as long as this object lives. The end of the block lifts the refusal,
        // and the press after it can save.
        RefusedReportWrites refused;
        PopupReport* popup = OpenEditor();
        ASSERT_NE(popup, nullptr);
        TypeTitle(*popup, "New");
        ASSERT_TRUE(Press(*popup, "BtnMake"));
        ASSERT_TRUE(world.StepUntil([&] { return TopAlert() == L("COMMON_ERROR_ALERT_ERROR"); }));
        AnswerAlert(true);
        EXPECT_EQ(world.TopPopup(), "PopupReport") << "the new report is not lost unseen";
        EXPECT_EQ(Field(Stored("950"), "data_2"), "") << "no episode closed for a report not saved";
        popup->OnBtnClose();
        world.StepFrames(3);

        // The second half repeats the failure for an edit, where a stored report could be damaged
        // as well.
        ASSERT_TRUE(TapRow(*Rows()[0], "BtnModify"));
        ASSERT_TRUE(
            world.StepUntil([&] { return PopupReport::current() && world.TopPopup() == "PopupReport"; }));
        world.StepFrames(2);
        TypeTitle(*PopupReport::current(), "Changed");
        ASSERT_TRUE(Press(*PopupReport::current(), "BtnMake"));
        ASSERT_TRUE(world.StepUntil([&] { return TopAlert() == L("COMMON_ERROR_ALERT_ERROR"); }));
        AnswerAlert(true);
        // Looks at the record held by the list row itself: an editor that wrote the new title into
        // it before saving would leave the list showing something never stored.
        EXPECT_EQ(Field(*Rows()[0]->Params.TryGet<HKeyValueDataNode::Ptr>("DataItem"), "data_3"), "Old title")
            << "the list's record is as stored";
        // Pressing again under the same refusal shows that the first failure left the button
        // working and that the alert comes back.
        ASSERT_TRUE(Press(*PopupReport::current(), "BtnMake"));
        ASSERT_TRUE(world.StepUntil([&] { return TopAlert() == L("COMMON_ERROR_ALERT_ERROR"); }));
        AnswerAlert(true);
    }
    // Still the same editor with "Changed" typed in, so the retry needs no new input.
    ASSERT_TRUE(Press(*PopupReport::current(), "BtnMake"));
    ASSERT_TRUE(world.StepUntil([&] { return world.TopView() == "ViewReportDetail"; }));
    EXPECT_EQ(Field(Stored("5001"), "data_3"), "Changed") << "a retry saves";
    // One report in all: the edit replaced 5001, and the refused new report left nothing behind.
    EXPECT_EQ(AppData::current().dbFever->GetReportDataItems(7).Count(), 1);
}

}  // namespace
