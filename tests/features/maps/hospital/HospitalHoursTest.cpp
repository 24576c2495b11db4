/*
 * Checks the opening-hours text built from a facility row, once with the 24-hour writer and once
 * with the morning/afternoon writer. Each case makes a row with DayOne, passes it with a writer to
 * HoursText, and compares one line of the result. Days without a time read as closed, and a row
 * without a usable time on any day gives the grey dash instead of lines.
 */
#include <gtest/gtest.h>

#include <string>

#include "features/maps/hospital/HospitalHours.h"

using namespace vesko;

namespace {

// A row whose day 1 has the given opening and closing values; every other day has none.
HKeyValueDataNode::Ptr DayOne(const char* a_szOpen, const char* a_szClose) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString("{}");
    // Both keys are stored even when the value is empty, so these cases test an empty field, while
    // the other days test a missing one.
    row->SetChild("dutyTime1s", a_szOpen);
    row->SetChild("dutyTime1c", a_szClose);
    return row;
}

// Without a line break find gives npos and substr returns the whole text, so a one-line result is
// compared in full.
std::string FirstLine(const std::string& a_strText) { return a_strText.substr(0, a_strText.find('\n')); }

}  // namespace

TEST(HospitalHoursTest, ClockLinesOfTheHospitalDetail) {
    struct Case {
        const char* name;
        const char* open;
        const char* close;
        const char* line;
    };
    // "900" is padded to "0900" and split into "09:00". "9null00" first loses its "null" and then
    // takes the same path. "90" is dropped as too short, which leaves the closing time alone,
    // without a tilde.
    const Case cases[] = {
        {"three characters get their leading 0", "900", "1800", "월요일 | 09:00 ~ 18:00"},
        {"four characters", "0830", "2400", "월요일 | 08:30 ~ 24:00"},
        {"closing time only", "", "1300", "월요일 | 13:00"},
        {"opening time only", "1000", "null", "월요일 | 10:00"},
        {"\"null\" removed before the test", "9null00", "18null00", "월요일 | 09:00 ~ 18:00"},
        {"shorter than three characters is no time", "90", "1800", "월요일 | 18:00"},
        {"not digits are shown as received", "abcd", "", "월요일 | ab:cd"},
    };
    for (const Case& c : cases) {
        const std::string text = hospital::HoursText(*DayOne(c.open, c.close), &hospital::ClockHours);
        EXPECT_EQ(FirstLine(text), c.line) << c.name;
        // Day 8 has no time in these rows, so its line reads closed; finding it shows that the
        // text runs on past day 1.
        EXPECT_NE(text.find("\n공휴일 | 휴진"), std::string::npos) << c.name << ": eight lines";
    }
}

TEST(HospitalHoursTest, MeridiemLinesOfTheMaskDetail) {
    struct Case {
        const char* name;
        const char* open;
        const char* close;
        const char* line;
    };
    // Hours up to 12 count as morning, and 12 is taken off later ones: 18 becomes 6, and 24
    // becomes 12 in the afternoon. Minutes are written only when they aren't zero.
    const Case cases[] = {
        {"morning with minutes to afternoon", "0930", "1800", "월요일 | 오전9시 30분~오후6시"},
        {"noon is still morning", "1200", "", "월요일 | 오전12시"},
        {"noon with minutes", "1230", "", "월요일 | 오전12시 30분"},
        {"midnight", "0000", "", "월요일 | 오전0시"},
        {"24 o'clock closing", "", "2400", "월요일 | ~오후12시"},
        {"closing only keeps its tilde", "", "1300", "월요일 | ~오후1시"},
        {"minute 05 reads 5", "0505", "", "월요일 | 오전5시 5분"},
        {"three characters get their leading 0", "900", "1300", "월요일 | 오전9시~오후1시"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FirstLine(hospital::HoursText(*DayOne(c.open, c.close), &hospital::MeridiemHours)), c.line)
            << c.name;
}

TEST(HospitalHoursTest, EveryDayClosedShowsTheGreyDashAndAnyTimeShowsTheLines) {
    struct Case {
        const char* name;
        hospital::HoursWriter writer;
        const char* holiday;
    };
    const Case cases[] = {{"clock", &hospital::ClockHours, "공휴일 | 17:00"},
                          {"meridiem", &hospital::MeridiemHours, "공휴일 | ~오후5시"}};
    for (const Case& c : cases) {
        // Three ways to have no time: an empty value, one that is empty once "null" is removed,
        // and one that is too short.
        for (const char* none : {"", "null", "90"})
            EXPECT_EQ(hospital::HoursText(*DayOne(none, none), c.writer), hospital::kGreyDash)
                << c.name << none;
        // A single closing time on day 8 is enough to bring back the lines, with day 1 shown as
        // closed.
        HKeyValueDataNode::Ptr holiday = DayOne("", "");
        holiday->SetChild("dutyTime8c", "1700");
        const std::string text = hospital::HoursText(*holiday, c.writer);
        EXPECT_EQ(FirstLine(text), "월요일 | 휴진") << c.name;
        EXPECT_EQ(text.substr(text.rfind('\n') + 1), c.holiday) << c.name;
    }
}
