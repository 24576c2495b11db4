/*
 * Drives the editor of a vaccination dose from opening to the stored record and its reminders.
 * OpenDose takes a view type (0 first dose, 1 second), a record to edit or none, and the screen it
 * came from. A test then sets the picks and the date, presses a button, lets the work settle and
 * compares the diary, the answers to the caller, the reminders and the top screen. The clock
 * stands at 2021-06-15 11:00 unless a case moves it, and the expected days follow from that.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "app/device/native/AlarmManager.h"
#include "features/vaccine/ViewVaccineInputVaccine.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "platform/engine/ui/GridLayoutGroup.h"
#include "tests/features/vaccine/VaccineFixture.h"

using namespace vesko;

namespace {

class ViewVaccineInputVaccineTest : public test::VaccineFixture {
protected:
    // Makes the database abort the given kind of write, so a failure takes the same path as a real
    // one. The trigger has one fixed name: a second Refuse needs an Allow before it, and until
    // then each matching write fails.
    void Refuse(const std::string& a_strTrigger) {
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("CREATE TRIGGER refuse " + a_strTrigger +
                                                      " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    void Allow() { ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse")); }
};

// The four cases use the same picks and date, so their stored rows differ in data_3 alone. The day
// goes to data_1, the day with its time to date. New doses log an event and edits do not. Opened
// from the timeline, the save answers without a page index and ends on a new timeline.
TEST_F(ViewVaccineInputVaccineTest, ASaveStoresTheDoseAndAnswersInOrder) {
    struct Case {
        const char* what;
        std::optional<int> viewType;
        bool edit;
        bool fromTimeline;
        const char* order;
        std::vector<std::string> answers;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"new first dose", 0, false, false, "1", {"UPDATED", "PAGEINDEX=12"}, {"V_Finish1st"}},
        {"new second dose", 1, false, false, "2", {"UPDATED", "PAGEINDEX=12"}, {"V_Finish2nd"}},
        {"edited second dose", std::nullopt, true, false, "2", {"UPDATED", "PAGEINDEX=12"}, {}},
        {"edited from the timeline", std::nullopt, true, true, "2", {"UPDATED"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        m_answers.clear();
        // Sets the mark from which Events counts, so the events of earlier cases stay out of the
        // comparison.
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        const int timelinesBefore = m_stubs.Count("ViewTimeline");
        if (c.fromTimeline) {
            nav().PushView("ViewTimeline");
            world.engine.StepPasses(2);
        }
        // Vaccine X2 and place 1 differ from the picks made below, so an edit that kept the old
        // values would be noticed.
        HKeyValueDataNode::Ptr record = c.edit ? AddDose("2021-06-01 09:00:00", "X2", "2", "1") : nullptr;
        ViewVaccineInputVaccine* view = OpenDose(c.viewType, record, c.fromTimeline ? "Timeline" : "");
        ASSERT_NE(view, nullptr);
        // A first dose is refused until its question is answered with yes, which is index 1.
        if (std::string(c.order) == "1") Choose(*view, "BtnIsFirstVaccine", 1);
        Pick(view->m_pickerVaccineItems, "1");
        Pick(view->m_pickerVaccinePlaceItems, "2");
        view->m_dateVaccineDate = DateTime(2021, 6, 14, 15, 30, 0);

        view->OnBtnDone();
        // Looked at before Settle on purpose, while the write has not finished. The timeline on
        // top at the end is therefore a second one, which explains the count of 2.
        if (c.fromTimeline) {
            ASSERT_NE(m_stubs.Last("ViewTimeline"), nullptr);
            EXPECT_FALSE(m_stubs.Last("ViewTimeline")->open()) << "the timeline closes before the write";
        }
        Settle();

        HKeyValueData doses = Doses(7);
        ASSERT_EQ(doses.Count(), 1);
        const HKeyValueDataNode::Ptr dose = doses[0];
        EXPECT_EQ(Field(dose, "type"), "104");
        EXPECT_EQ(Field(dose, "data_1"), "2021-06-14");
        EXPECT_EQ(Field(dose, "data_2"), "1");
        EXPECT_EQ(Field(dose, "data_3"), c.order);
        EXPECT_EQ(Field(dose, "data_4"), "2");
        EXPECT_EQ(Field(dose, "date"), "2021-06-14 15:30:00");
        EXPECT_EQ(Field(dose, "is_modified"), "Y");
        // An edit writes to the same row: the count stays at one and the id is kept.
        if (c.edit) {
            EXPECT_EQ(Field(dose, "_id"), Field(record, "_id"));
        }
        EXPECT_EQ(Answers(), c.answers);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(Toast(), "VIEW_INPUT_VACCINE_TEXT10");
        EXPECT_EQ(m_stubs.Count("ViewTimeline") - timelinesBefore, c.fromTimeline ? 2 : 0);
        EXPECT_EQ(TopViewName(), c.fromTimeline ? "ViewTimeline" : "") << "the editor is gone";
        EXPECT_EQ(ViewVaccineInputVaccine::current(), nullptr);
        // The reopened timeline would otherwise stay on the stack after the case.
        if (c.fromTimeline) {
            nav().PopView("ViewTimeline");
            world.engine.StepPasses(2);
        }
    }
}

// The second press falls into the time in which IsSaving is true and must do nothing. A second run
// would show up in the rows, the answers, the timelines or the events, so all four are compared.
TEST_F(ViewVaccineInputVaccineTest, ASecondDoneWhileTheWriteRunsStoresOneRecordAndAnswersOnce) {
    nav().PushView("ViewTimeline");
    world.engine.StepPasses(2);
    ViewVaccineInputVaccine* view = OpenDose(0, nullptr, "Timeline");
    ASSERT_NE(view, nullptr);
    FillFirst(*view, "1", DateTime(2021, 6, 14, 9, 0, 0));
    view->OnBtnDone();
    view->OnBtnDone();
    EXPECT_TRUE(view->IsSaving());
    Settle();
    EXPECT_EQ(Doses(7).Count(), 1);
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
    EXPECT_EQ(m_stubs.Count("ViewTimeline"), 2) << "one timeline before, one pushed after";
    EXPECT_EQ(Events(), std::vector<std::string>{"V_Finish1st"});
}

// With both picks empty the alert names the vaccine, so that check runs before the one for the
// place. A time equal to now is refused here, although the date picker accepts it. A second dose
// must lie at or after the midnight that follows the first dose's day: with the first on
// 2021-06-10 at 14:00, 23:59 of that day is refused and 00:00 of the 11th is stored.
TEST_F(ViewVaccineInputVaccineTest, TheSaveChecksRunInTheirOrder) {
    AddDose("2021-06-10 14:00:00", "1", "1", "1");
    struct Case {
        const char* what;
        std::optional<int> viewType;
        bool answerYes;
        const char* vaccine;
        const char* place;
        DateTime when;
        const char* alert;  // "" accepted
    };
    const DateTime before(2021, 6, 14, 9, 0, 0);
    const Case cases[] = {
        {"first dose not confirmed", 0, false, "1", "1", before, "VIEW_INPUT_VACCINE_TEXT04"},
        {"no vaccine", 0, true, "", "1", before, "VIEW_INPUT_VACCINE_TEXT09"},
        {"no place", 0, true, "1", "", before, "VIEW_INPUT_VACCINE_TEXT08"},
        {"now", 0, true, "1", "1", {2021, 6, 15, 11, 0, 0}, "over_time"},
        {"second dose on the first dose's day",
         1,
         false,
         "1",
         "1",
         {2021, 6, 10, 23, 59, 0},
         "VIEW_INPUT_VACCINE_TEXT12"},
        {"second dose the next midnight", 1, false, "1", "1", {2021, 6, 11, 0, 0, 0}, ""},
        {"the vaccine check comes before the place check", 1, false, "", "", before,
         "VIEW_INPUT_VACCINE_TEXT09"},
        {"the time check comes before the lower bound",
         1,
         false,
         "1",
         "1",
         {2021, 6, 16, 0, 0, 0},
         "over_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_answers.clear();
        // The accepted case leaves its row behind for the later ones, so each case compares with
        // its own starting count.
        const int before_ = Doses(7).Count();
        ViewVaccineInputVaccine* view = OpenDose(c.viewType);
        ASSERT_NE(view, nullptr);
        if (c.answerYes) Choose(*view, "BtnIsFirstVaccine", 1);
        Pick(view->m_pickerVaccineItems, c.vaccine);
        Pick(view->m_pickerVaccinePlaceItems, c.place);
        view->m_dateVaccineDate = c.when;
        Done(*view);
        EXPECT_EQ(TopPopupMessage(), c.alert);
        if (*c.alert) {
            EXPECT_EQ(TopPopupText("PosBtnText"), "BTN_OK");
            EXPECT_EQ(Doses(7).Count(), before_);
            EXPECT_TRUE(m_answers.empty());
            // A refused save keeps the editor open with the alert above it, so both are closed by
            // hand. After an accepted save the editor is already gone.
            CloseAlerts();
            EXPECT_EQ(TopViewName(), "ViewVaccineInputVaccine");
            nav().PopView();
            world.engine.StepPasses(2);
        } else {
            EXPECT_EQ(Doses(7).Count(), before_ + 1);
        }
    }
}

// Only the second-dose view with a first dose on record gets a lower bound and the block that
// shows that dose. The bound is the midnight after the newest first dose: 2021-06-10 14:00 gives
// 2021-06-11 00:00. In the other cases it is DateTime::MinValue, which excludes no date.
TEST_F(ViewVaccineInputVaccineTest, TheFirstDoseLookupSetsTheBoundAndTheBlock) {
    struct Case {
        const char* what;
        bool firstDose;
        std::optional<int> viewType;
        bool bound;
    };
    const Case cases[] = {
        {"second dose with a first dose", true, 1, true},
        {"second dose without a first dose", false, 1, false},
        {"first dose", true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        if (c.firstDose) {
            AddDose("2021-05-01 10:00:00", "X2", "1", "1");
            AddDose("2021-06-10 14:00:00", "1", "1", "2");  // the newest counts
        }
        ViewVaccineInputVaccine* view = OpenDose(c.viewType);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_dateMin, c.bound ? DateTime(2021, 6, 11, 0, 0, 0) : DateTime::MinValue());
        EXPECT_EQ(Shown(*view, "LayoutT2"), c.bound);
        EXPECT_EQ(Shown(*view, "LayoutT1"), c.viewType == 0);
        if (c.bound) {
            EXPECT_EQ(TextOf(*view, "TextT2Date"), "2021-06-10");
            EXPECT_EQ(TextOf(*view, "TextT2Vaccine"), "ko v1");
            EXPECT_EQ(TextOf(*view, "TextT2Rounds"), "rounds 1");
            EXPECT_EQ(TextOf(*view, "TextT2Place"), "ko p2");
        }
        nav().PopView();
        world.engine.StepPasses(2);
    }
}

// Both handlers refuse a value later than now and accept now itself: 11:00:01 is too late,
// 11:00:00 is not. The first dose on 2021-06-10 also bounds the date picker, so the 10th is
// refused at any hour and the 11th is accepted from midnight.
TEST_F(ViewVaccineInputVaccineTest, ThePickersRefuseTheFutureAndTheDateAlsoTheBound) {
    AddDose("2021-06-10 14:00:00", "1", "1", "1");
    struct Case {
        const char* what;
        bool time;
        DateTime picked;
        const char* alert;
    };
    const Case cases[] = {
        {"date later than now", false, {2021, 6, 15, 11, 0, 1}, "over_time"},
        {"date now", false, {2021, 6, 15, 11, 0, 0}, ""},
        {"date on the first dose's day", false, {2021, 6, 10, 23, 0, 0}, "VIEW_INPUT_VACCINE_TEXT12"},
        {"date the next day", false, {2021, 6, 11, 0, 0, 0}, ""},
        {"time later than now", true, {2021, 6, 15, 11, 1, 0}, "over_time"},
        // The time picker has no lower bound: the save refuses such a time.
        {"time on the first dose's day", true, {2021, 6, 10, 8, 0, 0}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewVaccineInputVaccine* view = OpenDose(1);
        ASSERT_NE(view, nullptr);
        // Kept because a refused pick must leave the earlier date in place, not just show an
        // alert.
        const DateTime before = view->m_dateVaccineDate;
        c.time ? view->OnTimePicked(c.picked) : view->OnDatePicked(c.picked);
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), c.alert);
        EXPECT_EQ(view->m_dateVaccineDate, *c.alert ? before : c.picked);
        if (!*c.alert) {
            EXPECT_EQ(TextOf(*view, "TextDate"), At(c.picked).substr(0, 10));
        }
        CloseAlerts();
        nav().PopView();
        world.engine.StepPasses(2);
    }
}

// The dialog is replaced by a fake that records each request. The test checks both directions: the
// current dose time goes in as the preset, and the answer comes back into the field and into both
// texts.
TEST_F(ViewVaccineInputVaccineTest, TheDateButtonOpensThePickerPresetToTheDose) {
    ViewVaccineInputVaccine* view = OpenDose(0);
    ASSERT_NE(view, nullptr);
    view->m_dateVaccineDate = DateTime(2021, 6, 12, 9, 30, 0);
    view->OnBtnDate();
    world.engine.StepPasses(2);
    ASSERT_EQ(m_hooks.fake().pickers.size(), 1u);
    EXPECT_EQ(m_hooks.fake().pickers[0].dateDefault, DateTime(2021, 6, 12, 9, 30, 0));
    ASSERT_TRUE(m_hooks.fake().AnswerPicker(true, DateTime(2021, 6, 13, 9, 30, 0)));
    world.engine.StepPasses(3);
    EXPECT_EQ(view->m_dateVaccineDate, DateTime(2021, 6, 13, 9, 30, 0));
    EXPECT_EQ(TextOf(*view, "TextDate"), "2021-06-13");
    EXPECT_EQ(TextOf(*view, "TextTime"), "오전 09:30");
}

// A no to the first-dose question, index 0, opens an offer to record a second dose instead.
// Accepting it turns the open editor into the second-dose view, without the question; declining it
// leaves view type 0 and the question visible.
TEST_F(ViewVaccineInputVaccineTest, TheFirstDoseQuestionsNoOffersTheSecondDose) {
    for (bool ok : {true, false}) {
        SCOPED_TRACE(ok ? "moved to the second dose" : "left as it was");
        ViewVaccineInputVaccine* view = OpenDose(0);
        ASSERT_NE(view, nullptr);
        Choose(*view, "BtnIsFirstVaccine", 0);
        EXPECT_EQ(TopPopupMessage(), "VIEW_INPUT_VACCINE_TEXT01");
        EXPECT_EQ(TopPopupText("PosBtnText"), "VIEW_INPUT_VACCINE_TEXT02");
        AnswerAlert(ok);
        EXPECT_EQ(view->m_nViewType, ok ? 1 : 0);
        EXPECT_EQ(Shown(*view, "LayoutT1"), !ok);
        EXPECT_EQ(TextOf(*view, "TextBox"), ok ? "box 2" : "box 1");
        EXPECT_EQ(view->m_dateMin, DateTime::MinValue()) << "no first-dose lookup";
        nav().PopView();
        world.engine.StepPasses(2);
    }
}

// The order stored in the record decides the view, not the view type passed in: a record of order
// 2 opened with type 0 becomes the second-dose view. An edited first dose shows its question
// already answered with yes and locked, so that it cannot be turned into a second dose there.
TEST_F(ViewVaccineInputVaccineTest, AnEditedDoseShowsItsValues) {
    struct Case {
        const char* what;
        const char* order;
        std::optional<int> viewType;
    };
    const Case cases[] = {
        {"first dose", "1", std::nullopt},
        {"second dose opened as a first", "2", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        ViewVaccineInputVaccine* view =
            OpenDose(c.viewType, AddDose("2021-06-01 15:10:00", "X2", c.order, "2"));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_nViewType, std::string(c.order) == "2" ? 1 : 0);
        EXPECT_TRUE(Shown(*view, "BtnTrash"));
        EXPECT_EQ(TextOf(*view, "TextDate"), "2021-06-01");
        EXPECT_EQ(TextOf(*view, "TextTime"), "오후 03:10");
        EXPECT_EQ(TextOf(*view, "TextVaccintType"), "ko vX2");
        EXPECT_EQ(TextOf(*view, "TextVaccinePlace"), "ko p2");
        ToggleButtonSelector* question = Group(*view, "BtnIsFirstVaccine");
        ASSERT_NE(question, nullptr);
        if (std::string(c.order) == "1") {
            EXPECT_EQ(question->SelectedIndex(), 1);
            EXPECT_FALSE(question->GetInteractable());
        } else {
            EXPECT_TRUE(question->GetInteractable());
        }
        nav().PopView();
        world.engine.StepPasses(2);
    }
    ViewVaccineInputVaccine* view = OpenDose(0);
    ASSERT_NE(view, nullptr);
    EXPECT_FALSE(Shown(*view, "BtnTrash")) << "a new dose has nothing to delete";
    EXPECT_EQ(TextOf(*view, "TextVaccintType"), "VIEW_INPUT_VACCINE_TEXT23");
}

TEST_F(ViewVaccineInputVaccineTest, BadInputIsReadAsDocumented) {
    // A view type other than 0 or 1 is a first dose.
    ViewVaccineInputVaccine* view = OpenDose(5);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nViewType, 0);
    // A row without ID is left out of the picker; the others keep the data-set order.
    ASSERT_EQ(view->m_pickerVaccineItems.size(), 2u);
    EXPECT_EQ(view->m_pickerVaccineItems[0]->Label, "ko v1");
    EXPECT_EQ(view->m_pickerVaccineItems[1]->Label, "ko vX2");
    EXPECT_EQ(view->m_pickerVaccinePlaceItems.size(), 2u);
    nav().PopView();
    world.engine.StepPasses(2);

    // A record of another type closes the screen.
    ASSERT_TRUE(diary().FromMDDataString(
        R"({"_id":"90","baby_id":"7","type":"4","date":"2021-06-01 10:00:00","last_update_de":"2021-06-01 10:00:00"})"));
    // The result is null because the editor closed itself while OpenDose was stepping. The caller
    // gets no answer in this case.
    ViewVaccineInputVaccine* other = OpenDose(std::nullopt, diary().GetMDDataItems(4, 7)[0]);
    world.engine.StepPasses(3);
    EXPECT_EQ(other, nullptr);
    EXPECT_NE(TopViewName(), "ViewVaccineInputVaccine");
    EXPECT_TRUE(m_answers.empty());
}

// The diary keeps the vaccine id as the text it is, while the message carries a number. X2 does
// not parse, so the record holds X2 and the queued params hold 0.
TEST_F(ViewVaccineInputVaccineTest, AVaccineIdThatIsNoIntegerIsStoredAndArmedAsZero) {
    ViewVaccineInputVaccine* view = OpenDose(0);
    ASSERT_NE(view, nullptr);
    FillFirst(*view, "X2", DateTime(2021, 6, 14, 9, 0, 0));
    Done(*view);
    EXPECT_EQ(Field(Doses(7)[0], "data_2"), "X2");
    const std::vector<std::string> queue = Queue();
    ASSERT_FALSE(queue.empty());
    EXPECT_NE(queue[0].find(R"("vaccine_type":"0")"), std::string::npos) << queue[0];
}

// Reminders stand at 10:00 on days 1 to 7 after the dose's day, whatever the hour of the dose, and
// just those still ahead are armed. For a dose on 2021-06-12 day 3 is 2021-06-15 10:00: with the
// clock at 11:00 it has passed and day 4 is the first, at 09:00 day 3 still is. For a dose on
// 2021-06-07 day 7 fell on the 14th, so nothing is armed.
TEST_F(ViewVaccineInputVaccineTest, TheSaveArmsTheDaysStillAhead) {
    struct Case {
        const char* what;
        DateTime now;
        DateTime dose;
        int firstDay;  // 0: none
    };
    const Case cases[] = {
        {"today before 10:00", {2021, 6, 15, 11, 0, 0}, {2021, 6, 15, 8, 0, 0}, 1},
        {"today after 10:00", {2021, 6, 15, 11, 0, 0}, {2021, 6, 15, 10, 30, 0}, 1},
        {"3 days ago, now after 10:00", {2021, 6, 15, 11, 0, 0}, {2021, 6, 12, 9, 0, 0}, 4},
        {"3 days ago, now before 10:00", {2021, 6, 15, 9, 0, 0}, {2021, 6, 12, 8, 0, 0}, 3},
        {"8 days ago", {2021, 6, 15, 11, 0, 0}, {2021, 6, 7, 9, 0, 0}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        m_now = c.now;
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        // The message queue is kept outside md_data, so emptying the table does not clear it.
        DataManager::SetString("START_POPUP_MESSAGE", "");
        m_side->ClearCalls();
        ViewVaccineInputVaccine* view = OpenDose(0);
        ASSERT_NE(view, nullptr);
        FillFirst(*view, "1", c.dose);
        Done(*view);

        std::vector<std::string> sent;
        std::vector<std::string> queued;
        // A firstDay of 0 starts the loop at 8, past its end, so both lists of expected lines stay
        // empty.
        for (int d = c.firstDay == 0 ? 8 : c.firstDay; d <= 7; ++d) {
            const DateTime day = DateTime(c.dose.Year(), c.dose.Month(), c.dose.Day(), 10, 0, 0).AddDays(d);
            // The id joins the child and the day: child 7 uses 200008 for day 1 up to 200014 for
            // day 7. A reminder can thus be found again without storing its id.
            const std::string id = std::to_string(7 + 200000 + d);
            sent.push_back("set " + id + " " + At(day));
            queued.push_back(id + " " + At(day) +
                             R"( ViewVaccineInputReview2 {"baby_id":"7","baby_name":"a","day":")" +
                             std::to_string(d) + R"(","vaccine_type":"1","vaccine_order":"1"})");
        }
        std::vector<std::string> got = Sent();
        // Cancels that a save sends are left out, because this comparison is about what gets
        // armed.
        std::erase_if(got, [](const std::string& a_line) { return a_line.rfind("cancel", 0) == 0; });
        EXPECT_EQ(got, sent);
        EXPECT_EQ(Queue(), queued);
        const std::string state = DataManager::GetString("LATEST_ALARM_COVID_VACCINE_7");
        // The case before this one left a state behind, so the empty text shows that a save with
        // no day ahead clears it. Otherwise last_date is day 7 at 10:00, also when the first days
        // were skipped.
        if (c.firstDay == 0) {
            EXPECT_EQ(state, "");
        } else {
            HKeyValueData json = HKeyValueData::FromJsonString(state);
            EXPECT_EQ(json["date"].Value(), At(c.dose));
            EXPECT_EQ(json["last_date"].Value(),
                      At(DateTime(c.dose.Year(), c.dose.Month(), c.dose.Day(), 10, 0, 0).AddDays(7)));
            EXPECT_EQ(json["vaccine_order"].Value(), "1");
        }
    }
}

// One record is saved three times: twice with the same date, then with a later one. The queue must
// hold one line per remaining day after each save, 200010 to 200014 for the 13th and 200009 to
// 200014 for the 14th, with nothing left from the save before.
TEST_F(ViewVaccineInputVaccineTest, ASaveAgainLeavesOneMessagePerDay) {
    HKeyValueDataNode::Ptr record = AddDose("2021-06-13 09:00:00", "1", "2", "1");
    for (const DateTime& when :
         {DateTime(2021, 6, 13, 9, 0, 0), DateTime(2021, 6, 13, 9, 0, 0), DateTime(2021, 6, 14, 9, 0, 0)}) {
        SCOPED_TRACE(At(when));
        ViewVaccineInputVaccine* view = OpenDose(std::nullopt, Doses(7)[0]);
        ASSERT_NE(view, nullptr);
        view->m_dateVaccineDate = when;
        Done(*view);
        const std::vector<std::string> queue = Queue();
        std::vector<std::string> ids;
        for (const std::string& line : queue) ids.push_back(line.substr(0, line.find(' ')));
        std::vector<std::string> expected;
        // For the 13th day 2 was today at 10:00 and has passed, so day 3 is the first. For the
        // 14th day 1 has passed and day 2 is the first. Both fall on 2021-06-16 at 10:00.
        const int first = when.Day() == 13 ? 3 : 2;  // now is 2021-06-15 11:00
        for (int d = first; d <= 7; ++d) expected.push_back(std::to_string(200007 + d));
        EXPECT_EQ(ids, expected);
        const std::string day = At(DateTime(when.Year(), when.Month(), when.Day(), 10, 0, 0).AddDays(first));
        ASSERT_FALSE(queue.empty());
        // A queue line begins with the id, a space and a date of 19 characters.
        EXPECT_EQ(queue[0].substr(queue[0].find(' ') + 1, 19), day) << "the date change moved the days";
    }
    EXPECT_EQ(Doses(7).Count(), 1);
}

TEST_F(ViewVaccineInputVaccineTest, DeletingEitherDoseCancelsAllSevenDays) {
    // The other dose's reminders go too: they are kept per child.
    HKeyValueDataNode::Ptr first = AddDose("2021-06-01 09:00:00", "1", "1", "1");
    // Armed as order 2, while the record to be deleted is order 1. Day 1 was at 10:00 today and
    // had passed at 11:00, so it was not set, yet its id is cancelled with the other six.
    AlarmManager::SetCovidVaccineAlarm(DateTime(2021, 6, 14, 9, 0, 0), 7, "a", 1, 2);
    // An unrelated message that has to survive the delete.
    model().DataCache.AddStartPopupMessage(999, m_now, m_now.AddHours(1), "other", "", "", "", "");
    // Takes the calls made by arming out of the record, so the comparison below sees just the
    // cancels.
    Sent();
    ViewVaccineInputVaccine* view = OpenDose(std::nullopt, first);
    ASSERT_NE(view, nullptr);
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "really_delete");
    EXPECT_EQ(TopPopupText("Title"), "warning");
    AnswerAlert(true);

    EXPECT_EQ(Doses(7).Count(), 0);
    // With the last argument true the query returns deleted rows too: the record is still in the
    // table and only marked.
    HKeyValueData all = diary().GetMDDataItems(104, 7, {}, "order by date desc", true);
    ASSERT_EQ(all.Count(), 1);
    EXPECT_EQ(Field(all[0], "is_delete"), "1");
    std::vector<std::string> cancels;
    for (int d = 1; d <= 7; ++d) cancels.push_back("cancel " + std::to_string(200007 + d));
    EXPECT_EQ(Sent(), cancels);
    ASSERT_EQ(Queue().size(), 1u);
    EXPECT_EQ(Queue()[0].substr(0, 4), "999 ");
    EXPECT_EQ(DataManager::GetString("LATEST_ALARM_COVID_VACCINE_7"), "");
    EXPECT_EQ(Answers(), std::vector<std::string>{"DELETED+UPDATED"});
    EXPECT_EQ(Toast(), "TEXT_DELETED");
    EXPECT_NE(TopViewName(), "ViewVaccineInputVaccine");
}

// The dose, the answers and the open screen are checked together, because a no must return to the
// editor as if the button had not been pressed.
TEST_F(ViewVaccineInputVaccineTest, ADeleteAnsweredNoKeepsEverything) {
    ViewVaccineInputVaccine* view = OpenDose(std::nullopt, AddDose("2021-06-13 09:00:00", "1", "1", "1"));
    ASSERT_NE(view, nullptr);
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    AnswerAlert(false);
    EXPECT_EQ(Doses(7).Count(), 1);
    EXPECT_TRUE(m_answers.empty());
    EXPECT_EQ(TopViewName(), "ViewVaccineInputVaccine");
}

// A new dose is written by an INSERT, which the trigger aborts. Reminders and answers depend on a
// stored row, so neither may appear. The inputs stay in the open editor, and the second Done after
// Allow needs no new picks.
TEST_F(ViewVaccineInputVaccineTest, AFailedWriteArmsNothingAndAnswersNothing) {
    nav().PushView("ViewTimeline");
    world.engine.StepPasses(2);
    ViewVaccineInputVaccine* view = OpenDose(0, nullptr, "Timeline");
    ASSERT_NE(view, nullptr);
    FillFirst(*view, "1", DateTime(2021, 6, 14, 9, 0, 0));
    Refuse("BEFORE INSERT ON md_data");
    Done(*view);
    EXPECT_EQ(TopPopupMessage(), "COMMON_ERROR_ALERT_ERROR");
    EXPECT_EQ(Doses(7).Count(), 0);
    EXPECT_TRUE(m_answers.empty());
    EXPECT_TRUE(Queue().empty());
    EXPECT_TRUE(Sent().empty());
    EXPECT_EQ(TopViewName(), "ViewVaccineInputVaccine");
    EXPECT_FALSE(view->IsSaving()) << "the parent may try again";
    CloseAlerts();

    Allow();
    Done(*view);
    EXPECT_EQ(Doses(7).Count(), 1);
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
    // The first timeline was closed before the failed write and not reopened by it. Just the
    // successful save pushes one, which makes two in all.
    EXPECT_EQ(m_stubs.Count("ViewTimeline"), 2);
    EXPECT_EQ(TopViewName(), "ViewTimeline");
}

// The timeline is closed before the write, so after a failure there is none under the editor to
// return to. Going back must therefore push a new one, while the caller gets no answer because
// nothing was stored.
TEST_F(ViewVaccineInputVaccineTest, LeavingAfterAFailedWriteReopensTheTimeline) {
    nav().PushView("ViewTimeline");
    world.engine.StepPasses(2);
    ViewVaccineInputVaccine* view = OpenDose(0, nullptr, "Timeline");
    ASSERT_NE(view, nullptr);
    FillFirst(*view, "1", DateTime(2021, 6, 14, 9, 0, 0));
    Refuse("BEFORE INSERT ON md_data");
    Done(*view);
    CloseAlerts();
    view->OnBtnBack();
    world.engine.StepPasses(3);
    EXPECT_EQ(m_stubs.Count("ViewTimeline"), 2);
    EXPECT_EQ(TopViewName(), "ViewTimeline");
    EXPECT_TRUE(m_answers.empty());
}

TEST_F(ViewVaccineInputVaccineTest, OtherLanguagesWidenTheFirstDoseGrid) {
    for (int language : {0, 1}) {
        SCOPED_TRACE(language);
        world.fake().ints["LANGUAGE_TYPE"] = language;
        // Makes the language be read again, so that the value set on the line above takes effect
        // within the same test.
        Language::ResetForTests();
        ViewVaccineInputVaccine* view = OpenDose(1);
        ASSERT_NE(view, nullptr);
        HDicMark* grid = view->DicMarks["LayoutInfoT2"];
        ASSERT_NE(grid, nullptr);
        auto* layout = grid->object().GetComponent<engine::GridLayoutGroup>();
        ASSERT_NE(layout, nullptr);
        // Compares both ways: the cell must be 864 by 60 for language 1 and must not be for
        // language 0.
        EXPECT_EQ(layout->cellSize().x == 864 && layout->cellSize().y == 60, language == 1);
        EXPECT_EQ(view->m_pickerVaccineItems[0]->Label, language == 1 ? "en v1" : "ko v1");
        nav().PopView();
        world.engine.StepPasses(2);
    }
}

// Runs the vaccine and the place picker through the same steps, with a pointer to the button's
// method in each case. The colour selector of the text tells a placeholder, index 0, from a chosen
// value, index 1, so it has to change together with the label.
TEST_F(ViewVaccineInputVaccineTest, ThePickersChooseOneRowAndShowIt) {
    ViewVaccineInputVaccine* view = OpenDose(0);
    ASSERT_NE(view, nullptr);
    struct Case {
        const char* what;
        void (ViewVaccineInputVaccine::*open)();
        const char* title;
        const char* text;
        size_t row;
        const char* label;
    };
    const Case cases[] = {
        {"vaccine", &ViewVaccineInputVaccine::OnBtnVaccineType, "VIEW_INPUT_VACCINE_TEXT09",
         "TextVaccintType", 1, "ko vX2"},
        {"place", &ViewVaccineInputVaccine::OnBtnVaccinePlace, "VIEW_INPUT_VACCINE_TEXT08",
         "TextVaccinePlace", 0, "ko p1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HDicMark* mark = view->DicMarks[c.text];
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(mark->hColorSelector(), nullptr);
        EXPECT_EQ(mark->hColorSelector()->SelectedIndex(), 0) << "the placeholder's colour";
        (view->*c.open)();
        world.engine.StepPasses(2);
        HPopup* popup = TopPopup();
        ASSERT_NE(popup, nullptr);
        PopupPicker* picker = popup->GetComponent<PopupPicker>();
        ASSERT_NE(picker, nullptr);
        EXPECT_EQ(popup->Params.GetString("Title").value_or(""), c.title);
        // The reference goes to the editor's own list. Setting Check on one of its items before
        // the picker's Done is therefore enough to choose that row.
        const PopupPicker::ItemList& rows = c.text == std::string("TextVaccintType")
                                                ? view->m_pickerVaccineItems
                                                : view->m_pickerVaccinePlaceItems;
        rows[c.row]->Check = true;
        picker->OnBtnDone();
        world.engine.StepPasses(3);
        EXPECT_EQ(TextOf(*view, c.text), c.label);
        EXPECT_EQ(mark->hColorSelector()->SelectedIndex(), 1);
    }
}

// The data set is emptied before the editor opens, because the lists are filled on opening. The
// button must then do nothing instead of showing an empty picker. The first-dose question is
// answered and the time is valid, so the save gets as far as the missing vaccine.
TEST_F(ViewVaccineInputVaccineTest, WithoutTheListsNoPickerOpensAndTheSaveIsRefused) {
    model().Data.Set("VACCINE", HKeyValueData());
    ViewVaccineInputVaccine* view = OpenDose(0);
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_pickerVaccineItems.empty());
    view->OnBtnVaccineType();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopup(), nullptr);
    Choose(*view, "BtnIsFirstVaccine", 1);
    view->m_dateVaccineDate = DateTime(2021, 6, 14, 9, 0, 0);
    Done(*view);
    EXPECT_EQ(TopPopupMessage(), "VIEW_INPUT_VACCINE_TEXT09");
}

}  // namespace
