/*
 * Drives the medicine entry screen from filled fields to stored records, through the OK and delete
 * buttons. A test opens the screen, fills it, presses OK and then answers the popups one at a
 * time, comparing their message keys, the rows in the diary, the child's fields, the reminder
 * requests and the number of callbacks to the parent. Type 2 rows are medicines and type 4 rows
 * antibiotics. The selected child is number 7 and weighs ten kilograms unless a test resets it.
 * After a save the screen stays open until the saved alert is answered, which several tests use to
 * press OK again or to look at the state in between.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/fever/DiagnosisManager.h"
#include "features/fever/ViewInputMedicine.h"
#include "platform/engine/Log.h"
#include "tests/features/fever/MedicineFixture.h"
#include "tests/support/AppServer.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

class ViewInputMedicineSaveTest : public test::MedicineFixture {
protected:
    // Expects exactly one type 2 row, so tests that loop have to clear the records in each round.
    HKeyValueDataNode::Ptr OnlyDose() {
        HKeyValueData rows = Rows(2);
        EXPECT_EQ(rows.Count(), 1);
        return rows[0];
    }
    static std::string Member(const HKeyValueDataNode::Ptr& a_row, const char* a_szKey) {
        return a_row ? DiagnosisQuery::Member(*a_row, a_szKey) : "none";
    }
    // Makes the database reject a write by means of a trigger; RAISE(ABORT) undoes the statement
    // and reports an error to the caller. The trigger has one fixed name, so a second Refuse needs
    // an Allow first.
    void Refuse(const std::string& a_strTrigger) {
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("CREATE TRIGGER refuse " + a_strTrigger +
                                                      " BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }
    void Allow() { ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse")); }
    // Popups are answered before the view is popped, because they lie above it. The answer is yes,
    // so calling this with a question still open could store something.
    void Close() {
        while (TopPopup()) Answer(true);
        if (IsOpen()) {
            Navigation::current()->PopView();
            world.engine.StepPasses(2);
        }
    }
};

TEST_F(ViewInputMedicineSaveTest, AReducerIsStoredAsTheRecordTheDiaryReads) {
    struct Row {
        const char* what;
        int shape;
        int kind;
        const char* dose;
        int unitDose;  // 0 ml, 1 tsp, 2 oz
        const char* ml;
    };
    // The stored amount is in millilitres: 1.5 tsp × 5 = 7.5 and 0.5 oz × 30 = 15. For powder and
    // tablets the kind decides: 160 mg of kind 1 and 100 mg of kind 2 both make 5 ml, that is 32
    // and 20 mg per ml. The last row gives 0.001 / 20 = 0.00005, which rounds to 0 and is stored
    // all the same.
    const Row rows[] = {
        {"liquid in ml", 1, 1, "5", 0, "5"},
        {"liquid in tsp", 1, 2, "1.5", 1, "7.5"},
        {"liquid in oz", 1, 1, "0.5", 2, "15"},
        {"powder in mg", 2, 1, "160", 0, "5"},
        {"tablet in mg", 3, 2, "100", 0, "5"},
        {"a suppository", 4, 1, "1", 0, "3.906"},
        {"an ibuprofen tablet rounding to nothing", 3, 2, "0.001", 0, "0"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        m_answers.clear();
        model().option.SetUnitDose(row.unitDose);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Fill(*view, row.shape, row.kind, row.dose);
        Field(*view, "InputFieldMedicineName")->SetText("syrup");
        Field(*view, "InputFieldMemo")->SetText("after lunch");
        PressOK(*view);
        // A single message proves that no question came before the save. AnswerAll leaves the
        // saved alert itself open; the Answer further down closes it, and the screen with it.
        EXPECT_EQ(AnswerAll(true), std::vector<std::string>{"TEXT_SAVED"});
        const HKeyValueDataNode::Ptr dose = OnlyDose();
        EXPECT_EQ(Member(dose, "type"), "2");
        EXPECT_EQ(Member(dose, "data_1"), "0");
        EXPECT_EQ(Member(dose, "data_2"), row.ml);
        EXPECT_EQ(Member(dose, "data_3"), std::to_string(row.shape));
        EXPECT_EQ(Member(dose, "data_4"), std::to_string(row.kind));
        EXPECT_EQ(Member(dose, "data_5"), "syrup");
        EXPECT_EQ(Member(dose, "memo"), "after lunch");
        // Fill has set the dose time to five minutes ago; the time of the save itself would be
        // wrong here.
        EXPECT_EQ(Member(dose, "date"), Ago(5));
        EXPECT_EQ(Member(dose, "weight"), "10");
        EXPECT_EQ(Updates(), 1);
        EXPECT_TRUE(IsOpen()) << "until the saved alert is answered";
        Answer(true);
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(ViewInputMedicineSaveTest, ARefusedEntryStoresNothingAndKeepsItsInputs) {
    struct Row {
        const char* what;
        int shape;
        int kind;
        const char* dose;
        const char* alert;
    };
    // Shape 0 means that no form is chosen. The last row is the counterpart to the stored
    // ibuprofen of 0 ml: with acetaminophen, an amount that rounds to nothing is refused with its
    // own alert.
    const Row rows[] = {
        {"no form", 0, 1, "5", "null_reducer_type"},
        {"no dose", 1, 1, "", "null_reducer_volume"},
        {"a dose that is no number", 1, 1, "five", "null_reducer_volume"},
        {"a zero dose", 1, 2, "0", "null_reducer_volume"},
        {"an acetaminophen tablet rounding to nothing", 3, 1, "0.01", "volume_lack"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        // The rows count shapes and kinds from 1, as they are stored, while the toggle groups
        // count from 0.
        if (row.shape > 0) Choose(*view, "ToggleGroupShape", row.shape - 1);
        Choose(*view, "ToggleGroupReducerType", row.kind - 1);
        Field(*view, "InputFieldMedicineDose")->SetText(row.dose);
        // Without a past time the check for a dose that is not earlier than now would answer first
        // and hide the expected alert.
        view->m_dateEatDateTime = m_now.AddMinutes(-5);
        PressOK(*view);
        EXPECT_EQ(TopPopupMessage(), row.alert);
        Answer(true);
        EXPECT_EQ(Rows(2).Count(), 0);
        EXPECT_TRUE(IsOpen());
        EXPECT_EQ(FieldText(*view, "InputFieldMedicineDose"), row.dose);
        EXPECT_EQ(Updates(), 0);
        Close();
    }
}

TEST_F(ViewInputMedicineSaveTest, ASaveWithoutAMedicineKindIsRefused) {
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->MedicineIndex(), 0) << "the template starts with the fever reducer";
    ToggleButtonSelector* medicine = Group(*view, "ToggleGroupMedicine");
    // A radio group keeps one button selected, so it must first be told to allow none. Only then
    // does MedicineIndex become -1, the case in which neither a medicine nor an antibiotic may be
    // written.
    medicine->AllowUncheckOnRadio = true;
    medicine->Unselect(0, true);
    ASSERT_EQ(view->MedicineIndex(), -1);
    view->m_dateEatDateTime = m_now.AddMinutes(-5);
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "null_reducer_type");
    EXPECT_EQ(Rows(2).Count(), 0);
    EXPECT_EQ(Rows(4).Count(), 0);
}

TEST_F(ViewInputMedicineSaveTest, OtherMedicinesAndAntibioticsSkipTheChecks) {
    struct Row {
        const char* what;
        int index;
        int type;
        const char* data1;
    };
    // The index of the chosen medicine is stored as data_1, and only index 2 goes to type 4. The
    // earlier dose is also type 2, hence two rows in the first round and one in the second.
    const Row rows[] = {{"another medicine", 1, 2, "1"}, {"an antibiotic", 2, 4, "2"}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        AddDose(Ago(60), "20", 1);  // would ask two questions of a reducer
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Choose(*view, "ToggleGroupMedicine", row.index);
        Field(*view, "InputFieldMemo")->SetText("amoxicillin");
        view->m_dateEatDateTime = m_now.AddMinutes(-5);
        PressOK(*view);
        EXPECT_EQ(AnswerAll(true), std::vector<std::string>{"TEXT_SAVED"});
        HKeyValueData saved = Rows(row.type);
        ASSERT_EQ(saved.Count(), row.type == 2 ? 2 : 1);
        // Rows are sorted newest first, so the entry from five minutes ago stands before the dose
        // from an hour ago.
        const HKeyValueDataNode::Ptr record = saved[0];
        EXPECT_EQ(Member(record, "data_1"), row.data1);
        EXPECT_EQ(Member(record, "memo"), "amoxicillin");
        EXPECT_EQ(Member(record, "data_2"), "");
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "no reducer reminder";
        Answer(true);
    }
}

TEST_F(ViewInputMedicineSaveTest, EveryNoStoresNothingAndLeavesTheScreenOpen) {
    struct Row {
        const char* what;
        const char* birthday;
        std::vector<std::pair<double, const char*>> acetaminophen;  // hours ago, ml
        int kind;
        std::vector<std::string> asked;
    };
    // The maximum for 10 kg is 22 ml, so 20 ml earlier plus 3 ml now is 23 and asks volume_over_1.
    // Five hours ago is outside the four-hour question, two hours ago is inside it, and the number
    // in its message is what remains: 22 - 20 - 3 = -1.0. At 100 days both age questions come, at
    // 150 days only the second.
    const Row rows[] = {
        {"100 days old", "2026-09-09 00:00:00", {}, 2, {"under_120_reducer", "under_180_reducer"}},
        {"150 days old, ibuprofen", "2026-07-21 00:00:00", {}, 2, {"under_180_reducer"}},
        {"above today's maximum", "2024-12-18 00:00:00", {{5, "20"}}, 1, {"volume_over_1"}},
        {"acetaminophen 2 hours ago",
         "2024-12-18 00:00:00",
         {{2, "20"}},
         1,
         {"volume_over_1", "cross_reducer_warning_1_2 -1.0"}},
    };
    for (const Row& row : rows) {
        // A row with n questions runs n + 1 times: no to the first, yes then no to the second, and
        // so on, and finally yes to all. The last run proves that the same entry can be saved, so
        // the earlier ones stored nothing because of the no.
        for (size_t no = 0; no <= row.asked.size(); ++no) {
            SCOPED_TRACE(std::string(row.what) + ", no to question " + std::to_string(no + 1));
            ClearRecords();
            ResetChild(row.birthday, "10");
            for (const auto& [hours, ml] : row.acetaminophen) AddDose(Ago(hours * 60), ml, 1);
            const int before = Rows(2).Count();
            m_answers.clear();
            ViewInputMedicine* view = Open();
            ASSERT_NE(view, nullptr);
            Fill(*view, 1, row.kind, "3");
            PressOK(*view);
            std::vector<std::string> asked;
            for (size_t i = 0; i < no; ++i) {
                asked.push_back(TopPopupMessage());
                Answer(true);
            }
            if (no < row.asked.size()) {
                asked.push_back(TopPopupMessage());
                Answer(false);
                // Only the questions up to and including the refused one may have been asked; a no
                // ends the chain.
                EXPECT_EQ(asked, std::vector<std::string>(row.asked.begin(), row.asked.begin() + no + 1));
                EXPECT_EQ(TopPopup(), nullptr);
                EXPECT_EQ(Rows(2).Count(), before);
                EXPECT_TRUE(IsOpen());
                EXPECT_EQ(Updates(), 0);
                Close();
            } else {
                EXPECT_EQ(asked, row.asked);
                EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
                EXPECT_EQ(Rows(2).Count(), before + 1);
                Answer(true);
            }
        }
    }
}

// The earlier dose is 300 minutes old, so it counts towards the maximum without raising the
// four-hour question. 20 + 3 = 23 ml is above 22 but far below 44, so the question appears only if
// the stored weight is used. The new weight reaches the child's data after the record is made.
TEST_F(ViewInputMedicineSaveTest, TheMaximaUseTheWeightStoredBeforeThisSave) {
    AddDose(Ago(300), "20", 1);
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    view->Texts["TextWeight"]->SetText("20.0");
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "volume_over_1") << "22 ml for the stored 10 kg, not 44 ml";
    Answer(true);
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
    EXPECT_EQ(Member(Rows(2)[0], "weight"), "10") << "the record keeps the weight it was made with";
    EXPECT_EQ(ChildField("weight"), "20.0");
    EXPECT_EQ(ChildField("last_update_weight"), At(m_now));
}

TEST_F(ViewInputMedicineSaveTest, AChangedWeightIsStoredInKilograms) {
    struct Row {
        const char* what;
        int unit;
        const char* typed;
        const char* stored;
    };
    // 30.0 lb are 13.608 kg and are stored as 13.61. In the last row the text still equals what
    // the screen showed, so the stored "10" is not rewritten as "10.0" and last_update_weight
    // stays empty.
    const Row rows[] = {
        {"kilograms as typed", 0, "12.3", "12.3"},
        {"pounds through two decimals", 1, "30.0", "13.61"},
        {"unchanged", 0, "10.0", "10"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ResetChild("2024-12-18 00:00:00", "10");
        model().option.SetUnitWeight(row.unit);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TextOf(*view, "TextWeight"), row.unit == 0 ? "10.0" : "22.0");
        // Another medicine skips the reducer checks, so nothing is asked and only the weight
        // handling is seen.
        Choose(*view, "ToggleGroupMedicine", 1);
        view->Texts["TextWeight"]->SetText(row.typed);
        view->m_dateEatDateTime = m_now.AddMinutes(-5);
        PressOK(*view);
        EXPECT_EQ(ChildField("weight"), row.stored);
        EXPECT_EQ(ChildField("last_update_weight"), std::string(row.stored) == "10" ? "" : At(m_now));
        Answer(true);
    }
}

TEST_F(ViewInputMedicineSaveTest, TheReducerReminderOnlyWhileItsTimeIsAhead) {
    struct Row {
        const char* what;
        double minutesAgo;
        bool armed;
    };
    // The reminder is due two hours after the dose. At 119 minutes it is still a minute ahead and
    // is set; at exactly 120 it is no longer ahead, so no request goes out and sensing_gaps stays
    // empty.
    const Row rows[] = {{"dosed 5 minutes ago", 5, true},
                        {"dosed 119 minutes ago", 119, true},
                        {"dosed 2 hours ago", 120, false},
                        {"dosed 3 hours ago", 180, false}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        ClearRecords();
        ResetChild("2024-12-18 00:00:00", "10");
        // Sent empties the recorded list as it reads, so this call discards what earlier steps
        // left and the next one sees only the save.
        Sent();
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Fill(*view, 1, 2, "3");
        view->m_dateEatDateTime = m_now.AddMinutes(-row.minutesAgo);
        PressOK(*view);
        AnswerAll(true);
        ASSERT_EQ(Rows(2).Count(), 1);
        const std::vector<std::string> sent = Sent();
        bool set = false;
        for (const std::string& line : sent) set = set || line.rfind("set ", 0) == 0;
        EXPECT_EQ(set, row.armed);
        EXPECT_EQ(ChildField("sensing_gaps"), row.armed ? "2" : "");
        Answer(true);
    }
}

// The dose is written first, and all else depends on it: with the insert refused there is no
// reminder, no callback to the parent and no new weight. Once the write is allowed, the same open
// screen saves both the dose and the 11.0 kg.
TEST_F(ViewInputMedicineSaveTest, AFailedWriteShowsTheErrorAndKeepsTheScreen) {
    Refuse("BEFORE INSERT ON md_data WHEN NEW.type=2");
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 2, "3");
    view->Texts["TextWeight"]->SetText("11.0");
    Sent();
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "COMMON_ERROR_ALERT_ERROR");
    Answer(true);
    EXPECT_EQ(TopPopup(), nullptr) << "no saved alert after the error";
    EXPECT_TRUE(IsOpen());
    EXPECT_EQ(Updates(), 0) << "the parent is not told of a save";
    EXPECT_EQ(Rows(2).Count(), 0);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "no reminder for an unrecorded dose";
    EXPECT_EQ(ChildField("weight"), "10");

    Allow();
    PressOK(*view);
    EXPECT_EQ(AnswerAll(true), std::vector<std::string>{"TEXT_SAVED"}) << "the retry is a new entry still";
    EXPECT_EQ(Rows(2).Count(), 1);
    EXPECT_EQ(ChildField("weight"), "11.0");
}

// The number in the question is what is left today: 22 - 2 - 3 = 17.0. After the first save the
// screen holds a record, so the second OK changes that row and does not ask again about the dose
// an hour ago. The parent is told both times.
TEST_F(ViewInputMedicineSaveTest, ASecondOKUpdatesTheSavedRecordWithoutTheFourHourQuestion) {
    AddDose(Ago(60), "2", 1);
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    PressOK(*view);
    EXPECT_EQ(AnswerAll(true), (std::vector<std::string>{"cross_reducer_warning_1 17.0", "TEXT_SAVED"}));
    ASSERT_EQ(Rows(2).Count(), 2);
    m_now = m_now.AddSeconds(1);
    Field(*view, "InputFieldMedicineDose")->SetText("4");
    PressOK(*view);
    EXPECT_EQ(AnswerAll(true), std::vector<std::string>{"TEXT_SAVED"});
    HKeyValueData rows = Rows(2);
    ASSERT_EQ(rows.Count(), 2) << "the same record once more";
    EXPECT_EQ(Member(rows[0], "data_2"), "4");
    EXPECT_EQ(Updates(), 2);
}

// The time check comes first and refuses outright; an equal time already counts as too late. The
// weight check is a question, looks at the weight on the screen and not the stored one, and
// applies to kind 2. A no is not remembered: the next OK asks again.
TEST_F(ViewInputMedicineSaveTest, TheTwoPreChecksOfOK) {
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 2, "3");
    view->m_dateEatDateTime = m_now;
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "over_time") << "a dose time not earlier than now";
    Answer(true);
    EXPECT_EQ(Rows(2).Count(), 0);

    view->m_dateEatDateTime = m_now.AddMinutes(-5);
    view->Texts["TextWeight"]->SetText("5.9");
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "under_6kg_reducer_2");
    Answer(false);
    EXPECT_EQ(TopPopup(), nullptr);
    EXPECT_EQ(Rows(2).Count(), 0);
    PressOK(*view);
    Answer(true);
    EXPECT_EQ(AnswerAll(true), std::vector<std::string>{"TEXT_SAVED"});
    EXPECT_EQ(Rows(2).Count(), 1);
    Answer(true);

    // Kind 1 with the same weight, shortly after the ibuprofen just saved, goes straight to the
    // saved alert.
    view = Open();
    Fill(*view, 1, 1, "3");
    view->Texts["TextWeight"]->SetText("5.9");
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED") << "acetaminophen asks nothing of the weight";
}

// A reading 61 minutes old is just outside the hour, so the save ends without anything in the
// queue.
TEST_F(ViewInputMedicineSaveTest, WithoutAReadingOfTheLastHourNoAssessment) {
    AddReading(Ago(61), "38.5");
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    PressOK(*view);
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
    EXPECT_TRUE(Queue().empty());
    EXPECT_EQ(Updates(), 1);
}

// A recent reading starts an assessment that cannot be completed, either without a user or without
// a network. The dose counts as saved in both cases, and the parent must hear of it once, not once
// for the save and again for the failed assessment. The alert comes later than the press, hence
// the wait.
TEST_F(ViewInputMedicineSaveTest, AnUnsentOrFailedAssessmentEndsAsSaved) {
    for (const bool offline : {false, true}) {
        SCOPED_TRACE(offline ? "offline" : "nobody signed in");
        ClearRecords();
        m_answers.clear();
        world.fake().offline.OFFLINE_MODE = offline;
        AddReading(Ago(30), "38.5", 1);
        ViewInputMedicine* view = Open();
        ASSERT_NE(view, nullptr);
        Fill(*view, 1, 1, "3");
        PressOK(*view);
        ASSERT_TRUE(world.StepUntil([] { return !TopPopupMessage().empty(); }));
        EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
        EXPECT_EQ(Updates(), 1) << "called back once";
        EXPECT_EQ(Rows(2).Count(), 1);
        Answer(true);
        EXPECT_FALSE(IsOpen());
    }
    world.fake().offline.OFFLINE_MODE = false;
}

TEST_F(ViewInputMedicineSaveTest, AReadingOfTheLastHourSendsTheAssessmentAndItsResultIsShown) {
    test::AppServer server(world.server);
    test::ScopedAppServerConfig config(server);
    model().user.UserNo = 12;
    model().user.SessionKey = "sess-12";
    // The reply has to be a code with nine fields, the least the result decoder accepts, and it is
    // scripted before OK is pressed.
    test::ScriptedReply reply;
    reply.body = "6_1_0_0_0_0_0_0_0";
    server.ScriptDiagnosisReplies({reply});
    // The two readings differ in position, 0 for the older and 1 for the newer, so the request
    // shows which of them was used.
    AddReading(Ago(50), "38.0", 0);
    AddReading(Ago(20), "38.5", 1);
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    PressOK(*view);
    ASSERT_TRUE(world.StepUntil([&] { return TopViewName() == "ViewResult"; }));
    const auto requests = server.RequestsTo(test::AppServer::kDiagnosisPath);
    ASSERT_EQ(requests.size(), 1u);
    const std::string request = requests[0].Field("feverData").value_or("");
    EXPECT_NE(request.find(R"("fever_pos":"1")"), std::string::npos)
        << "the newest reading's position: " << request;
    EXPECT_EQ(TopPopup(), nullptr) << "no saved alert";
    EXPECT_EQ(Updates(), 1);
    EXPECT_EQ(Rows(2).Count(), 1);
}

TEST_F(ViewInputMedicineSaveTest, TheResultScreenOpensShortlyAfterTheResult) {
    const HKeyValueDataNode::Ptr result = HKeyValueDataNode::CreateFromJsonString(
        R"({"_id":"-50","type":"3","data_1":"3_0_0_0_0_0_0_0_0","date":")" + At(m_now) + "\"}");
    // The sync step is replaced by one that answers at once with a finished result, so no server
    // is needed and the only delay left is the screen's own.
    manager().SetSyncStep([result](DiagnosisManager::ResultCallback a_cb) { a_cb(true, result); });
    AddReading(Ago(20), "38.5");
    ViewInputMedicine* view = Open();
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    view->OnBtnOK();
    // Stepping stops as soon as the parent has been called back. This catches the moment between
    // the result and the change of screen, when the entry screen must still be open; the 0.2
    // seconds below then cover the delay.
    ASSERT_TRUE(world.StepUntil([&] { return Updates() == 1; }));
    EXPECT_TRUE(IsOpen()) << "not with the result itself";
    world.engine.te().StepSeconds(0.2);
    world.engine.StepPasses(2);
    EXPECT_EQ(TopViewName(), "ViewResult");
    EXPECT_EQ(TopPopup(), nullptr);
}

// The second argument of Open names where the screen was opened from. The assessment has no
// signed-in user here, so the saved alert follows, but the timeline must already have been opened,
// and only once. The stub has to be registered before OK is pressed.
TEST_F(ViewInputMedicineSaveTest, FromTheTimelineTheTimelineIsReopened) {
    AddReading(Ago(20), "38.5");
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "ViewTimeline");
    ViewInputMedicine* view = Open(nullptr, "Timeline");
    ASSERT_NE(view, nullptr);
    Fill(*view, 1, 1, "3");
    PressOK(*view);
    ASSERT_TRUE(world.StepUntil([] { return !TopPopupMessage().empty(); }));
    // The timeline is the home screens': a stand-in counts its opening.
    EXPECT_EQ(stubs.Count("ViewTimeline"), 1);
    EXPECT_EQ(TopPopupMessage(), "TEXT_SAVED");
    EXPECT_EQ(Updates(), 1) << "called back once the timeline is asked for";
}

// Inherits the helpers for refusing writes and reading rows; the delete tests are thereby grouped
// under their own name.
class ViewInputMedicineDeleteTest : public ViewInputMedicineSaveTest {};

TEST_F(ViewInputMedicineDeleteTest, TheReminderGoesOnlyWithTheDoseItWasArmedFor) {
    for (const bool same : {true, false}) {
        SCOPED_TRACE(same ? "the stored date is the record's" : "another dose's");
        ClearRecords();
        m_answers.clear();
        AddDose(Ago(30), "3", 1);
        // The date of the dose that armed the last reminder is kept under a key ending in the
        // child's number. Deleting cancels the reminder only when this date equals the record's
        // own; with a date of 90 minutes ago it belongs to another dose and must stay.
        DataManager::SetString("LATEST_ALARM_REDUCER_DATE_7", same ? Ago(30) : Ago(90));
        ViewInputMedicine* view = Open(Rows(2)[0]);
        ASSERT_NE(view, nullptr);
        Sent();
        view->OnBtnTrash();
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), "really_delete");
        Answer(true);
        EXPECT_EQ(Rows(2).Count(), 0);
        bool cancelled = false;
        for (const std::string& line : Sent()) cancelled = cancelled || line.rfind("cancel ", 0) == 0;
        EXPECT_EQ(cancelled, same);
        // The parent gets one answer carrying both flags, so it can tell a deletion from an
        // ordinary update.
        ASSERT_EQ(m_answers.size(), 1u);
        EXPECT_TRUE(m_answers[0].GetBool("UPDATED"));
        EXPECT_TRUE(m_answers[0].GetBool("DELETED"));
        EXPECT_FALSE(IsOpen());
    }
}

TEST_F(ViewInputMedicineDeleteTest, NoKeepsAndAFailedDeleteShowsTheErrorAndKeepsTheScreen) {
    AddDose(Ago(30), "3", 1);
    DataManager::SetString("LATEST_ALARM_REDUCER_DATE_7", Ago(30));
    ViewInputMedicine* view = Open(Rows(2)[0]);
    ASSERT_NE(view, nullptr);
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    Answer(false);
    EXPECT_EQ(Rows(2).Count(), 1);
    EXPECT_TRUE(IsOpen());

    // Deleting a record is written as an update of its row, so a trigger on updates is what makes
    // it fail. The cancel request must wait for that write to succeed, otherwise a dose still on
    // record would lose its reminder.
    Refuse("BEFORE UPDATE ON md_data");
    Sent();
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    Answer(true);
    EXPECT_EQ(TopPopupMessage(), "COMMON_ERROR_ALERT_ERROR");
    Answer(true);
    EXPECT_EQ(Rows(2).Count(), 1);
    EXPECT_TRUE(IsOpen());
    EXPECT_TRUE(m_answers.empty());
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the dose is still recorded: its reminder stays";
    Allow();
}

}  // namespace
