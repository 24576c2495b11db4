/*
 * Drives the three-page questionnaire of ViewInputTemp through its buttons and popups, then checks
 * what the screen shows and which rows reach the diary. A save writes a reading (type 1), a test
 * record (101) and a daily record (102) that share one group_id. Rows that should prefill answers
 * are seeded before the view opens; the test then walks pages 0, 1 and 2 and confirms an alert to
 * start the save. Loops that seed or save rows clear the records at the start of each case,
 * because the fixture and its diary outlive a single case.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/fever/ViewInputTemp.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "framework/ui/pickers/PopupPicker.h"
#include "framework/ui/pickers/PopupSimplePicker.h"
#include "framework/ui/widgets/HColorSelector.h"
#include "tests/features/fever/CovidQuestionnaireFixture.h"

using namespace vesko;

namespace {

// The members checked below map to questions as follows. In type 101, data_1 is L101, data_2 is
// L102 and data_3 the test date. In type 102, data_1 is L11 with its date in data_2, data_3 is L13
// with country ids in data_4 and its date in data_5, data_6 lists the symptoms and data_7 is L22.
class ViewInputTempCovidTest : public test::CovidQuestionnaireFixture {
protected:
    // The newest record of the type.
    static HKeyValueDataNode::Ptr Newest(int a_nType) { return Rows(a_nType)[0]; }
    // Counts back from the fixture's m_now, so a seeded record's age is measured against a fixed
    // point rather than the machine's clock.
    std::string DaysAgo(double a_dDays) const { return At(m_now.AddDays(-a_dDays)); }
};

// With no rows to prefill from, answers start at -1 and dates at the fixture's day, 2026-12-18.
// The save then shows what an unanswered question becomes: the test record keeps -1, while the
// daily record's L22 is stored as 0.
TEST_F(ViewInputTempCovidTest, FirstUseAsksEverythingAfreshAndStoresTheTestAnswersAsUnanswered) {
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    for (const char* q : {"BtnSelL101", "BtnSelL102", "BtnSelL11", "BtnSelL13", "BtnSelL22"})
        EXPECT_EQ(view->CovidAnswer(q), -1) << q;
    // Colour state 1 marks a date as set, so today's date counts as a given answer from the start.
    // State 0 is the unset look, which the second page refuses.
    for (const char* t : {"TextDateCovid", "TextL12", "TextL15"}) {
        EXPECT_EQ(Text(*view, t), "2026-12-18") << t;
        EXPECT_EQ(ColorState(*view, t), 1) << t;
    }
    EXPECT_EQ(view->CovidPage(), 0);
    EXPECT_FALSE(Shown(*view, "L102"));
    EXPECT_FALSE(Shown(*view, "L103"));
    EXPECT_EQ(Text(*view, "TextBtnDone"), "t next");
    // LayoutSymptom00 is where symptoms carried over from an earlier daily record go, so without
    // such a record it and its title stay hidden and the other title has its first-time wording.
    EXPECT_FALSE(OnItsPage(*view, "LayoutSymptom00"));
    EXPECT_FALSE(OnItsPage(*view, "TextSymptomTitle01"));
    EXPECT_EQ(Text(*view, "TextSymptomTitle02"), "t covid_q21");
    ASSERT_EQ(view->m_ltSymptomToggleItems.size(), 6u) << "one button per symptom";
    for (const auto& b : view->m_ltSymptomToggleItems) EXPECT_FALSE(b->On());
    // The leading digit of the id picks the layout here: 101 goes to 01, 205 to 02 and 301 to 03.
    // Id 207 breaks that pattern and ends up in 03, which is the fallback for a group that isn't
    // recognised.
    EXPECT_EQ(Symptom(*view, "101")->object().parent()->name(), "LayoutSymptom01");
    EXPECT_EQ(Symptom(*view, "205")->object().parent()->name(), "LayoutSymptom02");
    EXPECT_EQ(Symptom(*view, "301")->object().parent()->name(), "LayoutSymptom03");
    EXPECT_EQ(Symptom(*view, "207")->object().parent()->name(), "LayoutSymptom03") << "an unknown group";

    // The reading is checked before the page turns, so the view must still be on page 0 after the
    // alert. This is why other tests call SetTemperature before their first Next.
    Next(*view);
    EXPECT_EQ(TopPopupMessage(), "t null_fever") << "no reading yet";
    CloseAlerts();
    EXPECT_EQ(view->CovidPage(), 0);

    ToLastPage(*view);
    EXPECT_EQ(Text(*view, "TextBtnDoneP3"), "t input_ok");
    ASSERT_TRUE(ConfirmAndWait(*view));
    const HKeyValueDataNode::Ptr test = Newest(101);
    const HKeyValueDataNode::Ptr daily = Newest(102);
    const HKeyValueDataNode::Ptr reading = Newest(1);
    ASSERT_TRUE(test && daily && reading);
    EXPECT_EQ(Member(test, "data_1"), "-1");
    EXPECT_EQ(Member(test, "data_2"), "-1");
    EXPECT_EQ(Member(test, "data_3"), "2026-12-18");
    EXPECT_EQ(Member(daily, "data_1"), "0");
    EXPECT_EQ(Member(daily, "data_3"), "0");
    EXPECT_EQ(Member(daily, "data_4"), "");
    EXPECT_EQ(Member(daily, "data_6"), "");
    EXPECT_EQ(Member(daily, "data_7"), "0");
    EXPECT_EQ(Member(reading, "data_1"), "37.5");
    EXPECT_EQ(Member(reading, "data_3"), "") << "the questionnaire stores no source";
    // The shared group_id is what later lets an edit or a delete find the companions of a reading,
    // so all three records must carry the same one.
    for (const auto& row : {test, daily}) {
        EXPECT_EQ(Member(row, "group_id"), Member(reading, "group_id")) << "one entry";
        EXPECT_EQ(Member(row, "date"), Member(reading, "date"));
    }
    // Local ids count down as records are made: the daily record first, then the test, then the reading.
    EXPECT_GT(std::stoll(Member(daily, "_id")), std::stoll(Member(test, "_id")));
    EXPECT_GT(std::stoll(Member(test, "_id")), std::stoll(Member(reading, "_id")));
}

// The trigger makes the database refuse one record type at a time. When 101 is refused, the daily
// record has already had its turn, so the retry must not add a second one.
TEST_F(ViewInputTempCovidTest, AFailedCompanionWriteStopsTheSaveAndARetryWritesEachRecordOnce) {
    for (const char* type : {"102", "101"}) {
        SCOPED_TRACE(type);
        ClearRecords();
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        ToLastPage(*view);
        // RAISE(ABORT) makes the INSERT itself fail, so the view meets a real database error. The
        // trigger stays in the database until it is dropped, and it has to be gone before the
        // retry.
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
            std::string("CREATE TRIGGER refuse BEFORE INSERT ON md_data WHEN NEW.type=") + type +
            " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
        Next(*view);
        // rfind with position 0 matches only at the start of the text, so this is a prefix test;
        // the rest of the message holds the reading and the symptoms.
        ASSERT_EQ(TopPopupMessage().rfind("t covid_text31", 0), 0u);
        AnswerAlert(true);
        // The save runs on after the alert is answered, so the test steps the world until the
        // error shows, then drains the workers. Counting rows earlier could pass only because a
        // write was still pending.
        ASSERT_TRUE(world.StepUntil([] { return TopPopupMessage() == "t COMMON_ERROR_ALERT_ERROR"; }));
        world.engine.DrainWorkers();
        EXPECT_EQ(Rows(1).Count(), 0) << "no reading after a failed companion record";
        EXPECT_EQ(ViewInputTemp::current(), view) << "the entry stays for another try";
        CloseAlerts();
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
        ASSERT_TRUE(ConfirmAndWait(*view));
        // One row of each type holds for both refused types: a record written in the first try is
        // not repeated, and the refused one is made up for.
        EXPECT_EQ(Rows(102).Count(), 1);
        EXPECT_EQ(Rows(101).Count(), 1);
        EXPECT_EQ(Rows(1).Count(), 1);
    }
}

// A daily record 15 days old is ignored and one from yesterday is used. Both cases seed the same
// fields, so the age alone decides whether the answers, dates, countries and symptoms come back.
TEST_F(ViewInputTempCovidTest, ADailyRecordOfTheLastFortnightPrefillsTheSecondAndThirdPages) {
    struct Case {
        const char* what;
        double daysAgo;
        bool used;
    };
    const Case cases[] = {{"fifteen days old", 15, false}, {"from yesterday", 1, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        // Each symptom entry is id-degree, with a third part for kinds that have a box. "205-2"
        // thus gives "Throat(2)" and "101-3-Y" gives "Cough(3)" with its box ticked. The lists are
        // deliberately out of order, 5 before 3 and 205 before 101, so the save below can show
        // that they are put in order.
        AddRecord(102, DaysAgo(c.daysAgo),
                  R"("data_1":"1","data_2":"2026-12-15","data_3":"1","data_4":"5,3","data_5":"2026-12-10",)"
                  R"("data_6":"205-2,101-3-Y","data_7":"1")");
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CovidAnswer("BtnSelL11"), c.used ? 1 : -1);
        EXPECT_EQ(view->CovidAnswer("BtnSelL13"), c.used ? 1 : -1);
        EXPECT_EQ(view->CovidAnswer("BtnSelL22"), c.used ? 1 : -1);
        // The suffix counts days from the stored date to the fixture's day: 15 to 18 December is D
        // + 3, and 10 to 18 December is D + 8. A date that was not carried over has no suffix.
        EXPECT_EQ(Text(*view, "TextL12"), c.used ? "2026-12-15  (D + 3)" : "2026-12-18");
        EXPECT_EQ(Text(*view, "TextL15"), c.used ? "2026-12-10  (D + 8)" : "2026-12-18");
        EXPECT_EQ(Text(*view, "TextL14"), c.used ? "Alpha, Bravo" : "t txt_select");
        EXPECT_EQ(ColorState(*view, "TextL14"), c.used ? 1 : 0);
        EXPECT_EQ(OnItsPage(*view, "LayoutSymptom00"), c.used);
        EXPECT_EQ(Text(*view, "TextSymptomTitle02"), c.used ? "t covid_q24" : "t covid_q21");
        ToggleButton* throat = Symptom(*view, "205");
        ToggleButton* cough = Symptom(*view, "101");
        ASSERT_TRUE(throat && cough);
        EXPECT_EQ(throat->On(), c.used);
        EXPECT_EQ(throat->GetText(), c.used ? "Throat(2)" : "Throat");
        EXPECT_EQ(cough->GetText(), c.used ? "Cough(3)" : "Cough");
        // A carried-over symptom moves out of its own group into LayoutSymptom00, so the button's
        // parent differs between the cases.
        EXPECT_EQ(throat->object().parent()->name(), c.used ? "LayoutSymptom00" : "LayoutSymptom02");
        if (c.used) {
            // The first test shows that ToLastPage leaves unanswered L11 and L13 stored as 0. Both
            // are therefore set to yes again here, so that the prefilled countries belong to a yes
            // when the record is saved.
            ToLastPage(*view);
            Answer(*view, "BtnSelL11", 1);
            Back(*view);
            Answer(*view, "BtnSelL13", 1);
            Next(*view);
            ASSERT_TRUE(ConfirmAndWait(*view));
            const HKeyValueDataNode::Ptr daily = Newest(102);
            EXPECT_EQ(Member(daily, "data_6"), "101-3-Y,205-2") << "in button order, the box carried over";
            EXPECT_EQ(Member(daily, "data_4"), "3,5") << "in list order";
            EXPECT_EQ(Rows(102).Count(), 2) << "a new entry writes a new daily record";
        } else {
            // One back is enough because the view is still on page 0; the passes let the close run
            // before the next case opens a view.
            view->OnBtnBack();
            world.engine.StepPasses(2);
        }
    }
}

// Unlike daily records, test records have no age limit: the one used is 200 days old. The
// 300-day-old record differs in its answers and date, so a view that picked the wrong row would be
// noticed.
TEST_F(ViewInputTempCovidTest, TheTestAnswersCarryOverFromTheNewestTestRecordOfAnyAge) {
    struct Case {
        const char* what;
        const char* fields;
        int q1, q2;
        const char* date;
    };
    // A stored 10 in data_2 reads back as answer 0, and m_bIsFullRec stays false because the
    // marker belongs to the old entry. The stored date is taken only in the cases where L101 is
    // yes. One unreadable field drops the whole record: "yes" in data_1 leaves L102 at -1 although
    // data_2 is a good 1, and the older record is not tried instead.
    const Case cases[] = {
        {"a positive test", R"("data_1":"1","data_2":"1","data_3":"2026-05-01")", 1, 1, "2026-05-01"},
        {"the marker of a new entry is only its answer",
         R"("data_1":"1","data_2":"10","data_3":"2026-06-01")", 1, 0, "2026-06-01"},
        {"no second answer", R"("data_1":"0","data_2":"-1","data_3":"2026-05-01")", 0, -1, "2026-12-18"},
        {"fields that do not read", R"("data_1":"yes","data_2":"1","data_3":"2026-05-01")", -1, -1,
         "2026-12-18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        AddRecord(101, DaysAgo(300), R"("data_1":"0","data_2":"0","data_3":"2026-01-01")");
        AddRecord(101, DaysAgo(200), c.fields);
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CovidAnswer("BtnSelL101"), c.q1);
        EXPECT_EQ(view->CovidAnswer("BtnSelL102"), c.q2);
        EXPECT_EQ(Shown(*view, "L102"), c.q1 == 1);
        EXPECT_EQ(Text(*view, "TextDateCovid"), c.date);
        EXPECT_FALSE(view->m_bIsFullRec);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// The held record is the newest test record, the one the view prefills from, and it doesn't count
// as an earlier positive. The question comes up when another positive exists with no negative or
// confirmed end after it.
TEST_F(ViewInputTempCovidTest, ANegativeTestAfterPositivesAsksWhetherItConfirmsTheEnd) {
    struct Record {
        double daysAgo;
        const char* d1;
        const char* d2;
        const char* d3;
    };
    struct Case {
        const char* what;
        std::vector<Record> records;
        bool asked;
    };
    // Compare the negative at 15 days with the one at 30, both against the positive at 20 days.
    // The one at 15 days came later and closes that positive, so nothing is asked; the one at 30
    // days came earlier and changes nothing. A 10 closes it just as a 0 does.
    const Case cases[] = {
        {"no earlier test", {}, false},
        {"a single positive, which is the held one", {{10, "1", "1", "2026-12-08"}}, false},
        {"another positive besides the held one",
         {{20, "1", "1", "2026-11-28"}, {10, "1", "1", "2026-12-08"}},
         true},
        {"a negative after that positive",
         {{20, "1", "1", "2026-11-28"}, {15, "1", "0", "2026-12-02"}, {10, "1", "1", "2026-12-08"}},
         false},
        {"a confirmed end after that positive",
         {{20, "1", "1", "2026-11-28"}, {15, "1", "10", "2026-12-02"}, {10, "1", "1", "2026-12-08"}},
         false},
        {"a negative before that positive",
         {{30, "1", "0", "2026-11-10"}, {20, "1", "1", "2026-11-28"}, {10, "1", "1", "2026-12-08"}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        for (const Record& r : c.records)
            AddRecord(101, DaysAgo(r.daysAgo),
                      std::string(R"("data_1":")") + r.d1 + R"(","data_2":")" + r.d2 + R"(","data_3":")" +
                          r.d3 + "\"");
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        view->SetTemperature(37.5f, "");
        Answer(*view, "BtnSelL101", 1);
        Answer(*view, "BtnSelL102", 0);
        Next(*view);
        PlainPage1(*view);
        Next(*view);
        // The question is raised on leaving page 1, so the view still shows page 1 while it waits
        // for the answer; with nothing to ask it goes straight to page 2.
        EXPECT_EQ(TopPopupMessage(), c.asked ? "t covid_q41" : "");
        EXPECT_EQ(view->CovidPage(), c.asked ? 1 : 2);
        CloseAlerts();
        // Page 2 needs three backs: to 1, to 0, then closed. Where the question was raised the
        // view is on page 1 and two would do.
        view->OnBtnBack();
        view->OnBtnBack();
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Two positives are seeded so that the question is sure to appear. No leaves page 1 open and the
// flag unset; yes turns the page and makes the save store 10 instead of 0 in data_2.
TEST_F(ViewInputTempCovidTest, YesToTheConfirmationStoresTheMarkerAndNoStaysOnTheSecondPage) {
    for (const bool yes : {false, true}) {
        SCOPED_TRACE(yes ? "yes" : "no");
        ClearRecords();
        AddRecord(101, DaysAgo(20), R"("data_1":"1","data_2":"1","data_3":"2026-11-28")");
        AddRecord(101, DaysAgo(10), R"("data_1":"1","data_2":"1","data_3":"2026-12-08")");
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        view->SetTemperature(37.5f, "");
        // L101 needs no press here: it is already yes, carried over from the newest test record.
        Answer(*view, "BtnSelL102", 0);
        Next(*view);
        PlainPage1(*view);
        Next(*view);
        ASSERT_EQ(TopPopupMessage(), "t covid_q41");
        AnswerAlert(yes);
        if (!yes) {
            EXPECT_EQ(view->CovidPage(), 1);
            EXPECT_FALSE(view->m_bIsFullRec);
            view->OnBtnBack();
            view->OnBtnBack();
            world.engine.StepPasses(2);
            continue;
        }
        EXPECT_EQ(view->CovidPage(), 2);
        ASSERT_TRUE(ConfirmAndWait(*view));
        EXPECT_EQ(Member(Newest(101), "data_2"), "10");
        EXPECT_EQ(Member(Newest(101), "data_1"), "1");
    }
}

// A date is demanded only with a yes to its question, and a country only with a yes to L13, which
// is why "both no" passes without a country. Each incomplete row lacks exactly one thing, so a
// failure points at the check concerned.
TEST_F(ViewInputTempCovidTest, TheSecondPageAsksForEveryAnswerDateAndCountry) {
    struct Case {
        const char* what;
        int l11;
        bool l12Set;
        int l13;
        bool country;
        bool l15Set;
        bool complete;
    };
    const Case cases[] = {
        {"L11 unanswered", -1, true, 0, false, true, false},
        {"L11 yes without its date", 1, false, 0, false, true, false},
        {"L13 unanswered", 0, true, -1, false, true, false},
        {"L13 yes without a country", 0, true, 1, false, true, false},
        {"L13 yes without its date", 0, true, 1, true, false, false},
        {"both no", 0, true, 0, false, true, true},
        {"both yes with dates and a country", 1, true, 1, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        view->SetTemperature(37.5f, "");
        Next(*view);
        ASSERT_EQ(view->CovidPage(), 1);
        // A negative value in the table means the question is left alone, which keeps it at the
        // unanswered -1 it opened with.
        if (c.l11 >= 0) Answer(*view, "BtnSelL11", c.l11);
        if (c.l13 >= 0) Answer(*view, "BtnSelL13", c.l13);
        // The date text stays as it is; only the colour state goes to 0. The page goes by that
        // state, so a visible date still counts as missing.
        if (!c.l12Set) view->Texts["TextL12"]->object().GetComponent<HColorSelector>()->Select(0);
        if (!c.l15Set) view->Texts["TextL15"]->object().GetComponent<HColorSelector>()->Select(0);
        if (c.country) {
            // Ticks the item directly instead of going through the picker popup, so
            // OnUpdateViewCovid has to be called to make the view take the change in.
            view->m_ltPickerCountryItems[0]->Check = true;
            view->OnUpdateViewCovid();
        }
        Next(*view);
        EXPECT_EQ(TopPopupMessage(), c.complete ? "" : "t INPUT_ALL_ITEM");
        EXPECT_EQ(view->CovidPage(), c.complete ? 2 : 1);
        CloseAlerts();
        for (int i = 0; i < 3; ++i) view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// L22 is hidden and not needed until a symptom is on. The confirmation text is the reading with
// its unit, then the symptoms, or the "none" text when there are none.
TEST_F(ViewInputTempCovidTest, TheLastPageNeedsItsQuestionOnlyWithASymptomAndListsTheSymptoms) {
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    ToLastPage(*view);
    EXPECT_FALSE(Shown(*view, "BottomButton"));
    EXPECT_FALSE(Shown(*view, "LayoutBottomP3"));
    EXPECT_TRUE(Shown(*view, "BtnDoneP3"));
    Next(*view);
    EXPECT_EQ(TopPopupMessage(), "t covid_text31 37.5t C / t none");
    AnswerAlert(false);
    EXPECT_TRUE(view->initialised()) << "no stays";

    // 206 goes on at once, while 108 first asks for a number. They are pressed in the reverse of
    // button order, so the summary "Diarrhoea(2), Chills" proves that it follows the buttons and
    // not the presses.
    PressSymptom(*view, "206");
    PressSymptom(*view, "108");
    TypeNumber("2", false);
    EXPECT_TRUE(Shown(*view, "LayoutBottomP3"));
    // With symptoms on and L22 still unanswered, the save is refused before the confirmation
    // appears.
    Next(*view);
    EXPECT_EQ(TopPopupMessage(), "t INPUT_ALL_ITEM");
    CloseAlerts();
    EXPECT_EQ(view->CovidPage(), 2);
    Answer(*view, "BtnSelL22", 1);
    Next(*view);
    EXPECT_EQ(TopPopupMessage(), "t covid_text31 37.5t C / Diarrhoea(2), Chills") << "in button order";
    AnswerAlert(false);
}

TEST_F(ViewInputTempCovidTest, EachSymptomKindTakesItsDegreeAsTheRecordStoresIt) {
    // Type and TypeChecked enter a number, the latter with the popup's box ticked. Pick and PickH
    // choose a level from a list, and Pick also checks the labels offered. Plain needs only the
    // press, Twice presses again to switch the symptom off, and Cancel leaves the number popup
    // without an answer.
    enum class Act { Type, TypeChecked, Pick, PickH, Plain, Twice, Cancel };
    struct Case {
        const char* id;
        Act act;
        const char* input;
        const char* label;
        const char* stored;
    };
    // Follow "101" with 3 and the box ticked: the label gets "(3)" and the record "101-3-Y". A
    // degree of 0 is stored but not shown in the label, and text that is not a number counts as 0.
    // Kind 108 has no box, so its entry ends after the degree. For picked levels only the leading
    // number is kept: "2 : hard " becomes 2.
    const Case cases[] = {
        {"101", Act::TypeChecked, "3", "Cough(3)", "101-3-Y"},
        {"101", Act::TypeChecked, "0", "Cough", "101-0-Y"},
        {"101", Act::Type, "0", "Cough", "101-0-N"},
        {"101", Act::Type, "many", "Cough", "101-0-N"},
        {"108", Act::Type, "4", "Diarrhoea(4)", "108-4"},
        {"301", Act::Pick, "2 : hard ", "Breath(2)", "301-2"},
        {"205", Act::PickH, "2\nvery sore", "Throat(2)", "205-2"},
        {"206", Act::Plain, "", "Chills", "206-1"},
        {"206", Act::Twice, "", "Chills", ""},
        {"101", Act::Cancel, "", "Cough", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.id) + " " + c.stored);
        ClearRecords();
        ViewInputTemp* view = OpenQV();
        ASSERT_NE(view, nullptr);
        ToLastPage(*view);
        PressSymptom(*view, c.id);
        switch (c.act) {
            case Act::Type:
                TypeNumber(c.input, false);
                break;
            case Act::TypeChecked:
                TypeNumber(c.input, true);
                break;
            case Act::Pick:
                EXPECT_EQ(PickerLabels(), (std::vector<std::string>{"3 : worst", "2 : hard ", "1 : light"}));
                PickLevel<PopupSimplePicker>(c.input);
                break;
            case Act::PickH:
                PickLevel<PopupSimplePicker>(c.input);
                break;
            case Act::Plain:
                break;
            case Act::Twice:
                // The second press turns the symptom off again without a popup, and nothing of it
                // is left in data_6.
                PressSymptom(*view, c.id);
                break;
            case Act::Cancel:
                ASSERT_NE(TopPopupScript<PopupInputText>(), nullptr);
                TopPopupScript<PopupInputText>()->OnBtnCancel();
                world.engine.StepPasses(2);
                break;
        }
        ToggleButton* button = Symptom(*view, c.id);
        EXPECT_EQ(button->GetText(), c.label);
        EXPECT_EQ(button->On(), std::string(c.stored) != "");
        // L22 is required only while a symptom is on, so the cases that end with the symptom off
        // can save without it.
        if (button->On()) Answer(*view, "BtnSelL22", 0);
        ASSERT_TRUE(ConfirmAndWait(*view));
        EXPECT_EQ(Member(Newest(102), "data_6"), c.stored);
    }
}

// The order of the labels is not the order of the ids: Alpha has id 3 and Kilo, ten places further
// down, has id 4. The screen shows labels while data_4 stores ids.
TEST_F(ViewInputTempCovidTest, TheCountryPickerTakesUpToTenInTheLanguagesOrder) {
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    view->SetTemperature(37.5f, "");
    Next(*view);
    Answer(*view, "BtnSelL11", 0);
    Answer(*view, "BtnSelL13", 1);
    EXPECT_TRUE(Shown(*view, "L14"));
    EXPECT_TRUE(Shown(*view, "L15"));
    ASSERT_TRUE(Press(*view, "BtnSelectL14"));
    world.engine.StepPasses(3);
    auto* picker = TopPopupScript<PopupPicker>();
    ASSERT_NE(picker, nullptr);
    EXPECT_EQ(picker->SelectCount(), 10);
    EXPECT_EQ(picker->Params.GetString("Title").value_or(""), "t txt_select");
    EXPECT_TRUE(picker->Params.GetBool("UseSearch"));
    std::vector<std::string> labels;
    for (const auto& item : picker->m_listItems) labels.push_back(item->Label);
    EXPECT_EQ(labels, (std::vector<std::string>{"Alpha", "Bravo", "Charlie", "Delta", "Echo", "Foxtrot",
                                                "Golf", "Hotel", "India", "Juliet", "Kilo", "Lima"}));
    // Kilo is ticked before Alpha, yet the text reads "Alpha, Kilo", so the result follows the
    // list and not the order of ticking.
    picker->m_listItems[10]->Check = true;  // Kilo, id 4
    picker->m_listItems[0]->Check = true;   // Alpha, id 3
    picker->OnBtnDone();
    world.engine.StepPasses(2);
    EXPECT_EQ(Text(*view, "TextL14"), "Alpha, Kilo");
    EXPECT_EQ(ColorState(*view, "TextL14"), 1);
    Next(*view);
    ASSERT_EQ(view->CovidPage(), 2);
    ASSERT_TRUE(ConfirmAndWait(*view));
    EXPECT_EQ(Member(Newest(102), "data_4"), "3,4");
    EXPECT_EQ(Member(Newest(102), "data_3"), "1");
    EXPECT_EQ(Member(Newest(102), "data_5"), "2026-12-18");
}

// The same view serves all cases, so their order matters: each refused date comes before the
// accepted one for that field, since the text expected after a refusal is the opening date. With
// the fixture's day at 18 December, the 19th is refused.
TEST_F(ViewInputTempCovidTest, AFutureDateIsRefusedAndAPickedOneIsTaken) {
    struct Case {
        const char* button;
        const char* text;
        DateTime picked;
        const char* shown;
        bool refused;
    };
    const Case cases[] = {
        {"BtnDateCovid", "TextDateCovid", DateTime(2026, 12, 19), "2026-12-18", true},
        {"BtnDateCovid", "TextDateCovid", DateTime(2026, 12, 1), "2026-12-01", false},
        {"BtnDateL12", "TextL12", DateTime(2026, 12, 19), "2026-12-18", true},
        {"BtnDateL12", "TextL12", DateTime(2026, 12, 16), "2026-12-16", false},
        {"BtnDateL15", "TextL15", DateTime(2026, 12, 14), "2026-12-14", false},
    };
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    Answer(*view, "BtnSelL101", 1);
    view->SetTemperature(37.5f, "");
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.button) + " " + c.shown);
        // Runs once, at the first case for a date on the second page: it turns the page and
        // answers yes to L11 and L13, the questions those dates belong to.
        if (std::string(c.button) != "BtnDateCovid" && view->CovidPage() == 0) {
            Next(*view);
            Answer(*view, "BtnSelL11", 1);
            Answer(*view, "BtnSelL13", 1);
        }
        // The state is already 1 when the view opens, so it is reset to 0 to show the difference:
        // an accepted date sets it to 1 and a refused one leaves it at 0.
        view->Texts[c.text]->object().GetComponent<HColorSelector>()->Select(0);
        ASSERT_TRUE(Press(*view, c.button));
        world.engine.StepPasses(3);
        auto* picker = TopPopupScript<PopupDatePicker>();
        ASSERT_NE(picker, nullptr) << "the wheel picker, never the phone's own";
        // The picker's answer as its OK gives it for the picked day.
        const PopupDatePicker::CallbackResult answer = picker->m_cb;
        ASSERT_TRUE(answer);
        // The callback was copied out first, so the picker can be cancelled and the answer then
        // given by hand with an exact day, without turning the wheels.
        picker->OnBtnCancel();
        world.engine.StepPasses(2);
        answer(PopupDatePicker::ResultCode::OK, c.picked);
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), c.refused ? "t over_time" : "");
        CloseAlerts();
        EXPECT_EQ(Text(*view, c.text), c.shown);
        EXPECT_EQ(ColorState(*view, c.text), c.refused ? 0 : 1);
    }
}

// Editing looks up the companions by the reading's group_id. After the save, the reading and both
// companions share a new group_id, and a companion that was missing has been created.
TEST_F(ViewInputTempCovidTest, EditingGivesTheThreeRecordsOneNewGroupAndCreatesAMissingOne) {
    struct Case {
        const char* what;
        bool withTest;
        bool withDaily;
    };
    const Case cases[] = {
        {"both records", true, true}, {"no test record", false, true}, {"no daily record", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        const std::string group = R"("group_id":"20261210080000")";
        AddRecord(1, DaysAgo(8), R"("data_1":"38.4","data_2":"C","data_4":"0",)" + group);
        if (c.withTest)
            AddRecord(101, DaysAgo(8), R"("data_1":"1","data_2":"10","data_3":"2026-12-09",)" + group);
        if (c.withDaily)
            AddRecord(102, DaysAgo(8), R"("data_1":"0","data_3":"0","data_6":"206-1","data_7":"0",)" + group);
        // This test record is newer than the edited entry but belongs to another one. If the view
        // prefilled by age, as it does for a new entry, L101 would read 0 instead of 1 or -1.
        AddRecord(101, DaysAgo(1), R"("data_1":"0","data_2":"0","data_3":"")");  // another entry's
        ViewInputTemp* view = OpenQV(WithCallback(HParams().Set("DataItem", Newest(1))));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->CovidAnswer("BtnSelL101"), c.withTest ? 1 : -1)
            << "the edited entry's, not the newest";
        // An edited entry keeps its marker: a stored 10 sets the flag, and the save below writes
        // 10 again without asking the question.
        EXPECT_EQ(view->m_bIsFullRec, c.withTest);
        EXPECT_EQ(Text(*view, "TextDateCovid"), c.withTest ? "2026-12-09" : "2026-12-18");
        ASSERT_NE(Symptom(*view, "206"), nullptr);
        EXPECT_EQ(Symptom(*view, "206")->On(), c.withDaily);
        Next(*view);
        // Without a daily record the second page has no answers and would refuse to go on; with
        // one, the stored answers are enough.
        if (!c.withDaily) PlainPage1(*view);
        Next(*view);
        ASSERT_EQ(view->CovidPage(), 2);
        EXPECT_EQ(Text(*view, "TextBtnDoneP3"), "t edit_device_info");
        if (c.withDaily) Answer(*view, "BtnSelL22", 0);
        ASSERT_TRUE(ConfirmAndWait(*view));
        const HKeyValueDataNode::Ptr reading = Newest(1);
        const std::string newGroup = Member(reading, "group_id");
        EXPECT_NE(newGroup, "20261210080000");
        EXPECT_EQ(newGroup.size(), 14u);
        EXPECT_EQ(Rows(1).Count(), 1) << "the reading was edited";
        // Looks the companions up by the new group_id, so a record left behind in the old group
        // would give a count of 0.
        HKeyValueData group101 =
            diary().GetMDDataItems(101, 7, DBFever::Where("group_id=?", {DBFever::StoredText(newGroup)}));
        HKeyValueData group102 =
            diary().GetMDDataItems(102, 7, DBFever::Where("group_id=?", {DBFever::StoredText(newGroup)}));
        EXPECT_EQ(group101.Count(), 1);
        EXPECT_EQ(group102.Count(), 1);
        // Two rows either way: with a held test record, that one and the other entry's; without
        // it, the other entry's and the one just made. A third row would mean the edit had
        // inserted a copy.
        EXPECT_EQ(Rows(101).Count(), 2) << "the held test record edited, or one made";
        EXPECT_EQ(Member(group101[0], "data_2"), c.withTest ? "10" : "-1") << "the marker is kept";
        EXPECT_EQ(Member(group102[0], "data_6"), c.withDaily ? "206-1" : "");
    }
}

TEST_F(ViewInputTempCovidTest, BackGoesOnePageBackAndClosesOnTheFirst) {
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    // The Ref gives null once the view is destroyed, so the close can be observed without touching
    // a dead pointer.
    const engine::Ref<ViewInputTemp> ref(view);
    ToLastPage(*view);
    Back(*view);
    EXPECT_EQ(view->CovidPage(), 1);
    EXPECT_TRUE(Shown(*view, "BottomButton"));
    EXPECT_EQ(Text(*view, "TextBtnDone"), "t next");
    Back(*view);
    EXPECT_EQ(view->CovidPage(), 0);
    ASSERT_TRUE(ref.Get());
    view->OnBtnBack();
    EXPECT_TRUE(world.StepUntil([ref] { return !ref.Get(); })) << "closed on the first page";
    EXPECT_EQ(Rows(1).Count(), 0);
}

// The delete is started from page 1, where a back would only return to page 0, so the view has to
// close itself from there. The companions must go with the reading, or rows of a vanished entry
// would prefill later ones.
TEST_F(ViewInputTempCovidTest, DeletingAnEditedEntryLeavesNoneOfItsRows) {
    const std::string group = R"("group_id":"20261210080000")";
    AddRecord(1, DaysAgo(8), R"("data_1":"38.4","data_2":"C","data_4":"0",)" + group);
    AddRecord(101, DaysAgo(8), R"("data_1":"0","data_2":"0","data_3":"",)" + group);
    AddRecord(102, DaysAgo(8), R"("data_1":"0","data_3":"0","data_6":"","data_7":"0",)" + group);
    ViewInputTemp* view = OpenQV(WithCallback(HParams().Set("DataItem", Newest(1))));
    ASSERT_NE(view, nullptr);
    const engine::Ref<ViewInputTemp> ref(view);
    Next(*view);
    ASSERT_EQ(view->CovidPage(), 1);
    ASSERT_TRUE(Press(*view, "BtnTrash"));
    world.engine.StepPasses(2);
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); })) << "closed whatever the page";
    // The view may close before the deletes are done, so the workers are drained before the rows
    // are counted.
    world.engine.DrainWorkers();
    for (int type : {1, 101, 102}) EXPECT_EQ(Rows(type).Count(), 0) << "type " << type;
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_TRUE(m_answers[0].GetBool("DELETED"));
}

TEST_F(ViewInputTempCovidTest, MissingListsLeaveTheirPartsEmptyAndTheSaveStillWorks) {
    // Both lists are replaced before OpenQV, as the view fills its symptom buttons and country
    // items from them when it opens.
    model().Data.Set("COVID19", HKeyValueData::FromJsonString(R"({"SYMPTOM_LIST":"not a list"})"));
    model().Data.Set("MAIN", HKeyValueData());
    ViewInputTemp* view = OpenQV();
    ASSERT_NE(view, nullptr);
    EXPECT_TRUE(view->m_ltSymptomToggleItems.empty());
    EXPECT_TRUE(view->m_ltPickerCountryItems.empty());
    view->SetTemperature(37.5f, "");
    Next(*view);
    Answer(*view, "BtnSelL13", 1);
    ASSERT_TRUE(Press(*view, "BtnSelectL14"));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopup(), nullptr) << "no picker over no countries";
    // Yes to L13 could never be completed here, because it needs a country and there is none to
    // choose. Changing it to no is what lets the page turn and the save go through.
    Answer(*view, "BtnSelL13", 0);
    Answer(*view, "BtnSelL11", 0);
    Next(*view);
    ASSERT_EQ(view->CovidPage(), 2);
    ASSERT_TRUE(ConfirmAndWait(*view));
    EXPECT_EQ(Member(Newest(102), "data_6"), "");
    EXPECT_EQ(Rows(1).Count(), 1);
}

}  // namespace
