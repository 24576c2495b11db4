/*
 * Checks the date picker that takes and returns text, where a year, month or day may be unknown
 * and is then written as zero. Each date part has a switch: while it is on, the part's wheel
 * column is hidden and the answer carries zero for it. A switch appears when the start text leaves
 * its part unknown or when the caller offers it. The tests open the popup with OpenText, tap
 * switches with Flip, move wheels, and compare the text that arrives with the button press.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "framework/ui/pickers/PopupDatePickerRetStr.h"
#include "tests/framework/ui/pickers/DatePickerWorld.h"

using namespace vesko::test::ui;
using vesko::PopupDatePickerRetStr;
using vesko::ToggleButton;

namespace {

using Type = PopupDatePickerRetStr::PickerType;
using Code = PopupDatePickerRetStr::ResultCode;

// Both prefixes are paths inside the popup and end in a slash, so a child's name can be appended
// directly.
constexpr const char* kSwitchRow = "LayoutNotKnow/";
constexpr const char* kColumns = "Wheels/PickerDate/";

// The parts whose switch the caller asks for although the start text knows them. A part left false
// still gets its switch when the text has it as unknown.
struct Offer {
    bool year = false;
    bool month = false;
    bool day = false;
};

PopupDatePickerRetStr* OpenText(DateWorld& a_w, TextAnswers& a_answers, const std::string& a_strStart,
                                Type a_type, Offer a_offer = {}, const std::string& a_strYearLabel = "") {
    EXPECT_TRUE(a_w.nav->PushPopupDatePickerRetStr(a_strStart, a_answers.Callback(), a_type, "OK", "Cancel",
                                                   a_offer.year, a_offer.month, a_offer.day, a_strYearLabel));
    // The popup has to be opened before its script is fetched, its switches are read or its
    // buttons are pressed.
    a_w.Open();
    return a_w.TopScript<PopupDatePickerRetStr>();
}

ToggleButton* Switch(DateWorld& a_w, const std::string& a_strName) {
    Object* o = a_w.At(kSwitchRow + a_strName);
    return o ? o->GetComponent<ToggleButton>() : nullptr;
}

// The switch's face for the other state, as the user taps it.
void Flip(DateWorld& a_w, const std::string& a_strName) {
    ToggleButton* toggle = Switch(a_w, a_strName);
    // This leaves only Flip, not the calling test, but it keeps the null switch from being used in
    // the next line.
    ASSERT_TRUE(toggle);
    // The tap must land on the face of the present state, so the state is read at the moment of
    // the tap; flipping twice therefore presses two different objects.
    a_w.Press(kSwitchRow + a_strName + (toggle->On() ? "/On" : "/Off"));
}

}  // namespace

TEST(PopupDatePickerRetStrTest, UnknownPartsOfTheStartTextAreSwitchedOnAndAnswerAsZero) {
    DateWorld w;
    TextAnswers a;
    OpenText(w, a, "2019-00-00", Type::DATE);
    EXPECT_TRUE(w.Shown("LayoutNotKnow"));
    EXPECT_FALSE(w.Shown(std::string(kSwitchRow) + "BtnNotKnowYear")) << "the year is known and not offered";
    for (const char* name : {"BtnNotKnowMonth", "BtnNotKnowDay"}) {
        EXPECT_TRUE(w.Shown(kSwitchRow + std::string(name))) << name;
        ASSERT_TRUE(Switch(w, name));
        EXPECT_TRUE(Switch(w, name)->On()) << name;
    }
    // Only the known year keeps its column, as the switches for month and day are on.
    EXPECT_TRUE(w.Shown(std::string(kColumns) + "YearColumn"));
    EXPECT_FALSE(w.Shown(std::string(kColumns) + "MonthColumn"));
    EXPECT_FALSE(w.Shown(std::string(kColumns) + "DayColumn"));
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.codes, std::vector<Code>{Code::OK});
    EXPECT_EQ(a.values, std::vector<std::string>{"2019-00-00"}) << "confirmed unchanged";
}

TEST(PopupDatePickerRetStrTest, SwitchingThePartsOffShowsTheirWheelsAndAnswersTheirValues) {
    DateWorld w;
    TextAnswers a;
    // The wheels of the hidden columns exist all the same, so the set is complete before any
    // switch is flipped.
    const Wheels wh = Wheels::Of(OpenText(w, a, "2019-00-00", Type::DATE));
    ASSERT_TRUE(wh.Complete());
    Flip(w, "BtnNotKnowMonth");
    Flip(w, "BtnNotKnowDay");
    EXPECT_FALSE(Switch(w, "BtnNotKnowMonth")->On());
    EXPECT_TRUE(w.Shown(std::string(kColumns) + "MonthColumn"));
    EXPECT_TRUE(w.Shown(std::string(kColumns) + "DayColumn"));
    // Month entries count from 0, so entry 3 is April. The day was unknown and its wheel stands at
    // 1, which makes the answer 2019-04-01.
    wh.month->ScrollToIndexImmediately(3);
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.values, std::vector<std::string>{"2019-04-01"});
}

TEST(PopupDatePickerRetStrTest, TheAnswerTextFollowsTheTypeAndTheSwitches) {
    struct Case {
        const char* start;
        Type type;
        Offer offer;
        std::vector<std::string> flip;  // switches the user taps
        const char* answer;
    };
    // An unknown year comes back as a single 0 even from 0000, and 0-02-29 survives because the
    // year behind it is a leap year. Offering a switch alone changes nothing, as the row with all
    // three offered shows; it has to be tapped. TIME drops the date from the text. In the last row
    // only the day is switched off, so the month stays 00 beside day 01.
    const Case cases[] = {
        {"0-03-07", Type::DATE, {}, {}, "0-03-07"},
        {"0-03-07 10:20:30", Type::DATE_TIME, {}, {}, "0-03-07 10:20:30"},
        {"0000-00-15", Type::DATE, {}, {}, "0-00-15"},
        {"0-02-29", Type::DATE, {}, {}, "0-02-29"},
        {"2019-03-07", Type::DATE, {true, false, false}, {"BtnNotKnowYear"}, "0-03-07"},
        {"2019-03-07", Type::DATE, {true, true, true}, {}, "2019-03-07"},
        {"2019-03-07 14:05:09", Type::DATE_TIME, {}, {}, "2019-03-07 14:05:09"},
        {"2019-03-07 08:09:10", Type::TIME, {}, {}, "08:09:10"},
        {"2019-00-00 08:09:10", Type::DATE_TIME, {}, {"BtnNotKnowDay"}, "2019-00-01 08:09:10"},
    };
    for (const Case& c : cases) {
        DateWorld w;
        TextAnswers a;
        OpenText(w, a, c.start, c.type, c.offer);
        // The taps come after opening and before OK, because the answer is made from the state the
        // switches have then.
        for (const std::string& name : c.flip) Flip(w, name);
        w.Press("Buttons/BtnOK");
        EXPECT_EQ(a.values, std::vector<std::string>{c.answer}) << c.start;
    }
}

TEST(PopupDatePickerRetStrTest, SwitchesAreOfferedAndLabelledFromTheBag) {
    struct Case {
        const char* start;
        Offer offer;
        const char* yearLabel;
        bool row;
        bool year;
        bool month;
        bool day;
        const char* shownYearLabel;
    };
    // The row shows as soon as one switch does. 0-03-00 offers nothing, yet its unknown year and
    // day bring their switches up while the known month stays without one. An empty year label
    // leaves the template's own text in place.
    const Case cases[] = {
        {"2019-03-07", {}, "", false, false, false, false, "Not Know Year"},
        {"2019-03-07", {true, false, true}, "", true, true, false, true, "Not Know Year"},
        {"2019-03-07", {true, false, false}, "Year unknown", true, true, false, false, "Year unknown"},
        {"0-03-00", {}, "", true, true, false, true, "Not Know Year"},
    };
    for (const Case& c : cases) {
        DateWorld w;
        TextAnswers a;
        OpenText(w, a, c.start, Type::DATE, c.offer, c.yearLabel);
        EXPECT_EQ(w.Shown("LayoutNotKnow"), c.row) << c.start << " " << c.yearLabel;
        // The switches are judged inside their row, which may be hidden as a whole.
        EXPECT_EQ(w.At(std::string(kSwitchRow) + "BtnNotKnowYear")->activeSelf(), c.year) << c.start;
        EXPECT_EQ(w.At(std::string(kSwitchRow) + "BtnNotKnowMonth")->activeSelf(), c.month) << c.start;
        EXPECT_EQ(w.At(std::string(kSwitchRow) + "BtnNotKnowDay")->activeSelf(), c.day) << c.start;
        // The label is checked in hidden switches too; only the year's can be changed by the
        // caller here.
        EXPECT_EQ(Switch(w, "BtnNotKnowYear")->GetText(), c.shownYearLabel);
        EXPECT_EQ(Switch(w, "BtnNotKnowMonth")->GetText(), "Not Know Month");
        EXPECT_EQ(Switch(w, "BtnNotKnowDay")->GetText(), "Not Know Day");
    }
}

TEST(PopupDatePickerRetStrTest, CancelAnswersTheTextOnTheWheelsWithCancel) {
    DateWorld w;
    TextAnswers a;
    const Wheels wh = Wheels::Of(OpenText(w, a, "2019-00-07 10:00:00", Type::DATE_TIME));
    ASSERT_TRUE(wh.Complete());
    // The change has to show up in the cancelled answer: 10:00 becomes 10:45, and the month, still
    // switched on, stays 00. A caller must therefore look at the code, not the text, to tell a
    // cancel.
    wh.minute->ScrollToIndexImmediately(45);
    w.Press("Buttons/BtnCancel");
    EXPECT_EQ(a.codes, std::vector<Code>{Code::Cancel});
    EXPECT_EQ(a.values, std::vector<std::string>{"2019-00-07 10:45:00"});
    EXPECT_EQ(w.nav->GetPopupCount(), 0);
}

TEST(PopupDatePickerRetStrTest, AnUnknownTypeAnswersAnEmptyTextAndLeavesTheWheelSets) {
    DateWorld w;
    TextAnswers a;
    // The value matches no picker type, so neither wheel set is hidden and no text is put
    // together, but the button still answers with OK.
    OpenText(w, a, "2019-03-07 10:00:00", static_cast<Type>(-1));
    EXPECT_TRUE(w.Shown("Wheels/PickerDate"));
    EXPECT_TRUE(w.Shown("Wheels/PickerTime"));
    w.Press("Buttons/BtnOK");
    EXPECT_EQ(a.codes, std::vector<Code>{Code::OK});
    EXPECT_EQ(a.values, std::vector<std::string>{""});
}
