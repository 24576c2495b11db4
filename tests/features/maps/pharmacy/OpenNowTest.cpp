/*
 * Pins the opening-hours rule on its own, without a view, map or server: a row of hour fields, a
 * moment and a set of holiday dates go in, and open or closed comes out. The large table exercises
 * the whole decision, case by case. The tests after it take the parts apart: the weekday number,
 * the four-digit time with its day, the set of holiday dates and the marker icon chosen from the
 * answer. No state passes between the tests, so each can run alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "features/maps/pharmacy/OpenNow.h"

namespace vesko {
namespace {

using Hours = std::map<std::string, std::string>;

// Copies the given fields and nothing more, so a field left out of the map stays missing from the
// row. The table needs that to tell a missing opening from an empty one.
HKeyValueData RowOf(const Hours& a_hours) {
    HKeyValueData row;
    for (const auto& [key, value] : a_hours) row.SetChild(key, value);
    return row;
}

// 2021-03-01 is a Monday, 2021-03-07 a Sunday.
constexpr DateTime At(int a_nDay, int a_nHour, int a_nMinute) {
    // The month is fixed to March 2021, where days 1 to 7 run from Monday to Sunday, so the day
    // passed here is also the digit in that day's dutyTime keys.
    return DateTime(2021, 3, a_nDay, a_nHour, a_nMinute);
}

TEST(OpenNowTest, TheDayTimesDecideAtTheMoment) {
    struct Case {
        const char* name;
        // Keys are dutyTime, a day digit and s for opening or c for closing. Digits 1 to 7 are
        // Monday to Sunday and 8 holds the holiday hours, which replace the weekday's hours and
        // are not a fallback to them.
        Hours hours;
        DateTime now;
        // Dates match as zero-padded text: 2021-03-01 makes the Monday a holiday, while 2021-3-1
        // names the same day and matches nothing.
        std::set<std::string> holidays;
        bool open;
    };
    // Both ends are inclusive: 0900 to 1800 is open at 18:00 and closed at 18:01. A four-digit
    // closing before the opening runs overnight, and both halves are judged by the current day's
    // own hours: with 1800 to 0200, Monday 01:00 is open through Monday's fields, not Sunday's.
    // Odd values agree with plain text order: an empty text comes before every time, null comes
    // after every time, and a lone 9 comes after 1000, so at 10:00 it has not opened yet. Three
    // digits are padded first, 900 to 0900.
    const Case cases[] = {
        {"weekday inside", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(1, 10, 30), {}, true},
        {"weekday before opening", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(1, 8, 59), {}, false},
        {"another day's hours do not count",
         {{"dutyTime2s", "0900"}, {"dutyTime2c", "1800"}},
         At(1, 10, 30),
         {},
         false},
        {"sunday hours", {{"dutyTime7s", "1000"}, {"dutyTime7c", "1800"}}, At(7, 12, 0), {}, true},
        {"no sunday hours", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(7, 12, 0), {}, false},
        {"holiday on a weekday takes day 8",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}, {"dutyTime8s", "1000"}, {"dutyTime8c", "1400"}},
         At(1, 15, 0),
         {"2021-03-01"},
         false},
        {"holiday hours open",
         {{"dutyTime8s", "1000"}, {"dutyTime8c", "1400"}},
         At(1, 11, 0),
         {"2021-03-01"},
         true},
        {"holiday without day-8 hours",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}},
         At(1, 10, 30),
         {"2021-03-01"},
         false},
        {"holiday overrides a weekend",
         {{"dutyTime7s", "1000"}, {"dutyTime7c", "1800"}},
         At(7, 12, 0),
         {"2021-03-07"},
         false},
        {"another date listed",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}},
         At(1, 10, 30),
         {"2021-03-02"},
         true},
        {"a listed name that is no date",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}},
         At(1, 10, 30),
         {"holiday", "2021-3-1"},
         true},
        {"three characters read with a leading zero",
         {{"dutyTime1s", "900"}, {"dutyTime1c", "1800"}},
         At(1, 9, 30),
         {},
         true},
        {"at the opening minute", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(1, 9, 0), {}, true},
        {"at the closing minute", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(1, 18, 0), {}, true},
        {"a minute after closing", {{"dutyTime1s", "0900"}, {"dutyTime1c", "1800"}}, At(1, 18, 1), {}, false},
        {"empty opening is no lower bound",
         {{"dutyTime1s", ""}, {"dutyTime1c", "1800"}},
         At(1, 10, 0),
         {},
         true},
        {"missing opening is no lower bound", {{"dutyTime1c", "1800"}}, At(1, 0, 0), {}, true},
        {"empty closing closes", {{"dutyTime1s", "0900"}, {"dutyTime1c", ""}}, At(1, 10, 0), {}, false},
        {"null opening closes", {{"dutyTime1s", "null"}, {"dutyTime1c", "1800"}}, At(1, 10, 0), {}, false},
        {"null closing is no upper bound",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "null"}},
         At(1, 23, 0),
         {},
         true},
        {"overnight in the evening",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0200"}},
         At(1, 19, 0),
         {},
         true},
        {"overnight after midnight", {{"dutyTime1s", "1800"}, {"dutyTime1c", "0200"}}, At(1, 1, 0), {}, true},
        {"overnight at noon", {{"dutyTime1s", "1800"}, {"dutyTime1c", "0200"}}, At(1, 12, 0), {}, false},
        {"overnight just after closing",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0200"}},
         At(1, 2, 1),
         {},
         false},
        {"overnight at the opening minute",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0900"}},
         At(1, 18, 0),
         {},
         true},
        {"overnight a minute before opening",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0900"}},
         At(1, 17, 59),
         {},
         false},
        {"overnight at the closing minute",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0900"}},
         At(1, 9, 0),
         {},
         true},
        {"overnight a minute after closing",
         {{"dutyTime1s", "1800"}, {"dutyTime1c", "0900"}},
         At(1, 9, 1),
         {},
         false},
        {"until midnight at 23:59",
         {{"dutyTime1s", "0900"}, {"dutyTime1c", "0000"}},
         At(1, 23, 59),
         {},
         true},
        {"until midnight at 00:00", {{"dutyTime1s", "0900"}, {"dutyTime1c", "0000"}}, At(1, 0, 0), {}, true},
        {"until midnight at 08:00", {{"dutyTime1s", "0900"}, {"dutyTime1c", "0000"}}, At(1, 8, 0), {}, false},
        {"a short value is taken as it is",
         {{"dutyTime1s", "9"}, {"dutyTime1c", "1800"}},
         At(1, 10, 0),
         {},
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HKeyValueData row = RowOf(c.hours);
        EXPECT_EQ(pharmacy::IsOpen(*row.ToKeyValueDataNode(), c.now, c.holidays), c.open);
    }
}

TEST(OpenNowTest, WeekdaysRunMondayOneToSundaySeven) {
    // The expected number is the day of the month itself. The time 23:59 shows that a late hour
    // does not push the date into the next day.
    for (int day = 1; day <= 7; ++day) EXPECT_EQ(pharmacy::Weekday(DateTime(2021, 3, day, 23, 59)), day);
    // A Wednesday. Days counted from 1970 are negative here, and in C++ so is their remainder by
    // 7, so a weekday taken from such a count needs a correction for this case.
    EXPECT_EQ(pharmacy::Weekday(DateTime(1969, 12, 31, 12, 0)), 3) << "before the epoch";
    // The leap day of 2024, a Thursday.
    EXPECT_EQ(pharmacy::Weekday(DateTime(2024, 2, 29)), 4);
}

TEST(OpenNowTest, TheMomentIsFourDigitsAndTheHolidayDay) {
    // Hour 7 and minute 5 both need their leading zero; without it the text would not line up with
    // hours such as 0900. 6 March 2021 is a Saturday, hence day 6.
    const pharmacy::Moment early = pharmacy::MomentOf(DateTime(2021, 3, 6, 7, 5), {});
    EXPECT_EQ(early.hhmm, "0705");
    EXPECT_EQ(early.day, 6);
    // The same moment with its date listed: the holiday day takes the place of Saturday's 6.
    EXPECT_EQ(pharmacy::MomentOf(DateTime(2021, 3, 6, 7, 5), {"2021-03-06"}).day, pharmacy::kHolidayDay);
}

TEST(OpenNowTest, HolidaysAreTheMemberNamesAndAMissingListIsEmpty) {
    // One holiday has a name and the other an empty value; both dates count, because the member
    // names are read and not their values.
    HKeyValueData main =
        HKeyValueData::FromJsonString(R"({"HOLIDAYS":{"2021-03-01":"삼일절","2021-05-05":""}})");
    EXPECT_EQ(pharmacy::HolidayDates(main.FindChild("HOLIDAYS")),
              (std::set<std::string>{"2021-03-01", "2021-05-05"}));
    // A null list must be accepted, since the lookup's result is handed straight on, as in the
    // check above.
    EXPECT_TRUE(pharmacy::HolidayDates(nullptr).empty());
}

TEST(OpenNowTest, IconsFollowTheAnswer) {
    // The texts are compared by content, not by pointer. The map tests expect these same two names
    // on their markers.
    EXPECT_STREQ(pharmacy::IconFor(true), "map_marker_pharmacy_1.png");
    EXPECT_STREQ(pharmacy::IconFor(false), "map_marker_pharmacy_2.png");
}

}  // namespace
}  // namespace vesko
