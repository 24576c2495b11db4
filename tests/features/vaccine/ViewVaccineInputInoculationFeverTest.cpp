/*
 * Drives the entry screen for a temperature taken after a vaccination through opening, editing,
 * picking dates, saving, warning and deleting, and compares the stored rows, popups, phone events
 * and the screen left on top. A test opens the screen with OpenFever, sets its value and dates
 * directly or through the NFC receiver, triggers a button and then steps the engine, because
 * navigation, popups and writes finish over later passes. Diary rows, the temperature unit, saved
 * settings and recorded calls outlive a single loop turn, so the tables reset what they are about
 * to count. The last tests cover the phone settings questions and the follow-up page.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/device/nfc/NFCReceivers.h"
#include "features/fever/MainScreenHook.h"
#include "features/fever/PhoneSettingsCheck.h"
#include "features/fever/ViewInputTempText.h"
#include "features/vaccine/ViewVaccineInoculationFeverQna.h"
#include "features/vaccine/ViewVaccineInputMedicine.h"
#include "features/vaccine/ViewVaccineReaction.h"
#include "framework/ui/pickers/PopupScrollPicker.h"
#include "framework/ui/widgets/ToggleButton.h"
#include "tests/features/vaccine/InoculationFeverFixture.h"

using namespace vesko;

namespace {

// Adds nothing to the fixture; deriving a class gives these tests a suite name of their own in the
// test report.
class ViewVaccineInputInoculationFeverTest : public test::InoculationFeverFixture {};

// Covers both limits from either side. 38.4 passes and 38.5 warns, so the fever limit is
// inclusive. The two-day warning needs at least 48 hours, as 47 gives the fever text, and also a
// value above 38.5, as exactly 38.5 after 48 hours still gives the fever text.
TEST_F(ViewVaccineInputInoculationFeverTest, ASaveWarnsOrOpensTheFollowUpPage) {
    struct Case {
        const char* what;
        // 0 is Celsius and 1 is Fahrenheit; the value in shown is in this unit.
        int unit;
        const char* shown;
        // How long the fever has lasted when the temperature is measured, in hours.
        double feverHours;
        // Opens the screen with an existing reading and the origin "Timeline", which changes what
        // follows a save without a warning: a timeline instead of the follow-up page, and no
        // "UPDATED" answer.
        bool fromTimeline;
        const char* warning;  // the alert's text, "" for none
        std::vector<std::string> answers;
        const char* top;  // the screen on top afterwards
        std::vector<std::string> events;
    };
    // The warning names its limit in the user's unit.
    const std::string fever = "VIEW_INPUT_INOCULATION_FEVER_TEXT04 38.5℃";
    // The same limit as above: 38.5 * 9 / 5 + 32 = 101.3. On this scale 101.0 is about 38.3 ℃ and
    // stays quiet, while 101.5 is about 38.6 ℃ and warns.
    const std::string feverF = "VIEW_INPUT_INOCULATION_FEVER_TEXT04 101.3℉";
    // This text names no temperature, so the Celsius and Fahrenheit cases share it.
    const std::string twoDays = "VIEW_INPUT_INOCULATION_FEVER_TEXT03";
    const Case cases[] = {
        {"C 38.4", 0, "38.4", 0, false, "", {"UPDATED"}, "ViewVaccineInoculationFeverQna", {}},
        {"C 38.5", 0, "38.5", 0, false, fever.c_str(), {}, "", {"V_FeverAfterVaccine_PopUp"}},
        {"C 39.0 after 47 h", 0, "39.0", 47, false, fever.c_str(), {}, "", {"V_FeverAfterVaccine_PopUp"}},
        {"C 39.0 after 48 h",
         0,
         "39.0",
         48,
         false,
         twoDays.c_str(),
         {},
         "",
         {"V_FeverAfterVaccine2Days_PopUp"}},
        {"C 38.5 after 48 h is no more than the fever warning",
         0,
         "38.5",
         48,
         false,
         fever.c_str(),
         {},
         "",
         {"V_FeverAfterVaccine_PopUp"}},
        {"F 101.0", 1, "101.0", 0, false, "", {"UPDATED"}, "ViewVaccineInoculationFeverQna", {}},
        {"F 101.5", 1, "101.5", 0, false, feverF.c_str(), {}, "", {"V_FeverAfterVaccine_PopUp"}},
        {"F 101.5 after 48 h",
         1,
         "101.5",
         48,
         false,
         twoDays.c_str(),
         {},
         "",
         {"V_FeverAfterVaccine2Days_PopUp"}},
        {"timeline 38.0", 0, "38.0", 0, true, "", {}, "ViewTimeline", {}},
        {"timeline 38.5", 0, "38.5", 0, true, fever.c_str(), {}, "", {"V_FeverAfterVaccine_PopUp"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The table is emptied for each case so that the count of one further down speaks for this
        // save alone.
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        model().option.SetUnitTemp(c.unit);
        m_answers.clear();
        // Remembers how many events were already recorded, so that the comparison below starts
        // after those of earlier cases.
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        HKeyValueDataNode::Ptr record;
        if (c.fromTimeline) {
            // A real timeline lies beneath the entry screen here. The "timeline 38.5" case expects
            // no screen on top afterwards, so this older timeline has to disappear as well, even
            // though no new one replaces it.
            nav().PushView("ViewTimeline");
            world.engine.StepPasses(2);
            record = AddReading(Hours(1), "37.0", "C");
        }
        // Counted after the push above, so an increase later on can only come from the save.
        const int timelines = m_stubs.Count("ViewTimeline");
        ViewVaccineInputInoculationFever* view = OpenFever(record, c.fromTimeline ? "Timeline" : "");
        ASSERT_NE(view, nullptr);
        Show(*view, c.shown);
        // Both moments are derived from the same m_now, which makes the gap exact: with 48 the
        // fever starts precisely 48 hours before the measurement and tests the boundary itself.
        view->m_dateCheckDateTime = m_now;
        view->m_dateFeverDateTime = m_now.AddHours(-c.feverHours);
        // The save destroys the screen, so view must not be used after this line; the checks below
        // go through the popup, the navigation and the diary.
        ASSERT_TRUE(SaveAndWait(*view)) << "every outcome closes the screen";
        EXPECT_EQ(TopPopupMessage(), c.warning);
        EXPECT_EQ(Answers(), c.answers);
        EXPECT_EQ(TopViewName(), c.top);
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(m_stubs.Count("ViewTimeline"), timelines + (c.fromTimeline && !*c.warning ? 1 : 0))
            << "a fresh timeline only without a warning";
        // One row also holds for the timeline cases: the reading added before opening is
        // overwritten, not joined by a second one.
        ASSERT_EQ(Readings().Count(), 1);
        // Compared as numbers, so the text may be formatted differently. The value is stored as
        // entered and not converted: 101.5 in Fahrenheit stays 101.5.
        EXPECT_FLOAT_EQ(HString::ToAtof(Field(Readings()[0], "data_1")), HString::ToAtof(c.shown));
        // An empty text has the terminator as its first character, which makes this false for
        // cases without a warning.
        if (*c.warning) {
            EXPECT_EQ(TopPopupText("Title"), "");
            // The warning outlives the entry screen and has to be answered, or it would still be
            // the top popup in the next case.
            AnswerWarning(false);
        }
        while (nav().GetCurView()) nav().PopView(nav().GetCurView());
        world.engine.StepPasses(2);
    }
}

// Each refusal leaves the diary untouched. The lower limit is applied in Celsius whatever the
// user's unit is: 85.0 ℉ is (85 - 32) * 5 / 9 = 29.4 ℃ and is turned down just like 29.9 ℃.
TEST_F(ViewVaccineInputInoculationFeverTest, ASaveIsRefusedBelowThirtyDegreesAndInTheFuture) {
    struct Case {
        const char* what;
        int unit;
        const char* shown;
        // Hours from now to the measurement; 1.0 / 60 is one minute, which is already enough to be
        // refused.
        double checkHoursAhead;
        const char* alert;
    };
    const Case cases[] = {
        {"the untouched value", 0, "", 0, "null_fever"},
        {"29.9 C", 0, "29.9", 0, "null_fever"},
        {"85.0 F (29.4 C)", 1, "85.0", 0, "null_fever"},
        {"a text that is no number", 0, "abc", 0, "null_fever"},
        {"a measurement a minute ahead", 0, "37.0", 1.0 / 60, "over_time"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        model().option.SetUnitTemp(c.unit);
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        // An empty text means the field is left as the screen opened it, which differs from
        // entering something unreadable.
        if (*c.shown) Show(*view, c.shown);
        view->m_dateCheckDateTime = m_now.AddHours(c.checkHoursAhead);
        view->m_dateFeverDateTime = m_now;
        // Done is called directly, since SaveAndWait expects the screen to close and a refused
        // save keeps it open.
        view->OnBtnDone();
        Settle();
        EXPECT_EQ(TopPopupMessage(), c.alert);
        // The table is not cleared between these cases, so a reading stored by one of them would
        // also fail those that follow.
        EXPECT_EQ(Readings().Count(), 0);
        EXPECT_EQ(TopViewName(), "ViewVaccineInputInoculationFever") << "the screen stays";
        CloseAlerts();
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Runs with both values of the child's convulsion field, because a save that wrote a fixed value
// there would go unnoticed if it happened to match the one already stored.
TEST_F(ViewVaccineInputInoculationFeverTest, TheStoredReadingIsMarkedAndLeavesTheChildAlone) {
    for (const char* convulsion : {"0", "1"}) {
        SCOPED_TRACE(convulsion);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("UPDATE md_baby SET convulsion='" +
                                                      std::string(convulsion) + "' WHERE _id=7"));
        // The row was changed by plain SQL behind the cache's back; without this refresh the child
        // read back below could still carry the previous value.
        model().DataCache.UpdateBabyListCache();
        // Forgets calls made so far, so that Sent() below reports only what opening and saving
        // cause.
        m_side->ClearCalls();
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        // Delivers a value to the open screen together with its source; the two come back below as
        // data_1 and data_3, with the unit in data_2.
        ASSERT_TRUE(NFCReceivers::SetVaccineInputFever(37.5f, "NFC"));
        Choose(*view, "ToggleButtonSelPart", 1);
        ASSERT_TRUE(SaveAndWait(*view));
        HKeyValueData rows = Readings();
        ASSERT_EQ(rows.Count(), 1);
        EXPECT_EQ(Field(rows[0], "data_1"), "37.5");
        EXPECT_EQ(Field(rows[0], "data_2"), "C");
        EXPECT_EQ(Field(rows[0], "data_3"), "NFC");
        EXPECT_EQ(Field(rows[0], "data_4"), "1");
        EXPECT_EQ(Field(rows[0], "data_5"), "1");
        // The row carries two times: date is the moment of measurement, group_id the moment of
        // saving. They coincide here; the edit test below pulls them apart.
        EXPECT_EQ(Field(rows[0], "date"), At(m_now));
        EXPECT_EQ(Field(rows[0], "group_id"), "20210615110000") << "the time of saving";
        // The chosen position is also remembered outside the row, under the key from which a later
        // opening preselects its toggle.
        EXPECT_EQ(DataManager::GetInt(ViewInputTempText::LAST_PART_KEY, 0), 1);
        const HKeyValueDataNode::Ptr child = model().DataCache.GetBabyData(7);
        EXPECT_EQ(Field(child, "convulsion"), convulsion);
        EXPECT_EQ(Sent(), std::vector<std::string>{}) << "no reminder is touched";
        // A list that does not exist counts as an empty one, so the check holds whether or not the
        // queue was ever created.
        EXPECT_EQ(diary().GetListData("", false, "DiagnosisQueue_7").value_or(HDBObject::ListData{}).size(),
                  0u)
            << "no assessment is asked for";
        CloseAlerts();
        while (nav().GetCurView()) nav().PopView(nav().GetCurView());
        world.engine.StepPasses(2);
    }
}

// An edit keeps the row's _id and its measurement time but rewrites the rest from the screen: the
// value and unit become the user's, the source is emptied, and group_id moves to the time of
// saving.
TEST_F(ViewVaccineInputInoculationFeverTest, AnEditOverwritesTheReadingWithoutItsSource) {
    DataManager::SetInt(ViewInputTempText::LAST_PART_KEY, 1);
    const HKeyValueDataNode::Ptr record = AddReading(Hours(2), "99.5", "F", "0", "old");
    const std::string id = Field(record, "_id");
    ViewVaccineInputInoculationFever* view = OpenFever(record, "");
    ASSERT_NE(view, nullptr);
    // (99.5 - 32) * 5 / 9 = 37.5.
    EXPECT_EQ(TextOf(*view, "TextInputTemp"), "37.5") << "the Fahrenheit record in the user's Celsius";
    EXPECT_EQ(Group(*view, "ToggleButtonSelPart")->SelectedIndex(), 1) << "the last saved position";
    EXPECT_EQ(TextOf(*view, "TextBtnDone"), "VIEW_INPUT_INOCULATION_FEVER_TEXT02");
    EXPECT_TRUE(Shown(*view, "BtnTrash"));
    // The first ten characters of the stamp are its date part; the time is not in this text field.
    EXPECT_EQ(TextOf(*view, "TextCheckDate"), Hours(2).substr(0, 10));
    ASSERT_TRUE(SaveAndWait(*view));
    HKeyValueData rows = Readings();
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(Field(rows[0], "_id"), id);
    EXPECT_EQ(Field(rows[0], "data_1"), "37.5");
    EXPECT_EQ(Field(rows[0], "data_2"), "C");
    EXPECT_EQ(Field(rows[0], "data_3"), "") << "the source is not read back";
    EXPECT_EQ(Field(rows[0], "group_id"), "20210615110000");
    EXPECT_EQ(Field(rows[0], "date"), Hours(2));
}

// Only "C" is read as Celsius. An empty or unknown unit is converted like "F": 99.5 becomes 37.5,
// whereas a Celsius reading of the same row would have shown 99.5 unchanged.
TEST_F(ViewVaccineInputInoculationFeverTest, AnEditedRecordsUnitOtherThanCReadsAsFahrenheit) {
    struct Case {
        const char* unitText;
        const char* value;
        const char* shown;
    };
    for (const Case& c : {Case{"C", "37.5", "37.5"}, Case{"F", "99.5", "37.5"}, Case{"", "99.5", "37.5"},
                          Case{"K", "99.5", "37.5"}}) {
        SCOPED_TRACE(c.unitText);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        ViewVaccineInputInoculationFever* view = OpenFever(AddReading(Hours(1), c.value, c.unitText));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TextOf(*view, "TextInputTemp"), c.shown);
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// A new entry takes over the start of an open episode if it is recent enough: 3 days old is
// accepted, 5 days old is not, and a closed one is ignored, which leaves the start at now. An edit
// looks for an episode that began before the measurement, closed or not, and otherwise uses the
// measurement time itself.
TEST_F(ViewVaccineInputInoculationFeverTest, TheFeverStartComesFromTheEpisode) {
    struct Case {
        const char* what;
        bool edit;
        double episodeHours;  // stored date and start of the episode, hours before now
        bool closed;
        double expectedHours;  // the fever start shown, hours before now
    };
    const Case cases[] = {
        {"new, an open episode 3 days old", false, 72, false, 72},
        {"new, a closed episode", false, 72, true, 0},
        {"new, an open episode 5 days old", false, 120, false, 0},
        {"edit, an episode before the measurement", true, 30, true, 30},
        {"edit, only an episode after the measurement", true, 1, false, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        // A closed episode ends ten hours after its start: 72 hours ago gives an end 62 hours ago,
        // and 30 gives 20.
        AddEpisode(Hours(c.episodeHours), Hours(c.episodeHours), c.closed ? Hours(c.episodeHours - 10) : "");
        // The edited reading lies 10 hours back. An episode from 30 hours ago precedes it and is
        // used; one from 1 hour ago comes after it, so the start falls back to those 10 hours.
        ViewVaccineInputInoculationFever* view =
            OpenFever(c.edit ? AddReading(Hours(10), "38.0", "C") : nullptr);
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(At(view->m_dateFeverDateTime), Hours(c.expectedHours));
        EXPECT_EQ(TextOf(*view, "TextFeverDate"), Hours(c.expectedHours).substr(0, 10));
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// Only the date pickers refuse a future moment, and then both values stay as they were. A time
// ahead is accepted at this stage; for the measurement, saving turns it down with the same
// "over_time" text.
TEST_F(ViewVaccineInputInoculationFeverTest, ThePickersRefuseAFutureDateAndPullTheFeverStartDown) {
    struct Case {
        const char* what;
        // Tells whether the fever start is picked or, if false, the measurement; the next field
        // tells a date picker from a time picker.
        bool fever;
        bool date;
        double pickedHours;  // before now; negative lies ahead
        const char* alert;
        double feverHours;  // the fever start afterwards, hours before now
        double checkHours;  // the measurement afterwards
    };
    const Case cases[] = {
        {"fever date ahead", true, true, -24, "over_time", 10, 5},
        {"fever date earlier", true, true, 48, "", 48, 5},
        {"fever time ahead is taken", true, false, -2, "", -2, 5},
        {"check date ahead", false, true, -24, "over_time", 10, 5},
        {"check date before the fever start", false, true, 30, "", 30, 30},
        {"check date after the fever start", false, true, 7, "", 10, 7},
        {"check time before the fever start", false, false, 12, "", 12, 12},
        {"check time ahead is taken", false, false, -1, "", 10, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        // Common starting point of the table: fever start 10 hours ago, measurement 5 hours ago. A
        // measurement moved to 30 hours ago drags the start along to 30, while one moved to 7
        // leaves it at 10. Moving the fever start does not shift the measurement in return, even
        // when the start ends up later.
        view->m_dateFeverDateTime = m_now.AddHours(-10);
        view->m_dateCheckDateTime = m_now.AddHours(-5);
        // The sign is turned round, so -24 in the table becomes 24 hours after now.
        view->ApplyPicked(c.fever, c.date, m_now.AddHours(-c.pickedHours));
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), c.alert);
        EXPECT_EQ(At(view->m_dateFeverDateTime), Hours(c.feverHours));
        EXPECT_EQ(At(view->m_dateCheckDateTime), Hours(c.checkHours));
        EXPECT_EQ(TextOf(*view, "TextCheckDate"), Hours(c.checkHours).substr(0, 10));
        CloseAlerts();
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

// The receiver takes Celsius and the field shows the user's unit: 37.5 * 9 / 5 + 32 = 99.5.
// Delivery works only while a screen is open, and the return value tells the caller whether one
// took the reading.
TEST_F(ViewVaccineInputInoculationFeverTest, APatchReadingShowsInTheUsersUnitWhileOpen) {
    struct Case {
        int unit;
        const char* shown;
        const char* label;
    };
    for (const Case& c : {Case{0, "37.5", "C"}, Case{1, "99.5", "F"}}) {
        SCOPED_TRACE(c.shown);
        model().option.SetUnitTemp(c.unit);
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TextOf(*view, "TextInputTemp"), "") << "no reading of the day: empty under its hint";
        EXPECT_TRUE(Shown(*view, "TextInputTempHint"));
        EXPECT_EQ(TextOf(*view, "TextUnitTemp"), c.label);
        EXPECT_EQ(TextOf(*view, "TextBtnDone"), "VIEW_INPUT_INOCULATION_FEVER_TEXT01");
        EXPECT_FALSE(Shown(*view, "BtnTrash"));
        ASSERT_TRUE(NFCReceivers::SetVaccineInputFever(37.5f, "NFC"));
        EXPECT_EQ(TextOf(*view, "TextInputTemp"), c.shown);
        EXPECT_FALSE(Shown(*view, "TextInputTempHint"));
        EXPECT_EQ(view->m_strInputFrom, "NFC");
        view->OnBtnBack();
        // Going back takes some passes to complete; trying the receiver before current() is empty
        // could still reach the closing screen.
        ASSERT_TRUE(world.StepUntil([] { return !ViewVaccineInputInoculationFever::current(); }));
        EXPECT_FALSE(NFCReceivers::SetVaccineInputFever(37.5f, "NFC")) << "no receiver once closed";
    }
}

// The newest reading of the day is where the wheels start, not a value the screen would record.
TEST_F(ViewVaccineInputInoculationFeverTest, ANewReadingsWheelsStartFromTheNewestOfTheDayInTheUsersUnit) {
    // This reading is the highest but older than a day, so it must not be chosen; the next one is
    // in range but not the newest. That leaves 100.4 ℉, which is 38.0 ℃.
    AddReading(Hours(30), "39.9", "C");
    AddReading(Hours(5), "37.9", "C");
    AddReading(Hours(2), "100.4", "F");
    struct Case {
        int unit;
        // Wheel positions count from the lowest entry, 34 in Celsius and 93 in Fahrenheit. 38.0 ℃
        // is therefore position 4 with tenth 0, and 100.4 ℉ is position 7 with tenth 4.
        int whole;
        int tenth;
    };
    for (const Case& c : {Case{0, 38 - 34, 0}, Case{1, 100 - 93, 4}}) {
        SCOPED_TRACE(c.unit);
        model().option.SetUnitTemp(c.unit);
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(TextOf(*view, "TextInputTemp"), "") << "no value set here";
        EXPECT_TRUE(Shown(*view, "TextInputTempHint"));
        ASSERT_TRUE(Press(*view, "BtnInputTemp"));
        world.engine.StepPasses(3);
        PopupScrollPicker* picker =
            TopPopup() ? TopPopup()->object().GetComponent<PopupScrollPicker>() : nullptr;
        ASSERT_NE(picker, nullptr);
        ASSERT_EQ(picker->m_columnItems.size(), 2u);
        EXPECT_EQ(picker->m_columnItems[0]->SelectedIndex, c.whole) << "the newest reading of the last day";
        EXPECT_EQ(picker->m_columnItems[1]->SelectedIndex, c.tenth);
        // Cancelled before leaving, so that the popup is gone when the next case looks for its own
        // picker.
        picker->OnBtnCancel();
        world.engine.StepPasses(3);
        view->OnBtnBack();
        ASSERT_TRUE(world.StepUntil([] { return !ViewVaccineInputInoculationFever::current(); }));
    }
}

TEST_F(ViewVaccineInputInoculationFeverTest, ASecondDoneWhileTheFirstRunsStoresOneReading) {
    ViewVaccineInputInoculationFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(NFCReceivers::SetVaccineInputFever(37.5f, "NFC"));
    // The raw pointer cannot tell that its object is gone. The Ref yields null once the screen is
    // destroyed, which is what the wait below relies on.
    const engine::Ref<ViewVaccineInputInoculationFever> ref(view);
    view->OnBtnDone();
    // No engine pass lies between the two calls, so the second arrives while the first save is
    // still under way. It has to be ignored; otherwise there would be two rows and two answers.
    view->OnBtnDone();
    ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); }));
    Settle();
    EXPECT_EQ(Readings().Count(), 1);
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
}

TEST_F(ViewVaccineInputInoculationFeverTest, AFailedWriteKeepsTheScreenForAnotherTry) {
    // Makes SQLite abort each insert into md_data, so the failure comes from the real write path.
    // A new reading is stored by an insert, which is why this trigger is enough.
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery(
        "CREATE TRIGGER refuse BEFORE INSERT ON md_data BEGIN SELECT RAISE(ABORT, "
        "'refused'); END"));
    ViewVaccineInputInoculationFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    Show(*view, "37.2");
    view->OnBtnDone();
    ASSERT_TRUE(world.StepUntil([] { return !TopPopupMessage().empty(); }));
    Settle();
    EXPECT_EQ(TopViewName(), "ViewVaccineInputInoculationFever");
    EXPECT_EQ(TextOf(*view, "TextInputTemp"), "37.2") << "the entered value stays";
    EXPECT_EQ(Answers(), std::vector<std::string>{});
    // The saving state must be released after a failure, since Done is ignored while a save runs
    // and the retry below would otherwise do nothing.
    EXPECT_FALSE(view->IsSaving());
    CloseAlerts();
    ASSERT_TRUE(diary().dbItem()->ExecuteNonQuery("DROP TRIGGER refuse"));
    ASSERT_TRUE(SaveAndWait(*view)) << "a second Done saves";
    EXPECT_EQ(Readings().Count(), 1);
    EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
}

// Each warning has its own events and its own statistics entry, and the latter is written only on
// a report. The type numbers run opposite to the severity one might expect: the fever warning
// reports TYPE02, the two-day warning TYPE01.
TEST_F(ViewVaccineInputInoculationFeverTest, TheWarningsButtonsReportOrDismiss) {
    struct Case {
        const char* what;
        double feverHours;
        bool button;
        std::vector<std::string> events;
        std::vector<std::string> statistics;
    };
    const Case cases[] = {
        {"fever, dismissed", 0, false, {"V_FeverAfterVaccine_PopUp", "V_FeverAfterVaccine_PopUpDismiss"}, {}},
        {"fever, reported",
         0,
         true,
         {"V_FeverAfterVaccine_PopUp", "V_FeverAfterVaccine_PopUpReport"},
         {"INOCULATION_FEVER_ALLERGY_TYPE02 ACTION 1"}},
        {"two days, dismissed",
         50,
         false,
         {"V_FeverAfterVaccine2Days_PopUp", "V_FeverAfterVaccine2Days_PopUpDismiss"},
         {}},
        {"two days, reported",
         50,
         true,
         {"V_FeverAfterVaccine2Days_PopUp", "V_FeverAfterVaccine2Days_PopUpReport"},
         {"INOCULATION_FEVER_ALLERGY_TYPE01 ACTION 1"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The statistics entries live in a stored list, so leftovers of the previous case are
        // removed before counting.
        ASSERT_TRUE(Await(diary().ClearListDataAsync(StatisticsQueue::kListName)));
        m_nEventsBefore = phone::PushService::Of(world.engine.te().engine()).events().size();
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        // 39.2 lies above both temperature limits, so the duration alone picks the warning: 0
        // hours gives the fever text, 50 hours the two-day text.
        Show(*view, "39.2");
        view->m_dateFeverDateTime = m_now.AddHours(-c.feverHours);
        ASSERT_TRUE(SaveAndWait(*view));
        AnswerWarning(c.button);
        ASSERT_TRUE(world.StepUntil([&] { return Statistics().size() == c.statistics.size(); }));
        // For a dismissed warning the wait above is satisfied at once, because zero entries are
        // expected. Letting the workers finish gives a wrongly queued entry the chance to show up
        // before the comparison.
        world.engine.DrainWorkers();
        EXPECT_EQ(Events(), c.events);
        EXPECT_EQ(Statistics(), c.statistics);
        EXPECT_EQ(TopPopup(), nullptr);
    }
}

// The date of the reading behind the child's fever reminders is kept under a key ending in the
// child's id. Deleting a reading cancels them only if its own date equals that one; the row itself
// is removed in both cases.
TEST_F(ViewVaccineInputInoculationFeverTest, DeleteCancelsTheFeverRemindersOnlyOnADateMatch) {
    for (bool match : {true, false}) {
        SCOPED_TRACE(match ? "the reminder's reading" : "another reading");
        ASSERT_TRUE(diary().DeleteQuery("1=1", "md_data"));
        m_answers.clear();
        const HKeyValueDataNode::Ptr record = AddReading(Hours(3), "38.0", "C", "0", "grp");
        // The reading is from 3 hours ago, so Hours(3) matches it and Hours(4) stands for a
        // reminder set by some other reading.
        DataManager::SetString(ViewInputTempText::FEVER_ALARM_DATE_KEY + std::string("7"),
                               match ? Hours(3) : Hours(4));
        m_side->ClearCalls();
        ViewVaccineInputInoculationFever* view = OpenFever(record);
        ASSERT_NE(view, nullptr);
        ASSERT_TRUE(Press(*view, "BtnTrash"));
        world.engine.StepPasses(2);
        EXPECT_EQ(TopPopupMessage(), "really_delete");
        EXPECT_EQ(TopPopupText("Title"), "warning");
        // Taken before the question is answered, since a yes destroys the screen and view is then
        // no longer valid.
        const engine::Ref<ViewVaccineInputInoculationFever> ref(view);
        AnswerAlert(true);
        ASSERT_TRUE(world.StepUntil([ref] { return !ref.Get(); }));
        Settle();
        EXPECT_EQ(Readings().Count(), 0);
        EXPECT_EQ(Answers(), std::vector<std::string>{"UPDATED"});
        const std::vector<std::string> sent = Sent();
        // Only this call is counted, so other messages sent along the way do not matter.
        EXPECT_EQ(std::count(sent.begin(), sent.end(), "cancel 7"), match ? 1 : 0);
    }
}

// Declining changes nothing: the row and the screen stay, and the opener gets no "UPDATED" answer.
TEST_F(ViewVaccineInputInoculationFeverTest, NoToTheDeleteQuestionKeepsTheReading) {
    ViewVaccineInputInoculationFever* view = OpenFever(AddReading(Hours(3), "38.0", "C"));
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Press(*view, "BtnTrash"));
    world.engine.StepPasses(2);
    AnswerAlert(false);
    EXPECT_EQ(Readings().Count(), 1);
    EXPECT_EQ(TopViewName(), "ViewVaccineInputInoculationFever");
    EXPECT_EQ(Answers(), std::vector<std::string>{});
}

TEST_F(ViewVaccineInputInoculationFeverTest, WithoutAChildItClosesAndOffersToAddOne) {
    int opened = 0;
    MainScreenHook::InstallAddChild([&opened] { ++opened; });
    ASSERT_TRUE(diary().DeleteQuery("1=1", "md_baby"));
    // The screen's idea of the children comes from the cache, so it must be refreshed after the
    // rows are gone.
    model().DataCache.UpdateBabyListCache();
    // The returned pointer is ignored, because the screen closes itself right away and may not be
    // there to use.
    OpenFever();
    ASSERT_TRUE(world.StepUntil([] { return !ViewVaccineInputInoculationFever::current(); }))
        << "closed at once";
    EXPECT_EQ(TopViewName(), "");
    ASSERT_TRUE(world.StepUntil([] { return !TopPopupMessage().empty(); }));
    EXPECT_EQ(TopPopupMessage(), "non_baby");
    EXPECT_EQ(TopPopupText("PosBtnText"), "yes");
    EXPECT_EQ(TopPopupText("NegBtnText"), "no");
    AnswerAlert(true);
    ASSERT_TRUE(world.StepUntil([&opened] { return opened == 1; }));
    // The installed callback refers to the local counter, so it is replaced by an empty one before
    // that variable goes out of scope.
    MainScreenHook::InstallAddChild({});
}

TEST_F(ViewVaccineInputInoculationFeverTest, ItsButtonsOpenTheGuideTheReactionDiaryAndTheWheels) {
    ViewVaccineInputInoculationFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    ASSERT_TRUE(Press(*view, "BtnReadNFC")) << "always shown";
    world.engine.StepPasses(2);
    EXPECT_EQ(TopViewName(), "ViewGuideNFC");
    nav().PopView(nav().GetCurView());
    ASSERT_TRUE(Press(*view, "BtnThermometer"));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopViewName(), "ViewVaccineReaction");
    ASSERT_TRUE(world.StepUntil([] { return ViewVaccineReaction::current() != nullptr; }));
    EXPECT_EQ(ViewVaccineReaction::current()->Params.Count(), 0) << "no arguments";
    nav().PopView(nav().GetCurView());
    world.engine.StepPasses(2);
    // The trash button is hidden on a new entry, so its handler is called directly to show that it
    // does nothing there either.
    view->OnBtnTrash();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopup(), nullptr) << "a new entry has nothing to delete";
    ASSERT_TRUE(Press(*view, "BtnInputTemp"));
    world.engine.StepPasses(2);
    EXPECT_NE(TopPopup(), nullptr) << "the wheels";
}

// An unreadable date does not discard the record: the value is loaded as usual, and both the
// measurement and the fever start fall back to now.
TEST_F(ViewVaccineInputInoculationFeverTest, AnEditedReadingWithoutAReadableDateOpensAtNow) {
    ViewVaccineInputInoculationFever* view = OpenFever(AddReading("someday", "37.4", "C"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(At(view->m_dateCheckDateTime), At(m_now));
    EXPECT_EQ(At(view->m_dateFeverDateTime), At(m_now));
    EXPECT_EQ(TextOf(*view, "TextInputTemp"), "37.4");
}

// The battery is asked about first. If it is unknown, or saving is on and the user was asked
// before, the round ends without reading the overlay setting. If its alert is shown and answered,
// the overlay check follows, and in the "both off" case it still raises its own alert in that same
// round.
TEST_F(ViewVaccineInputInoculationFeverTest, ThePhoneSettingsCheckAsksEachQuestionOnce) {
    struct Case {
        const char* what;
        // The phone's answer as text: "-1" is unknown, "0" is off and "1" is on. For the battery,
        // "0" is the state that needs a question.
        const char* battery;
        const char* overlay;
        bool asked;
        bool batteryAlert;
        // Whether the overlay setting is read at all, as opposed to overlayAlert, which tells
        // whether the user sees a question about it.
        bool overlayAsked;
        bool overlayAlert;
    };
    const Case cases[] = {
        {"battery unknown", "-1", "0", false, false, false, false},
        {"battery saving on", "0", "1", false, true, true, false},
        {"a text that is no number reads as 0", "abc", "1", false, true, true, false},
        {"battery saving on, asked before", "0", "0", true, false, false, false},
        {"battery fine, overlay off", "1", "0", false, false, true, true},
        {"battery fine, overlay off, asked before", "1", "0", true, false, true, false},
        {"battery fine, overlay unknown", "1", "-1", false, false, true, false},
        {"both fine", "1", "1", false, false, true, false},
        {"both off, the first time", "0", "0", false, true, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DataManager::SetBool(PhoneSettingsCheck::OPTION_CHECKED_KEY, c.asked);
        m_side->Answer("GetBatterySaveMode", c.battery);
        m_side->Answer("GetSystemAlertWindowSetting", c.overlay);
        m_side->ClearCalls();
        ViewVaccineInputInoculationFever* view = OpenFever();
        ASSERT_NE(view, nullptr);
        world.engine.StepPasses(3);
        EXPECT_EQ(TopPopupMessage(), c.batteryAlert ? "battery_setting_alert_msg" : "");
        if (c.batteryAlert) {
            AnswerAlert(true);
            EXPECT_EQ(m_side->CountOf("RequestBatterySaveMode"), 1u);
        }
        world.engine.StepPasses(40);  // the half second between the questions
        EXPECT_EQ(m_side->CountOf("GetSystemAlertWindowSetting"), c.overlayAsked ? 1u : 0u);
        EXPECT_EQ(TopPopupMessage(), c.overlayAlert ? "system_alert_setting_msg" : "");
        if (c.overlayAlert) {
            AnswerAlert(true);
            EXPECT_EQ(m_side->CountOf("OpenSystemAlertWindowSetting"), 1u);
        }
        // The mark is set only once a question was really shown. Unknown or good settings leave it
        // unset, so a later problem can still be raised.
        EXPECT_EQ(DataManager::GetBool(PhoneSettingsCheck::OPTION_CHECKED_KEY, false),
                  c.asked || c.batteryAlert || c.overlayAlert);

        // False means the app resumes, which runs the whole check again. The second round stays
        // quiet for two reasons: either the mark is now set, or the settings gave nothing to ask
        // about in the first place.
        view->OnApplicationPause(false);
        world.engine.StepPasses(45);
        EXPECT_EQ(m_side->CountOf("GetBatterySaveMode"), 2u) << "again on the return to the foreground";
        EXPECT_EQ(TopPopupMessage(), "") << "nothing is asked twice";
        CloseAlerts();
        view->OnBtnBack();
        world.engine.StepPasses(2);
    }
}

TEST_F(ViewVaccineInputInoculationFeverTest, NoToASettingsQuestionTellsOnTheNextPass) {
    DataManager::SetBool(PhoneSettingsCheck::OPTION_CHECKED_KEY, false);
    m_side->Answer("GetBatterySaveMode", "1");
    m_side->Answer("GetSystemAlertWindowSetting", "0");
    ViewVaccineInputInoculationFever* view = OpenFever();
    ASSERT_NE(view, nullptr);
    // Long enough to get past the half-second delay before the overlay question.
    world.engine.StepPasses(40);
    ASSERT_EQ(TopPopupMessage(), "system_alert_setting_msg");
    AnswerAlert(false);
    EXPECT_EQ(TopPopupMessage(), "alarm_setting_alert_no_toast");
    EXPECT_EQ(m_side->CountOf("OpenSystemAlertWindowSetting"), 0u);
}

// The toggles load their state from stored settings and write each change straight back. The
// medicine entry is laid over the page instead of replacing it, so popping that entry brings the
// page back.
TEST_F(ViewVaccineInputInoculationFeverTest, TheFollowUpPageKeepsItsTogglesAndStaysBelowTheMedicineEntry) {
    DataManager::SetBool(ViewVaccineInoculationFeverQna::TOGGLE_Q2_KEY, true);
    nav().PushView("ViewVaccineInoculationFeverQna");
    world.engine.StepPasses(3);
    ViewVaccineInoculationFeverQna* page = ViewVaccineInoculationFeverQna::current();
    ASSERT_NE(page, nullptr);
    ToggleButton* q1 = page->ToggleButtons["ToggleButtonQ1"];
    ToggleButton* q2 = page->ToggleButtons["ToggleButtonQ2"];
    ASSERT_NE(q1, nullptr);
    ASSERT_NE(q2, nullptr);
    EXPECT_FALSE(q1->On());
    EXPECT_TRUE(q2->On());
    q1->SetButtonOn(true);
    q2->SetButtonOn(false);
    // The default given is the opposite of the expected value in both checks, so a missing key
    // cannot pass for a saved one.
    EXPECT_TRUE(DataManager::GetBool(ViewVaccineInoculationFeverQna::TOGGLE_Q1_KEY, false));
    EXPECT_FALSE(DataManager::GetBool(ViewVaccineInoculationFeverQna::TOGGLE_Q2_KEY, true));
    ASSERT_TRUE(Press(*page, "BtnInputMedicine"));
    world.engine.StepPasses(2);
    EXPECT_EQ(TopViewName(), "ViewVaccineInputMedicine");
    ASSERT_NE(ViewVaccineInputMedicine::current, nullptr);
    EXPECT_EQ(ViewVaccineInputMedicine::current->m_dataCur, nullptr) << "a new entry";
    nav().PopView(nav().GetCurView());
    world.engine.StepPasses(2);
    EXPECT_EQ(TopViewName(), "ViewVaccineInoculationFeverQna") << "still below";
    ASSERT_TRUE(Press(*page, "BtnBack"));
    EXPECT_TRUE(world.StepUntil([] { return !ViewVaccineInoculationFeverQna::current(); }));
    EXPECT_EQ(TopViewName(), "");
}

}  // namespace
