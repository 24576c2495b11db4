/*
 * Checks the date picker's plain functions, which need no engine, scene or popup: month lengths,
 * the texts an answer is made of, and the reading of a start text. A start text yields a usable
 * DateTime plus one flag for each unknown date part, so the wheels have somewhere to stand while
 * the answer can still say zero. Text that names an impossible date takes a separate path and is
 * logged.
 */
#include <gtest/gtest.h>

#include <string>

#include "framework/core/data/HString.h"
#include "framework/ui/pickers/DatePickerMath.h"
#include "platform/engine/Log.h"

using vesko::DateTime;
using vesko::HString;
namespace dp = vesko::date_picker;

TEST(DatePickerMathTest, MonthLengthsFollowTheLeapYearRule) {
    struct Case {
        int year;
        int month;
        int days;
    };
    // 1900 and 2100 divide by 100 but not by 400, so their February has 28 days; 2000 divides by
    // 400 and has 29.
    const Case cases[] = {
        {2020, 1, 31}, {2020, 2, 29}, {2019, 2, 28},  {1900, 2, 28}, {2000, 2, 29},
        {2021, 4, 30}, {2021, 9, 30}, {2021, 12, 31}, {1901, 2, 28}, {2100, 2, 28},
    };
    for (const Case& c : cases)
        EXPECT_EQ(dp::DaysInMonth(c.year, c.month), c.days) << c.year << "-" << c.month;
}

TEST(DatePickerMathTest, AnswerTextsPadMonthDayAndTimeButNotTheYear) {
    EXPECT_EQ(dp::DateText(2019, 3, 7), "2019-03-07");
    // An unknown year is written as a single 0, while an unknown month or day keeps two digits.
    EXPECT_EQ(dp::DateText(0, 0, 15), "0-00-15");
    EXPECT_EQ(dp::DateText(2019, 0, 0), "2019-00-00");
    EXPECT_EQ(dp::TimeText(DateTime(2019, 3, 7, 21, 5, 9)), "21:05:09");
    EXPECT_EQ(dp::TimeText(DateTime(2019, 3, 7)), "00:00:00");
    // The date comes from the first argument and the time, seconds included, from the second.
    EXPECT_EQ(dp::Combine(DateTime(2020, 2, 29, 1, 2, 3), DateTime(1999, 12, 31, 23, 58, 57)),
              DateTime(2020, 2, 29, 23, 58, 57));
}

TEST(DatePickerMathTest, TheStartTextMarksUnknownPartsAndKeepsTheKnownOnes) {
    struct Case {
        const char* text;
        bool year;
        bool month;
        bool day;
        DateTime start;
    };
    // An unknown month or day stands in as 1, so 2019-05-00 starts at 1 May with only the day
    // flagged. A part that is not a number counts as unknown too, as the x shows.
    const Case cases[] = {
        {"2019-03-07 08:09:10", false, false, false, DateTime(2019, 3, 7, 8, 9, 10)},
        {"2019-00-00", false, true, true, DateTime(2019, 1, 1)},
        {"2019-00-00 10:20:30", false, true, true, DateTime(2019, 1, 1, 10, 20, 30)},
        {"2019-05-00", false, false, true, DateTime(2019, 5, 1)},
        {"2019-0-12", false, true, false, DateTime(2019, 1, 12)},
        // An unknown year stands in as a leap year, so a known month and day survive, 29 February too.
        {"0-03-07 10:20:30", true, false, false, DateTime(2000, 3, 7, 10, 20, 30)},
        {"0000-02-29", true, false, false, DateTime(2000, 2, 29)},
        {"0-00-15", true, true, false, DateTime(2000, 1, 15)},
        {"x-03-07", true, false, false, DateTime(2000, 3, 7)},
        {"", true, true, true, DateTime()},
    };
    for (const Case& c : cases) {
        const dp::StartText read = dp::ReadStartText(c.text);
        EXPECT_EQ(read.bYearUnknown, c.year) << "'" << c.text << "'";
        EXPECT_EQ(read.bMonthUnknown, c.month) << "'" << c.text << "'";
        EXPECT_EQ(read.bDayUnknown, c.day) << "'" << c.text << "'";
        EXPECT_EQ(HString::ToDateTimeToA(read.start), HString::ToDateTimeToA(c.start))
            << "'" << c.text << "'";
    }
}

TEST(DatePickerMathTest, AnUnreadableStartTextIsLoggedAndOpensAtTheMinimum) {
    // The capture has to exist before the call, or the message would be missed.
    vesko::engine::LogCapture log;
    // 13 and 40 are numbers out of range, not zeros, so no part is flagged as unknown and the
    // start falls back as a whole.
    const dp::StartText read = dp::ReadStartText("2019-13-40");
    EXPECT_FALSE(read.bYearUnknown);
    EXPECT_FALSE(read.bMonthUnknown);
    EXPECT_FALSE(read.bDayUnknown);
    EXPECT_EQ(read.start, DateTime::MinValue());
    EXPECT_TRUE(log.Contains("2019-13-40"));
}
