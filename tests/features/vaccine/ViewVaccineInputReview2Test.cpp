/*
 * Exercises the screen on which a symptom level is entered after a vaccination message. The
 * message's params name the child, the day and the dose; a level is chosen, and Done writes a
 * record of type 107 and opens the review screen. The child of the message decides where the
 * record goes, not the selected child, so the first test reads the levels of both. The write is
 * complete only after Settle.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/device/native/AlarmManager.h"
#include "features/vaccine/ViewVaccineInputReview2.h"
#include "tests/features/vaccine/VaccineFixture.h"

using namespace vesko;

namespace {

class ViewVaccineInputReview2Test : public test::VaccineFixture {};

TEST_F(ViewVaccineInputReview2Test, ALevelIsStoredUnderTheMessagesChild) {
    // Child 7 is selected; the message is child 8's.
    ViewVaccineInputReview2* view = OpenLevel(MessageParams("8", "3"));
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->m_nBabyID, 8);
    EXPECT_EQ(TextOf(*view, "TextTop"), "top b");
    EXPECT_FALSE(Shown(*view, "TextSymptomLevel"));

    // Done without a chosen level stores nothing and shows an alert with one button.
    view->OnBtnDone();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "POPUP_VACCINE_INPUT_REVIEW_TEXT11");
    EXPECT_EQ(TopPopupText("PosBtnText"), "BTN_OK");
    EXPECT_EQ(TopPopupText("NegBtnText"), "");
    CloseAlerts();
    EXPECT_EQ(Levels(8).Count(), 0);

    Choose(*view, "ToggleButtonSelectorPain", 4);
    EXPECT_EQ(TextOf(*view, "TextSymptomLevel"), "POPUP_VACCINE_INPUT_REVIEW_TEXT16");
    Choose(*view, "ToggleButtonSelectorPain", 2);
    EXPECT_EQ(TextOf(*view, "TextSymptomLevel"), "POPUP_VACCINE_INPUT_REVIEW_TEXT14");
    EXPECT_TRUE(Shown(*view, "TextSymptomLevel"));
    // The clock moves on after opening, so the stored date shows that the moment of Done counts.
    m_now = DateTime(2021, 6, 15, 11, 30, 0);
    view->OnBtnDone();
    view->OnBtnDone();
    Settle();

    EXPECT_EQ(Levels(7).Count(), 0);
    HKeyValueData rows = Levels(8);
    ASSERT_EQ(rows.Count(), 1) << "a second Done while the write runs adds nothing";
    // data_1 is the message's day, data_2 and data_3 are its vaccine and order, and data_4 is the
    // index of the chosen level.
    EXPECT_EQ(Field(rows[0], "type"), "107");
    EXPECT_EQ(Field(rows[0], "baby_id"), "8");
    EXPECT_EQ(Field(rows[0], "data_1"), "3");
    EXPECT_EQ(Field(rows[0], "data_2"), "1");
    EXPECT_EQ(Field(rows[0], "data_3"), "2");
    EXPECT_EQ(Field(rows[0], "data_4"), "2");
    EXPECT_EQ(Field(rows[0], "date"), "2021-06-15 11:30:00");
    EXPECT_EQ(Field(rows[0], "app_code"), "100");
    EXPECT_EQ(Toast(), "POPUP_VACCINE_INPUT_REVIEW_TEXT32_CODE");
    EXPECT_EQ(m_stubs.Count("ViewVaccineReview"), 1);
    EXPECT_EQ(TopViewName(), "ViewVaccineReview");
    EXPECT_EQ(ViewVaccineInputReview2::current(), nullptr);
}

// Two saves for the same child and day leave two rows: the later one does not replace the earlier.
TEST_F(ViewVaccineInputReview2Test, EverySaveOfAMessageAddsARecord) {
    for (int i = 0; i < 2; ++i) {
        ViewVaccineInputReview2* view = OpenLevel(MessageParams("7", "9"));
        ASSERT_NE(view, nullptr);
        Choose(*view, "ToggleButtonSelectorPain", i);
        view->OnBtnDone();
        Settle();
    }
    HKeyValueData rows = Levels(7);
    ASSERT_EQ(rows.Count(), 2);
    EXPECT_EQ(Field(rows[0], "data_1"), "9") << "a day outside 1..7 is the message's and stored as received";
}

// The child id must be a text that parses as an integer and belongs to the list. The last case
// holds the existing child 7, but as an int, and is refused like the others.
TEST_F(ViewVaccineInputReview2Test, WithoutAChildOfTheListTheScreenClosesAndStoresNothing) {
    struct Case {
        const char* what;
        HParams params;
    };
    const Case cases[] = {
        {"a bare link", HParams::Create()},
        {"no such child", MessageParams("99")},
        {"an id that is no integer", MessageParams("seven")},
        {"params that are not texts", HParams::Create().SetInt("baby_id", 7).SetInt("day", 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OpenLevel(c.params);
        world.engine.StepPasses(3);
        EXPECT_NE(TopViewName(), "ViewVaccineInputReview2");
        EXPECT_EQ(Levels(7).Count(), 0);
        EXPECT_EQ(m_stubs.Count("ViewVaccineReview"), 0);
    }
}

TEST_F(ViewVaccineInputReview2Test, TheInfoAndBackButtons) {
    ViewVaccineInputReview2* view = OpenLevel(MessageParams("7"));
    ASSERT_NE(view, nullptr);
    view->OnBtnInfo();
    world.engine.StepPasses(2);
    EXPECT_EQ(TopPopupMessage(), "POPUP_VACCINE_INPUT_REVIEW_TEXT29_CODE");
    EXPECT_EQ(TopPopupText("Title"), "POPUP_VACCINE_INPUT_REVIEW_TEXT28_CODE");
    EXPECT_EQ(TopPopupText("PosBtnText"), "POPUP_VACCINE_INPUT_REVIEW_TEXT30_CODE");
    CloseAlerts();
    // A level is chosen first, to show that going back drops it without a record.
    Choose(*view, "ToggleButtonSelectorPain", 1);
    view->OnBtnBack();
    world.engine.StepPasses(3);
    EXPECT_NE(TopViewName(), "ViewVaccineInputReview2");
    EXPECT_EQ(Levels(7).Count(), 0);
}

// The queued message's params, as the main screen hands them on, lead to a record of that day.
TEST_F(ViewVaccineInputReview2Test, TheQueuedMessageOfADoseLeadsToTheLevel) {
    // Armed at 09:00 on the day after the dose, when the message of day 1 is still ahead at 10:00.
    // The clock then moves to 10:30, so that this message is due and can be fetched.
    m_now = DateTime(2021, 6, 15, 9, 0, 0);
    AlarmManager::SetCovidVaccineAlarm(DateTime(2021, 6, 14, 9, 0, 0), 8, "b", 1, 2);
    m_now = DateTime(2021, 6, 15, 10, 30, 0);
    const HKeyValueDataNode::Ptr message = model().DataCache.GetStartPopupMessage(true);
    ASSERT_NE(message, nullptr);
    HKeyValueData params = HKeyValueData::FromJsonString(Field(message, "params"));
    HParams bag = HParams::Create();
    // The values are copied as texts, the form in which the screen accepts them. The day in the
    // record is therefore the one the alarm put into the message.
    for (int i = 0; i < params.Count(); ++i) bag.SetString(params[i]->Key(), params[i]->Value());
    ViewVaccineInputReview2* view = OpenLevel(bag);
    ASSERT_NE(view, nullptr);
    Choose(*view, "ToggleButtonSelectorPain", 2);
    view->OnBtnDone();
    Settle();
    HKeyValueData rows = Levels(8);
    ASSERT_EQ(rows.Count(), 1);
    EXPECT_EQ(Field(rows[0], "data_1"), "1");
    EXPECT_EQ(Field(rows[0], "data_2"), "1");
    EXPECT_EQ(Field(rows[0], "data_3"), "2");
    EXPECT_EQ(Field(rows[0], "data_4"), "2");
}

}  // namespace
