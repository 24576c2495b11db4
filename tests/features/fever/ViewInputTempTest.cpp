/*
 * Opens the temperature entry screen over a test diary, presses its buttons, steps the engine, and
 * compares labels, stored rows, alerts and sent commands with expected values. Many tests run a
 * table of cases in one fixture, so a round resets the records or settings it depends on and
 * closes its screen before the next is pushed on the same navigation stack. Engine work advances
 * through StepPasses or StepUntil, and DrainWorkers finishes background work before rows are
 * counted. Rows and AddRecord take a record type: 1 is a reading, 4 a memo, 7 a fever episode.
 * Expected texts such as "t null_fever" are text keys echoed by the fixture's texts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/core/pickers/TempWheelPicker.h"
#include "app/core/settings/DataManager.h"
#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/MainScreenHook.h"
#include "features/fever/ViewInputTemp.h"
#include "features/fever/ViewInputTempText.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "tests/features/fever/ViewInputTempFixture.h"
#include "tests/support/StubScreens.h"

using namespace vesko;

namespace {

class ViewInputTempTest : public test::ViewInputTempFixture {};

// An empty child list is enough to make the screen close itself. The view is held through a Ref,
// which reads null once the screen is gone, so the test can ask about it without touching a
// destroyed object.
TEST_F(ViewInputTempTest, WithoutAChildTheScreenClosesAndOffersToAddOneAfterACycle) {
    model().DataCache.SetBabyList(HKeyValueData());
    int adds = 0;
    MainScreenHook::InstallAddChild([&adds] { ++adds; });
    const engine::Ref<HView> view(Navigation::current()->PushView("ViewInputTemp"));
    world.engine.StepPasses(1);
    EXPECT_EQ(TopPopup(), nullptr) << "the alert waits one cycle";
    world.engine.StepPasses(2);
    EXPECT_EQ(view.Get(), nullptr) << "closed at once";
    EXPECT_EQ(TopPopupMessage(), "t non_baby");
    HPopup* alert = TopPopup();
    ASSERT_NE(alert, nullptr);
    alert->object().GetComponent<PopupAlert>()->OnBtnOK();
    world.engine.StepPasses(1);
    EXPECT_EQ(adds, 0) << "the add-child entry comes 0.1 s later";
    world.engine.StepPasses(10);
    EXPECT_EQ(adds, 1);
    // The installed hook is static and its lambda holds a reference to the local counter, so it
    // has to be replaced before the test returns. Left in place, a later call would write to a
    // variable that no longer exists.
    MainScreenHook::InstallAddChild({});
}

// The value shown, the fever start and the measuring position come from three separate sources:
// the newest reading of the last day, the open episode, and the stored last position. The
// measuring time takes nothing from the old reading and stays at now.
TEST_F(ViewInputTempTest, ANewReadingIsPrefilledFromTheLastDayAndTheOpenEpisode) {
    struct Case {
        const char* what;
        int unit;
        std::vector<std::pair<double, const char*>> readings;  // minutes ago, value in C
        double episodeAgo;                                     // < 0: none
        bool episodeOpen;
        int lastPart;
        const char* shown;
        bool feverFromEpisode;
    };
    // Readings are given in Celsius and in minutes before now, so 37.0 must show as 37.0 * 1.8 +
    // 32 = 98.6 for a Fahrenheit user. The episode rows sit on both sides of the 96 hour limit: 90
    // * 60 minutes is still taken, while 97 * 60 is not, although that episode is open too.
    const Case cases[] = {
        {"no reading", 0, {}, -1, false, 0, "0.0", false},
        {"a reading older than a day", 0, {{25 * 60, "38.2"}}, -1, false, 0, "0.0", false},
        {"the newest of the day", 0, {{300, "37.0"}, {60, "38.2"}}, -1, false, 1, "38.2", false},
        {"in Fahrenheit", 1, {{60, "37.0"}}, -1, false, 0, "98.6", false},
        {"an open episode", 0, {{60, "38.5"}}, 90 * 60, true, 0, "38.5", true},
        {"a closed episode", 0, {{60, "38.5"}}, 30 * 60, false, 0, "38.5", false},
        {"an episode older than 96 hours", 0, {}, 97 * 60, true, 0, "0.0", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        model().option.SetUnitTemp(c.unit);
        DataManager::SetInt(ViewInputTempText::LAST_PART_KEY, c.lastPart);
        for (const auto& [ago, value] : c.readings) AddReading(Ago(ago), value);
        // In a type 7 record data_1 is the start and data_2 the end, and an empty end is what
        // marks the episode as open. The closed case ends 60 minutes ago, so its start must not be
        // taken over even though it lies well within 96 hours.
        if (c.episodeAgo >= 0)
            AddRecord(7, Ago(c.episodeAgo),
                      R"("data_1":")" + Ago(c.episodeAgo) + R"(","data_2":")" +
                          (c.episodeOpen ? "" : Ago(60)) + "\"");
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Text(*view, "TextInputTemp"), c.shown);
        EXPECT_EQ(Field(*view)->text(), "") << "typing replaces the hint";
        EXPECT_EQ(Field(*view)->placeholder(), c.shown);
        EXPECT_EQ(view->checkDateTime(), m_now);
        EXPECT_EQ(view->feverDateTime(), c.feverFromEpisode ? m_now.AddMinutes(-c.episodeAgo) : m_now);
        EXPECT_EQ(Position(*view), c.lastPart);
        EXPECT_FALSE(Shown(*view, "BtnTrash"));
        EXPECT_EQ(Text(*view, "TextUnitTemp"), c.unit == 1 ? "t F" : "t C");
        EXPECT_EQ(Text(*view, "TextBtnDone"), "t input_ok");
        // The screen has to be closed and its passes run before the next round, which clears the
        // records and pushes a new screen.
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Editing takes the value, position and times from the record instead of from the defaults for a
// new reading. The fever start is looked up relative to the reading at 120 minutes ago, which is
// why the episode from 300 minutes ago is expected and the one from 30 minutes ago is passed over.
TEST_F(ViewInputTempTest, AnEditedReadingShowsItsValuePositionAndEpisodeInTheUsersUnit) {
    struct Case {
        const char* what;
        int unit;
        const char* value;
        const char* recordUnit;
        const char* pos;
        const char* source;
        const char* shown;
        int position;
    };
    // 38.25 is exactly representable in binary, so this row fixes the rounding of a tie: half goes
    // up to 38.3, where rounding to even would give 38.2. In the patch row the stored position is
    // 0 but the expected one is 1, so the source NFC outranks data_4. The Fahrenheit record
    // converts as (100.4 - 32) / 1.8 = 38.0.
    const Case cases[] = {
        {"ear in C", 0, "38.25", "C", "0", "", "38.3", 0},
        {"armpit", 0, "38", "C", "1", "", "38.0", 1},
        {"from the patch", 0, "37.5", "C", "0", "NFC", "37.5", 1},
        {"F record for a C user", 0, "100.4", "F", "0", "", "38.0", 0},
        {"C record for an F user", 1, "37", "C", "0", "", "98.6", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        model().option.SetUnitTemp(c.unit);
        // The remembered position is set to the opposite of the expected one. A screen that used
        // the preference instead of the record would then fail in every row.
        DataManager::SetInt(ViewInputTempText::LAST_PART_KEY, 1 - c.position);
        // The episode that began before the reading counts; a later one does not.
        AddRecord(7, Ago(300), R"("data_1":")" + Ago(300) + R"(","data_2":"")");
        AddRecord(7, Ago(30), R"("data_1":")" + Ago(30) + R"(","data_2":"")");
        AddRecord(1, Ago(120),
                  std::string(R"("data_1":")") + c.value + R"(","data_2":")" + c.recordUnit +
                      R"(","data_3":")" + c.source + R"(","data_4":")" + c.pos + "\"");
        const HKeyValueDataNode::Ptr record = Rows(1)[0];
        ASSERT_NE(record, nullptr);
        ViewInputTemp* view = Open(HParams().Set("DataItem", record));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Text(*view, "TextInputTemp"), c.shown);
        EXPECT_EQ(Position(*view), c.position);
        EXPECT_EQ(view->checkDateTime(), m_now.AddMinutes(-120));
        EXPECT_EQ(view->feverDateTime(), m_now.AddMinutes(-300));
        EXPECT_TRUE(Shown(*view, "BtnTrash"));
        EXPECT_EQ(Text(*view, "TextBtnDone"), "t edit_device_info");
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// A record whose date or value cannot be parsed is dropped as a whole: the good field is not kept
// either. With the bad date the value 38.0 is readable, yet the screen shows 0.0, uses the current
// time and hides the delete button.
TEST_F(ViewInputTempTest, AnEditedRecordThatDoesNotReadOpensAsANewReadingAndStaysStored) {
    struct Case {
        const char* what;
        const char* date;
        const char* value;
    };
    for (const Case& c :
         {Case{"bad date", "yesterday", "38.0"}, Case{"bad value", "2026-12-18 08:00:00", "hot"}}) {
        SCOPED_TRACE(c.what);
        // The node is built by hand and not added to the diary, which lets each case spoil exactly
        // one field while the others stay valid.
        auto record = HKeyValueDataNode::Create("5");
        record->SetChild("_id", "5");
        record->SetChild("date", c.date);
        record->SetChild("data_1", c.value);
        record->SetChild("data_2", "C");
        ViewInputTemp* view = Open(HParams().Set("DataItem", record));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->m_dataCur, nullptr);
        EXPECT_EQ(view->checkDateTime(), m_now);
        EXPECT_EQ(Text(*view, "TextInputTemp"), "0.0");
        EXPECT_FALSE(Shown(*view, "BtnTrash"));
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewInputTempTest, TheInfantSectionShowsBelow180DaysAtTheMeasuringTime) {
    struct Case {
        double ageDays;
        bool shown;
    };
    // The rows 179.9 and 180.1 lie 2 hours 24 minutes either side of the limit. Counted back from
    // 2026-12-18 10:05, both births fall on 2026-06-21, at 12:29 and 07:41, so a comparison of
    // calendar dates alone could not tell them apart. The age has to be taken with the time of
    // day.
    for (const Case& c : {Case{179.9, true}, Case{180.1, false}, Case{30, true}, Case{400, false}}) {
        SCOPED_TRACE(c.ageDays);
        SetChild(At(m_now.AddDays(-c.ageDays)), "5");
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(Shown(*view, "SL4"), c.shown);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Done has two different refusals for a temperature: one for a value that counts as nothing
// entered, and one for a real reading outside the range the diary records. The limits apply to the
// temperature itself, so 29.5 C is refused in the same way when it is shown in Fahrenheit.
TEST_F(ViewInputTempTest, DoneRefusesAValueTheDiaryCannotRecordAndAFutureMeasuringTime) {
    struct Case {
        const char* what;
        int unit;
        float patchC;  // 0: the prefill's "0.0"
        bool future;
        const char* alert;
    };
    const Case cases[] = {
        {"nothing entered", 0, 0, false, "t null_fever"},
        {"a cold patch in C", 0, 29.5f, false, "t null_fever"},
        {"a cold patch in F", 1, 29.5f, false, "t null_fever"},
        // A patch reads 30 degrees and more, the diary records 34 to 41 degrees only.
        {"a cool patch", 0, 33.0f, false, "t temp_not_recorded"},
        {"a hot patch in F", 1, 41.5f, false, "t temp_not_recorded"},
        {"a future time", 0, 37.5f, true, "t over_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().option.SetUnitTemp(c.unit);
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        if (c.patchC > 0) view->SetTemperature(c.patchC, "NFC");
        // The future value is passed as a time, not as a date. A future date would be refused at
        // once by ApplyPicked and the old time kept, so Done would have nothing to refuse.
        if (c.future) view->ApplyPicked(false, false, m_now.AddMinutes(5));
        view->OnBtnDone();
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), c.alert);
        CloseAlerts();
        // Background work is finished before the rows are counted. Otherwise a save that had been
        // started by mistake could still be on its way and the count of 0 would prove nothing.
        world.engine.DrainWorkers();
        EXPECT_EQ(Rows(1).Count(), 0) << "nothing saved";
        EXPECT_EQ(ViewInputTemp::current(), view) << "still open";
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewInputTempTest, APatchReadingIsShownInTheUsersUnitAndSavedFromThePatch) {
    model().option.SetUnitTemp(1);
    ViewInputTemp* view = Open(WithCallback());
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(NFCReceivers::SetInputTemp(37.0f, "NFC")) << "the open screen takes readings";
    EXPECT_EQ(Text(*view, "TextInputTemp"), "98.6");
    EXPECT_EQ(Field(*view)->text(), "98.6");
    EXPECT_EQ(view->inputFrom(), "NFC");
    ASSERT_TRUE(SaveAndWait(*view));
    const HKeyValueDataNode::Ptr row = Rows(1)[0];
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(DiagnosisQuery::Member(*row, "data_1"), "98.6");
    EXPECT_EQ(DiagnosisQuery::Member(*row, "data_2"), "F");
    EXPECT_EQ(DiagnosisQuery::Member(*row, "data_3"), "NFC");
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_TRUE(m_answers[0].GetBool("UPDATED"));
    EXPECT_FALSE(NFCReceivers::IsRegistered(NFCReceivers::Kind::InputTemp)) << "ends with the screen";
}

TEST_F(ViewInputTempTest, ASecondDoneWhileTheSaveRunsSavesOnce) {
    ViewInputTemp* view = Open();
    ASSERT_NE(view, nullptr);
    view->SetTemperature(38.0f, "");
    // No pass runs between this Done and the one inside SaveAndWait, so the second press arrives
    // before the first save can have closed the screen. It must be ignored, or the diary would
    // hold two readings.
    view->OnBtnDone();
    ASSERT_TRUE(SaveAndWait(*view));
    EXPECT_EQ(Rows(1).Count(), 1);
}

TEST_F(ViewInputTempTest, TypedAndPickedValuesAreNormalisedAndThePickerRemembersItsPositions) {
    struct Case {
        const char* what;
        int unit;
        const char* typed;  // none: the wheels' OK over the shown value
        const char* shownBefore;
        const char* shown;
        const char* field;  // none: as shown
    };
    // Typed digits without a point are read as tenths, so 375 becomes 37.5. The wheels start from
    // the shown value, or from 36.5 C or 97.5 F when nothing has been entered, and OK without
    // turning them accepts that start.
    const Case cases[] = {
        {"typed 375", 0, "375", nullptr, "37.5", nullptr},
        // Refused, not raised to 93.0: the hint stays and the field keeps what was typed.
        {"typed 35.0 in F", 1, "35.0", nullptr, "0.0", "35.0"},
        {"the wheels over 37.5", 0, nullptr, "37.5", "37.5", nullptr},
        {"the wheels over 0.0 in C", 0, nullptr, nullptr, "36.5", nullptr},
        {"the wheels over 0.0 in F", 1, nullptr, nullptr, "97.5", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().option.SetUnitTemp(c.unit);
        const std::string unit = std::to_string(c.unit);
        // The picker keeps its wheel positions per unit. Deleting both keys stops an earlier round
        // from influencing the start, and it makes the later lookups return -1 unless this OK has
        // stored them.
        DataManager::DeleteKey(TempWheelPicker::LEFT_INDEX_KEY + unit);
        DataManager::DeleteKey(TempWheelPicker::RIGHT_INDEX_KEY + unit);
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        if (c.typed) {
            Type(*view, c.typed);
        } else {
            // SetTemperature takes Celsius, and the row that uses this branch has unit 0, so the
            // shown text can be passed on as it is. A Fahrenheit row would have to convert its
            // value first.
            if (c.shownBefore) view->SetTemperature(std::stof(c.shownBefore), "");
            ASSERT_TRUE(Press(*view, "BtnInputTemp"));
            world.engine.StepPasses(3);
            PopupScrollPicker* picker =
                TopPopup() ? TopPopup()->object().GetComponent<PopupScrollPicker>() : nullptr;
            ASSERT_NE(picker, nullptr);
            picker->OnBtnOK();
            world.engine.StepPasses(3);
            // The left wheel counts whole degrees from 34 in C and from 93 in F, and stoi stops at
            // the decimal point. 37.5 gives 37 - 34 = 3 and 97.5 gives 97 - 93 = 4. The right
            // wheel holds the tenths, which are 5 in each wheel row, so a row ending in another
            // digit would need its own expected index.
            const int whole = std::stoi(c.shown) - (c.unit == 1 ? 93 : 34);
            EXPECT_EQ(DataManager::GetInt(TempWheelPicker::LEFT_INDEX_KEY + unit, -1), whole);
            EXPECT_EQ(DataManager::GetInt(TempWheelPicker::RIGHT_INDEX_KEY + unit, -1), 5);
        }
        EXPECT_EQ(Text(*view, "TextInputTemp"), c.shown);
        EXPECT_EQ(Field(*view)->text(), c.field ? c.field : c.shown);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// ApplyPicked keeps the fever start no later than the measuring time by pulling the start back.
// Measuring at -90 moves a start of -60 to -90, while measuring at -30 leaves it alone. Picking a
// fever time changes the start only. A refused date leaves both times as they were.
TEST_F(ViewInputTempTest, PickedTimesMoveTheFeverStartOnlyBackAndFutureDatesAreRefused) {
    struct Case {
        const char* what;
        bool fever;
        bool date;
        double minutes;  // from now
        double check;    // measuring time after it, minutes from now
        double fever0;   // fever start after it
        bool refused;
    };
    // The open episode began 60 minutes ago.
    const Case cases[] = {
        {"an earlier measuring time pulls the start back", false, false, -90, -90, -90, false},
        {"a later one leaves it", false, false, -30, -30, -60, false},
        {"a measuring date before the start", false, true, -24 * 60, -24 * 60, -24 * 60, false},
        {"a future measuring date", false, true, 24 * 60, 0, -60, true},
        {"a future fever date", true, true, 24 * 60, 0, -60, true},
        {"a future time is left to the save", false, false, 30, 30, -60, false},
        {"a fever time", true, false, -120, 0, -120, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        AddRecord(7, Ago(60), R"("data_1":")" + Ago(60) + R"(","data_2":"")");
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        ASSERT_EQ(view->feverDateTime(), m_now.AddMinutes(-60));
        view->ApplyPicked(c.fever, c.date, m_now.AddMinutes(c.minutes));
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), c.refused ? "t over_time" : "");
        CloseAlerts();
        EXPECT_EQ(view->checkDateTime(), m_now.AddMinutes(c.check));
        EXPECT_EQ(view->feverDateTime(), m_now.AddMinutes(c.fever0));
        EXPECT_EQ(Text(*view, "TextCheckDate"), ViewInputTempText::DateText(view->checkDateTime()));
        EXPECT_EQ(Text(*view, "TextFeverTime"), ViewInputTempText::TimeText(view->feverDateTime()));
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// The clock has twelve hours with a leading zero: hour 0 is written as 12 and hour 13 as 01. The
// group id is the date and time down to the second as 14 digits, each part padded, so January 2
// gives 0102.
TEST_F(ViewInputTempTest, TheDateAndTimeTextsNameTheDayAndTheHalfOfTheDay) {
    EXPECT_EQ(ViewInputTempText::DateText(DateTime(2026, 12, 18, 10, 5)), "2026-12-18 (5)") << "a Friday";
    EXPECT_EQ(ViewInputTempText::TimeText(DateTime(2026, 12, 18, 0, 7)), "t time_am 12:07");
    EXPECT_EQ(ViewInputTempText::TimeText(DateTime(2026, 12, 18, 13, 30)), "t time_pm 01:30");
    EXPECT_EQ(ViewInputTempText::GroupID(DateTime(2026, 1, 2, 3, 4, 5)), "20260102030405");
}

TEST_F(ViewInputTempTest, GuideTextsNameTemperaturesAndRisesInTheUsersUnit) {
    struct Case {
        int unit;
        const char* text;
        float feverC, riseC;
        const char* expected;
    };
    // A fever is a point on the scale and a rise is a difference, so only the fever gets the
    // offset of 32. 38.5 C becomes 38.5 * 1.8 + 32 = 101.3, but a rise of 2.0 becomes 2.0 * 1.8 =
    // 3.6; with the offset it would read 35.6.
    const Case cases[] = {
        {0, "over [fever] for two days", 38.5f, 0, "over 38.5℃ for two days"},
        {1, "over [fever] for two days", 38.5f, 0, "over 101.3℉ for two days"},
        {1, "a fever of [fever] goes on", 39.0f, 0, "a fever of 102.2℉ goes on"},
        {0, "rose by [rise] in an hour", 0, 2.0f, "rose by 2.0℃ in an hour"},
        {1, "rose by [rise] in an hour", 0, 2.0f, "rose by 3.6℉ in an hour"},
        {1, "no value here", 39.0f, 2.0f, "no value here"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ViewInputTempText::WithTemperatures(c.text, c.unit, c.feverC, c.riseC), c.expected)
            << c.text;
}

// Switching off and saving removes the memo in both cases, but the reminders are cancelled only if
// their stored date equals the memo's date. Reminders armed for another date belong to another
// vaccination and have to survive.
TEST_F(ViewInputTempTest, OutsideKoreaAVaccinationMemoTurnsTheSwitchOnAndSwitchedOffItGoesWithTheSave) {
    struct Case {
        const char* what;
        bool switchOff;
        bool armedForMemo;
        bool memoLeft;
        bool cancelled;
    };
    const Case cases[] = {
        {"kept on", false, true, true, false},
        {"off, reminders armed for the memo", true, true, false, true},
        {"off, reminders armed for another date", true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        AddRecord(4, Ago(600), R"("data_1":"5","data_2":"BCG")");
        DataManager::SetString(std::string(ViewInputTempText::VACCINATION_ALARM_DATE_KEY) + "7",
                               c.armedForMemo ? Ago(600) : Ago(900));
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        ToggleButton* vaccination = view->ToggleButtons["ToggleButtonVaccination"];
        ASSERT_NE(vaccination, nullptr);
        EXPECT_TRUE(Shown(*view, "SL6"));
        EXPECT_FALSE(Shown(*view, "SL5"));
        EXPECT_TRUE(vaccination->On());
        ASSERT_NE(view->vaccineMemo(), nullptr);
        if (c.switchOff) vaccination->SetButtonOn(false);
        view->SetTemperature(37.8f, "");
        // The result is dropped on purpose: this call empties the list of what was sent while the
        // screen opened, so the later call returns only what the save sent.
        Sent();
        ASSERT_TRUE(SaveAndWait(*view));
        EXPECT_EQ(Rows(4).Count(), c.memoLeft ? 1 : 0);
        const std::vector<std::string> sent = Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "cancel 24007"), c.cancelled ? 1 : 0);
    }
}

TEST_F(ViewInputTempTest, AMemoOlderThanADayOrAfterTheEditedReadingIsNotTheReadingsMemo) {
    ClearRecords();
    // The age of 27 hours serves both halves of the test. Seen from now it is older than a day,
    // and seen from the reading edited below, 2 hours ago, it is still 25 hours older. A memo of
    // 25 hours would be only 23 hours before that reading.
    AddRecord(4, Ago(27 * 60), R"("data_1":"5","data_2":"BCG")");
    AddRecord(4, Ago(60), R"("data_1":"1","data_2":"BCG")");
    ViewInputTemp* view = Open();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->vaccineMemo(), nullptr) << "older than a day, or no vaccination memo";
    EXPECT_FALSE(view->ToggleButtons["ToggleButtonVaccination"]->On());
    view->OnBtnBack();
    world.engine.StepPasses(2);

    AddRecord(4, Ago(30), R"("data_1":"5","data_2":"BCG")");
    AddReading(Ago(120), "38.0");
    const HKeyValueDataNode::Ptr reading = Rows(1)[0];
    view = Open(HParams().Set("DataItem", reading));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->vaccineMemo(), nullptr) << "after the edited reading";
    view->OnBtnBack();
    world.engine.StepPasses(2);
}

TEST_F(ViewInputTempTest, InKoreaTheMemoShowsTheNamesOfItsCodesAndThePopupAnswersRefreshIt) {
    SetLocale("kr");
    struct Case {
        const char* codes;
        const char* names;
    };
    // The codes are joined by an underscore and the names come out in an order that differs from
    // the codes. An unknown code gives an empty name, but the memo still counts, so its row stays
    // visible.
    for (const Case& c : {Case{"HepB_BCG", "BCG vaccine, Hepatitis B"}, Case{"XYZ", ""}}) {
        SCOPED_TRACE(c.codes);
        ClearRecords();
        AddRecord(4, Ago(60), std::string(R"("data_1":"5","data_2":")") + c.codes + "\"");
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        EXPECT_TRUE(Shown(*view, "SL5"));
        EXPECT_FALSE(Shown(*view, "SL6"));
        EXPECT_TRUE(Shown(*view, "ObjVaccine"));
        EXPECT_EQ(Text(*view, "TextVaccine"), c.names);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }

    test::StubScreens stubs;
    // The stub removes the records before it answers, because the answer is what makes the screen
    // query the memo again. In the other order the query would still find it. The memo opened here
    // is the one left in the diary by the last round of the loop above.
    stubs.Add(*Navigation::current(), "PopupVaccination", [this](test::StubOpening& a_o) {
        ClearRecords();
        a_o.AnswerUpdated(true);
        a_o.Close();
    });
    ViewInputTemp* view = Open();
    ASSERT_NE(view, nullptr);
    ASSERT_NE(view->vaccineMemo(), nullptr);
    ASSERT_TRUE(Press(*view, "BtnInputVaccine"));
    world.engine.StepPasses(3);
    ASSERT_EQ(stubs.Count("PopupVaccination"), 1);
    const HParams& bag = stubs.Last("PopupVaccination")->bag();
    EXPECT_TRUE(bag.GetBool("FROM_INPUTTEMP")) << "the popup knows it was opened from here";
    EXPECT_NE(bag.TryGet<HKeyValueDataNode::Ptr>("DataItem"), nullptr);
    ASSERT_NE(bag.TryGet<DateTime>("InputDate"), nullptr);
    EXPECT_EQ(*bag.TryGet<DateTime>("InputDate"), m_now);
    EXPECT_EQ(view->vaccineMemo(), nullptr) << "deleted: forgotten and queried again";
    EXPECT_FALSE(Shown(*view, "ObjVaccine"));
    view->OnBtnBack();
    world.engine.StepPasses(2);
}

// The two ways out differ. A save coming from the timeline closes the old timeline, opens a new
// one and leaves the callback uncalled, while a delete reports through the callback with both
// DELETED and UPDATED set.
TEST_F(ViewInputTempTest, FromTheTimelineTheSaveReopensTheTimelineAndTheDeleteCallsBack) {
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "ViewTimeline");
    AddReading(Ago(60), "38.0");
    Navigation::current()->PushView("ViewTimeline");
    world.engine.StepPasses(2);
    ViewInputTemp* view =
        Open(WithCallback(HParams().SetString("From", "Timeline").Set("DataItem", Rows(1)[0])));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(SaveAndWait(*view));
    ASSERT_EQ(stubs.Count("ViewTimeline"), 2) << "a fresh timeline";
    EXPECT_FALSE(stubs.openings()[0].open());
    EXPECT_TRUE(stubs.openings()[1].open());
    EXPECT_TRUE(stubs.openings()[1].bag().Count() == 0) << "no arguments";
    EXPECT_TRUE(m_answers.empty());

    view = Open(WithCallback(HParams().SetString("From", "Timeline").Set("DataItem", Rows(1)[0])));
    ASSERT_NE(view, nullptr);
    // The raw pointer must not be used once the screen has closed, so the wait watches this Ref
    // instead.
    const engine::Ref<ViewInputTemp> ref(view);
    ASSERT_TRUE(Press(*view, "BtnTrash"));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "t really_delete");
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
    ASSERT_EQ(m_answers.size(), 1u);
    EXPECT_TRUE(m_answers[0].GetBool("DELETED"));
    EXPECT_TRUE(m_answers[0].GetBool("UPDATED"));
    EXPECT_EQ(Rows(1).Count(), 0);
}

TEST_F(ViewInputTempTest, DeleteTakesTheWholeEntryAndCancelsTheRecheckOnlyForItsDate) {
    struct Case {
        const char* what;
        bool armedForRecord;
        bool cancelled;
    };
    for (const Case& c : {Case{"armed for it", true, true}, Case{"armed for another", false, false}}) {
        SCOPED_TRACE(c.what);
        ClearRecords();
        // The three records share a group_id, 09:05:00 being 60 minutes before now, and deleting
        // the reading has to take its companions of types 101 and 3 along. The reading added
        // afterwards lies outside the group and shows that the delete goes no further.
        AddRecord(1, Ago(60), R"("data_1":"38.4","data_2":"C","data_4":"0","group_id":"20261218090500")");
        AddRecord(101, Ago(60), R"("data_1":"q","group_id":"20261218090500")");
        AddRecord(3, Ago(60), R"("data_1":"3_0_0_0_0_0_0_0_0","group_id":"20261218090500")");
        AddReading(Ago(30), "37.0");
        DataManager::SetString(std::string(ViewInputTempText::FEVER_ALARM_DATE_KEY) + "7",
                               c.armedForRecord ? Ago(60) : Ago(30));
        HKeyValueData readings = Rows(1);
        // Rows come newest first, so the reading from 30 minutes ago is at index 0 and the grouped
        // one at index 1. The assertion below guards that order, since deleting the wrong reading
        // would make the later counts meaningless.
        const HKeyValueDataNode::Ptr grouped = readings[1];
        ASSERT_EQ(DiagnosisQuery::Member(*grouped, "group_id"), "20261218090500");
        ViewInputTemp* view = Open(WithCallback(HParams().Set("DataItem", grouped)));
        ASSERT_NE(view, nullptr);
        const engine::Ref<ViewInputTemp> ref(view);
        Sent();
        ASSERT_TRUE(Press(*view, "BtnTrash"));
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), "t really_delete");
        AnswerAlert(true);
        ASSERT_TRUE(world.StepUntil([&] { return !ref.Get(); }));
        world.engine.DrainWorkers();
        EXPECT_EQ(Rows(1).Count(), 1) << "the other reading stays";
        EXPECT_EQ(Rows(101).Count(), 0);
        EXPECT_EQ(Rows(3).Count(), 0);
        const std::vector<std::string> sent = Sent();
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "cancel 7"), c.cancelled ? 1 : 0);
        m_answers.clear();
    }
}

TEST_F(ViewInputTempTest, AFailedDeleteKeepsTheEntryItsReminderAndTheScreen) {
    AddReading(Ago(60), "38.4");
    DataManager::SetString(std::string(ViewInputTempText::FEVER_ALARM_DATE_KEY) + "7", Ago(60));
    ViewInputTemp* view = Open(WithCallback(HParams().Set("DataItem", Rows(1)[0])));
    ASSERT_NE(view, nullptr);
    // Deleting an entry updates its rows in md_data, so a trigger that aborts updates is enough to
    // make it fail. It is created after the reading is stored and the screen is open, so that only
    // the delete meets it.
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
        "CREATE TRIGGER refuse BEFORE UPDATE ON md_data BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    Sent();
    ASSERT_TRUE(Press(*view, "BtnTrash"));
    world.engine.StepPasses(2);
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([] { return TopPopupMessage() == "t COMMON_ERROR_ALERT_ERROR"; }));
    world.engine.DrainWorkers();
    EXPECT_EQ(Rows(1).Count(), 1);
    EXPECT_EQ(Sent(), std::vector<std::string>{}) << "the reading is still recorded: its reminder stays";
    EXPECT_EQ(ViewInputTemp::current(), view);
    EXPECT_TRUE(m_answers.empty());
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
}

TEST_F(ViewInputTempTest, TheOptionsCheckFollowsTheBridgesAnswers) {
    struct Case {
        const char* what;
        const char* battery;
        const char* overlay;
        bool asked;
        bool warning;
        bool batteryAlert;
        bool overlayAsked;
        bool overlayAlert;
    };
    // Only "0" and "1" are answers; anything else ends the check with no warning and no question.
    // Battery saving on raises the warning, and the overlay is then queried only after the
    // first-time alert. With the battery fine the overlay is queried in each case, and its "0"
    // raises the warning as well. Having been asked before suppresses the alerts but not the
    // warning.
    const Case cases[] = {
        {"battery unknown", "-1", "0", false, false, false, false, false},
        {"an answer that is no option", "abc", "0", false, false, false, false, false},
        {"an answer out of range", "2", "0", false, false, false, false, false},
        {"battery saving on, first time", "0", "1", false, true, true, true, false},
        {"battery saving on, asked before", "0", "0", true, true, false, false, false},
        {"battery fine, overlay off", "1", "0", false, true, false, true, true},
        {"battery fine, overlay off, asked before", "1", "0", true, true, false, true, false},
        {"both fine", "1", "1", false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager::SetBool(ViewInputTempText::OPTION_CHECKED_KEY, c.asked);
        m_side->Answer("GetBatterySaveMode", c.battery);
        m_side->Answer("GetSystemAlertWindowSetting", c.overlay);
        m_side->ClearCalls();
        ViewInputTemp* view = Open();
        ASSERT_NE(view, nullptr);
        world.engine.StepPasses(3);
        EXPECT_EQ(TopPopupMessage(), c.batteryAlert ? "t battery_setting_alert_msg" : "");
        if (c.batteryAlert) {
            AnswerAlert(true);
            EXPECT_EQ(m_side->CountOf("RequestBatterySaveMode"), 1u);
        }
        world.engine.StepPasses(40);  // the half second between the questions
        EXPECT_EQ(m_side->CountOf("GetSystemAlertWindowSetting"), c.overlayAsked ? 1u : 0u);
        EXPECT_EQ(TopPopupMessage(), c.overlayAlert ? "t system_alert_setting_msg" : "");
        if (c.overlayAlert) {
            AnswerAlert(true);
            EXPECT_EQ(m_side->CountOf("OpenSystemAlertWindowSetting"), 1u);
        }
        EXPECT_EQ(Shown(*view, "BtnAlarmWarning"), c.warning);
        // The flag is set by showing an alert, not by running the check. When both settings are
        // fine or the battery answer is unusable it stays false, so the user can still be asked on
        // a later visit.
        EXPECT_EQ(DataManager::GetBool(ViewInputTempText::OPTION_CHECKED_KEY, false),
                  c.asked || c.batteryAlert || c.overlayAlert);
        CloseAlerts();
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Refusing the battery question must not stop the chain: the notice comes first, and the overlay
// is queried after it is closed. No battery request may go to the bridge.
TEST_F(ViewInputTempTest, NoToTheBatteryQuestionTellsAfterACycleThenAsksTheOverlayAndResumeChecksAgain) {
    DataManager::SetBool(ViewInputTempText::OPTION_CHECKED_KEY, false);
    m_side->Answer("GetBatterySaveMode", "0");
    m_side->Answer("GetSystemAlertWindowSetting", "1");
    m_side->ClearCalls();
    ViewInputTemp* view = Open();
    ASSERT_NE(view, nullptr);
    world.engine.StepPasses(2);
    ASSERT_EQ(TopPopupMessage(), "t battery_setting_alert_msg");
    AnswerAlert(false);
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "t alarm_setting_alert_no_toast");
    EXPECT_EQ(m_side->CountOf("RequestBatterySaveMode"), 0u);
    CloseAlerts();
    world.engine.StepPasses(40);
    EXPECT_EQ(m_side->CountOf("GetSystemAlertWindowSetting"), 1u);

    // A pause value of false means the app has resumed. The check queries the battery a second
    // time, but the flag set by the first alert keeps it silent, and the warning button stays
    // because the bridge still answers "0".
    view->OnApplicationPause(false);
    world.engine.StepPasses(40);
    EXPECT_EQ(m_side->CountOf("GetBatterySaveMode"), 2u) << "again on resume";
    EXPECT_EQ(TopPopupMessage(), "") << "asked once";
    EXPECT_TRUE(Shown(*view, "BtnAlarmWarning"));
    test::StubScreens stubs;
    stubs.Add(*Navigation::current(), "ViewSettingAlarm");
    ASSERT_TRUE(Press(*view, "BtnAlarmWarning"));
    world.engine.StepPasses(2);
    EXPECT_EQ(stubs.Count("ViewSettingAlarm"), 1);
}

}  // namespace
