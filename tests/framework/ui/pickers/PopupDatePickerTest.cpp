/*
 * Checks the wheel popup that edits a DateTime, from the start value through the wheels to the
 * answer. The start value is spread over six wheels, the day wheel is resized when the month or
 * year changes, and OK or Cancel reads the wheels back together with whatever the type does not
 * edit. Wheel positions are indexes from 0, so the expected values are shifted against the real
 * ones: year 1901, January and day 1 are all entry 0. The tests take their wheels after OpenPicker
 * has opened the popup and press a button last, as that closes it.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/core/data/DateTime.h"
#include "framework/ui/pickers/PopupDatePicker.h"
#include "platform/engine/ui/Text.h"
#include "tests/framework/ui/pickers/DatePickerWorld.h"

using namespace vesko::test::ui;
using vesko::DateTime;
using vesko::PopupDatePicker;

namespace {

using Type = PopupDatePicker::PickerType;
using Code = PopupDatePicker::ResultCode;

// Pushes the wheel popup (never the phone's dialog) and opens it.
PopupDatePicker* OpenPicker(DateWorld& a_w, DateAnswers& a_answers, DateTime a_start, Type a_type,
                            const std::string& a_strNeg = "Cancel") {
    // The final false refuses the phone's dialog; without it a DATE or TIME request would open no
    // popup at all.
    EXPECT_TRUE(a_w.nav->PushPopupDatePicker(a_start, a_answers.Callback(), a_type, "Done", a_strNeg, "Title",
                                             false));
    a_w.Open();
    return a_w.TopScript<PopupDatePicker>();
}

}  // namespace

TEST(PopupDatePickerTest, TheDayWheelFollowsTheSelectedMonthsLength) {
    DateWorld w;
    DateAnswers a;
    PopupDatePicker* picker = OpenPicker(w, a, DateTime(2020, 1, 31, 10, 20, 30), Type::DATE_TIME);
    const Wheels wh = Wheels::Of(picker);
    ASSERT_TRUE(wh.Complete());
    // The year wheel starts at 1901, so 2020 is entry 2020 - 1901 = 119.
    EXPECT_EQ(wh.year->lastSelectedIndex(), 119);
    EXPECT_EQ(ShownText(wh.year), "2020");
    EXPECT_EQ(wh.day->itemCount(), 31);
    EXPECT_EQ(wh.day->lastSelectedIndex(), 30);
    EXPECT_EQ(ShownText(wh.day), "31");

    // Day 31 does not exist in February 2020, so the wheel shrinks to 29 entries and the selection
    // moves from entry 30 to the last one, 28.
    wh.month->ScrollToIndexImmediately(1);
    EXPECT_EQ(wh.day->itemCount(), 29) << "February 2020";
    EXPECT_EQ(wh.day->lastSelectedIndex(), 28);
    wh.month->ScrollToIndexImmediately(2);
    EXPECT_EQ(wh.day->itemCount(), 31) << "March";
    // The shortened day is not remembered: going to a longer month gives the entries back but not
    // the earlier day 31.
    EXPECT_EQ(wh.day->lastSelectedIndex(), 28) << "keeps day 29";

    // The same through the finger, the template's wiring and a year that is not a leap year.
    w.DragEntries(wh.month, -1);
    EXPECT_EQ(wh.month->lastSelectedIndex(), 1);
    EXPECT_EQ(wh.day->itemCount(), 29);
    // Moving the year alone must resize the day wheel as well: February goes from 29 days in 2020
    // to 28 in 2021, and the selected day 29 drops to 28.
    w.DragEntries(wh.year, 1);
    EXPECT_EQ(ShownText(wh.year), "2021");
    EXPECT_EQ(wh.day->itemCount(), 28);
    EXPECT_EQ(ShownText(wh.day), "28");

    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.codes, std::vector<Code>{Code::OK});
    // The date follows the dragged wheels while the time of the start value comes through
    // untouched.
    EXPECT_EQ(a.values, std::vector<std::string>{"2021-02-28 10:20:30"});
}

TEST(PopupDatePickerTest, ADayBeyondTheMonthStillAnswersADate) {
    DateWorld w;
    DateAnswers a;
    PopupDatePicker* picker = OpenPicker(w, a, DateTime(2020, 1, 31, 8, 0, 0), Type::DATE);
    const Wheels wh = Wheels::Of(picker);
    ASSERT_TRUE(wh.Complete());
    // The month comes to rest without the picker hearing of it, so the day wheel keeps its 31 entries.
    wh.month->onSelectItem().RemoveAllPersistentListeners();
    wh.month->ScrollToIndexImmediately(1);
    ASSERT_EQ(wh.day->itemCount(), 31);
    ASSERT_EQ(wh.day->lastSelectedIndex(), 30);
    // GetDate limits the day by itself, so entry 30 with February 2020 reads as the 29th and not
    // as an impossible date. The answer relies on this whenever the day wheel lags behind the
    // month.
    EXPECT_EQ(picker->m_pickerDate->GetDate(), DateTime(2020, 2, 29));
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.values, std::vector<std::string>{"2020-02-29 08:00:00"});
}

TEST(PopupDatePickerTest, YearsOffTheWheelShowItsFirstOrLastYear) {
    struct Case {
        DateTime start;
        int yearIndex;
        const char* answer;
    };
    // The wheel has 200 entries, 1901 to 2100. Only the year is pulled into that range; month, day
    // and time stay, so 1850-06-15 01:02:03 answers as 1901-06-15 01:02:03. The first and last
    // years on the wheel are included to pin down its ends.
    const Case cases[] = {
        {DateTime(), 0, "1901-01-01 00:00:00"},
        {DateTime(1850, 6, 15, 1, 2, 3), 0, "1901-06-15 01:02:03"},
        {DateTime(1901, 1, 1), 0, "1901-01-01 00:00:00"},
        {DateTime(2100, 12, 31), 199, "2100-12-31 00:00:00"},
        {DateTime(2101, 3, 4, 5, 6, 7), 199, "2100-03-04 05:06:07"},
        {DateTime::MaxValue(), 199, "2100-12-31 23:59:59"},
    };
    for (const Case& c : cases) {
        DateWorld w;
        DateAnswers a;
        const Wheels wh = Wheels::Of(OpenPicker(w, a, c.start, Type::DATE_TIME));
        ASSERT_TRUE(wh.Complete());
        EXPECT_EQ(wh.year->lastSelectedIndex(), c.yearIndex) << c.answer;
        // OK is pressed without moving a wheel, so the limited year reaches the answer just by
        // opening and confirming.
        w.Press("Buttons/BtnOK");
        EXPECT_EQ(a.values, std::vector<std::string>{c.answer});
    }
}

TEST(PopupDatePickerTest, TheTimeWheelsSplitTheDayIntoHalves) {
    struct Case {
        int hour;
        int minute;
        int hourIndex;
        int ampm;
        const char* hourText;
        const char* minuteText;
        const char* ampmText;
    };
    // The hour wheel shows the hour modulo 12 and the half-day wheel is 1 from noon on. 12:30 is
    // therefore entry 0 with PM and reads 00, not 12, while 23:59 is entry 11 with PM.
    const Case cases[] = {
        {12, 30, 0, 1, "00", "30", "PM"},  {0, 5, 0, 0, "00", "05", "AM"},  {11, 0, 11, 0, "11", "00", "AM"},
        {23, 59, 11, 1, "11", "59", "PM"}, {13, 7, 1, 1, "01", "07", "PM"},
    };
    for (const Case& c : cases) {
        DateWorld w;
        DateAnswers a;
        // No wheel shows the seconds, so 42 can return in the answer only if the picker carries it
        // over from the start value.
        const DateTime start(2020, 5, 6, c.hour, c.minute, 42);
        const Wheels wh = Wheels::Of(OpenPicker(w, a, start, Type::TIME));
        ASSERT_TRUE(wh.Complete());
        EXPECT_EQ(wh.hour->lastSelectedIndex(), c.hourIndex) << c.hour << ":" << c.minute;
        EXPECT_EQ(wh.minute->lastSelectedIndex(), c.minute) << c.hour << ":" << c.minute;
        EXPECT_EQ(wh.ampm->lastSelectedIndex(), c.ampm) << c.hour << ":" << c.minute;
        EXPECT_EQ(ShownText(wh.hour), c.hourText);
        EXPECT_EQ(ShownText(wh.minute), c.minuteText);
        EXPECT_EQ(ShownText(wh.ampm), c.ampmText);
        w.Press("Buttons/BtnOK");
        // Halves and hours must join up again to the same hour, for example entry 1 with PM back
        // to 13.
        EXPECT_EQ(a.values, std::vector<std::string>{vesko::HString::ToDateTimeToA(start)}) << "unchanged";
    }
}

TEST(PopupDatePickerTest, EachTypeEditsItsPartsAndKeepsTheStartValuesSecond) {
    const DateTime start(2020, 1, 31, 12, 30, 45);
    struct Case {
        Type type;
        bool dateShown;
        bool timeShown;
        const char* answer;
    };
    // The wheels are moved to the same places for each type: 1901 + 121 is 2022, month entry 5 is
    // June, day entry 14 is the 15th, and 8 with AM and 15 give 08:15. A type takes its own part
    // from these and the other part from the start value; the second 45 comes from the start in
    // all three.
    const Case cases[] = {
        {Type::DATE_TIME, true, true, "2022-06-15 08:15:45"},
        {Type::TIME, false, true, "2020-01-31 08:15:45"},
        {Type::DATE, true, false, "2022-06-15 12:30:45"},
    };
    for (const Case& c : cases) {
        DateWorld w;
        DateAnswers a;
        PopupDatePicker* picker = OpenPicker(w, a, start, c.type);
        const Wheels wh = Wheels::Of(picker);
        ASSERT_TRUE(wh.Complete());
        EXPECT_EQ(w.Shown("Wheels/PickerDate"), c.dateShown) << c.answer;
        EXPECT_EQ(w.Shown("Wheels/PickerTime"), c.timeShown) << c.answer;
        EXPECT_FALSE(w.nav->UseFlexibleFrameRate) << "off while the popup is open";
        // Every wheel moves, the hidden ones too: what a type does not edit must not reach the answer.
        wh.year->ScrollToIndexImmediately(121);
        wh.month->ScrollToIndexImmediately(5);
        wh.day->ScrollToIndexImmediately(14);
        wh.hour->ScrollToIndexImmediately(8);
        wh.minute->ScrollToIndexImmediately(15);
        wh.ampm->ScrollToIndexImmediately(0);
        w.Press("Buttons/BtnOK");
        EXPECT_EQ(a.codes, std::vector<Code>{Code::OK});
        EXPECT_EQ(a.values, std::vector<std::string>{c.answer});
        // The script is read through a pointer taken before the press. Run no further frames
        // between the press and this line, as the closed popup is destroyed a little later.
        EXPECT_EQ(picker->SelDate, vesko::HString::ToAtoDateTime(c.answer));
        EXPECT_TRUE(w.nav->UseFlexibleFrameRate) << "back on with the answer";
        EXPECT_EQ(w.nav->GetPopupCount(), 0);
    }
}

TEST(PopupDatePickerTest, CancelAndTheBackKeyAnswerTheWheelsValueWithCancel) {
    for (bool bBackKey : {false, true}) {
        DateWorld w;
        DateAnswers a;
        const Wheels wh = Wheels::Of(OpenPicker(w, a, DateTime(2020, 1, 31, 12, 30, 45), Type::DATE_TIME));
        ASSERT_TRUE(wh.Complete());
        // April has 30 days, so day 31 becomes 30, and the next line turns 12:30 in the afternoon
        // half into 00:30. Both changes must be in the answer, because cancelling reports the
        // wheels and not the start value.
        wh.month->ScrollToIndexImmediately(3);
        wh.ampm->ScrollToIndexImmediately(0);
        if (bBackKey)
            w.Back();
        else
            w.Press("Buttons/BtnCancel");
        EXPECT_EQ(a.codes, std::vector<Code>{Code::Cancel}) << bBackKey;
        EXPECT_EQ(a.values, std::vector<std::string>{"2020-04-30 00:30:45"}) << bBackKey;
        EXPECT_EQ(w.nav->GetPopupCount(), 0) << bBackKey;
        // The back key must be used up by the popup; if it also reached the navigation, the screen
        // would be popped along with it.
        EXPECT_EQ(w.nav->GetViewCount(), 1) << bBackKey << ": the screen below stays";
    }
}

TEST(PopupDatePickerTest, TheBagLabelsTheButtonsAndAnEmptyNegativeTextHidesCancel) {
    for (const std::string neg : {"Cancel", ""}) {
        DateWorld w;
        DateAnswers a;
        OpenPicker(w, a, DateTime(2020, 1, 1), Type::DATE, neg);
        // Top() is the open popup, so its bag has to be read before anything closes it.
        const vesko::HParams& bag = w.Top()->Params;
        // DATE travels in the bag as the number 0, and the start value as text with its time.
        EXPECT_EQ(bag.GetInt("PickerType"), 0);
        EXPECT_EQ(bag.GetString("SelDateTime"), "2020-01-01 00:00:00");
        EXPECT_EQ(bag.GetString("TitleText"), "Title");
        EXPECT_EQ(w.At("Buttons/BtnOK/TextOK")->GetComponent<Text>()->text(), "Done");
        EXPECT_EQ(w.Shown("Buttons/BtnCancel"), !neg.empty()) << "'" << neg << "'";
        // The label is set even when it is empty and the button is hidden.
        EXPECT_EQ(w.At("Buttons/BtnCancel/TextCancel")->GetComponent<Text>()->text(), neg);
    }
}

TEST(PopupDatePickerTest, AnUnknownTypeLeavesBothWheelSetsAndTheAnswerUnset) {
    DateWorld w;
    DateAnswers a;
    // 7 matches no picker type, so no wheel set is hidden and no date is assembled. The answer
    // then holds a default DateTime rather than the start value, though its code is OK.
    OpenPicker(w, a, DateTime(2020, 1, 31, 12, 30, 45), static_cast<Type>(7));
    EXPECT_TRUE(w.Shown("Wheels/PickerDate"));
    EXPECT_TRUE(w.Shown("Wheels/PickerTime"));
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.codes, std::vector<Code>{Code::OK});
    EXPECT_EQ(a.values, std::vector<std::string>{vesko::HString::ToDateTimeToA(DateTime())});
}

TEST(PopupDatePickerTest, WithoutNativePickersOrForADateAndTimeTheWheelPopupOpens) {
    struct Case {
        Type type;
        bool native;
    };
    // The phone's dialog needs both a lone date or time and the caller's consent. Each case lacks
    // one of the two: DATE_TIME has the consent but asks for both parts, the others ask for one
    // part without consent.
    for (const Case& c : {Case{Type::DATE_TIME, true}, Case{Type::DATE, false}, Case{Type::TIME, false}}) {
        DateWorld w;
        DateAnswers a;
        ASSERT_TRUE(w.nav->PushPopupDatePicker(DateTime(2020, 1, 1), a.Callback(), c.type, "OK", "Cancel", "",
                                               c.native));
        // Checked together with the popup count, so that opening both a dialog and a popup would
        // fail as well.
        EXPECT_TRUE(w.fake().pickers.empty()) << static_cast<int>(c.type);
        EXPECT_EQ(w.nav->GetPopupCount(), 1) << static_cast<int>(c.type);
        EXPECT_TRUE(w.TopScript<PopupDatePicker>());
    }
}
