/*
 * Checks calendar arithmetic, validity and ordering of DateTime, and the replaceable clock behind
 * HTime::Now. Results outside the range end at the minimum or maximum instead of wrapping.
 */
#include <gtest/gtest.h>

#include "framework/core/data/DateTime.h"
#include "framework/core/data/HTime.h"

using namespace vesko;

TEST(DateTimeTest, ArithmeticCrossesCalendarBoundariesAndClamps) {
    struct Case {
        const char* name;
        DateTime from;
        double seconds;
        DateTime expected;
    };
    const Case cases[] = {
        {"into the next day", DateTime(2024, 1, 31, 23, 59, 30), 45, DateTime(2024, 2, 1, 0, 0, 15)},
        {"leap day", DateTime(2024, 2, 28, 12), 86400, DateTime(2024, 2, 29, 12)},
        {"no leap day", DateTime(2023, 2, 28, 12), 86400, DateTime(2023, 3, 1, 12)},
        {"back over a year", DateTime(2024, 1, 1), -1, DateTime(2023, 12, 31, 23, 59, 59)},
        {"milliseconds", DateTime(2024, 1, 1), 0.25, DateTime(2024, 1, 1, 0, 0, 0, 250)},
        {"below the minimum", DateTime(1, 1, 1, 0, 0, 5), -10, DateTime::MinValue()},
        {"above the maximum", DateTime(9999, 12, 31, 23, 59, 59), 10, DateTime::MaxValue()},
        {"far beyond", DateTime(2024, 1, 1), 1e300, DateTime::MaxValue()},
    };
    // The step of 1e300 seconds fits no integer type, so it must be limited before any conversion.
    for (const auto& c : cases) EXPECT_EQ(c.from.AddSeconds(c.seconds), c.expected) << c.name;
    // Goes back to 2023-12-31 00:00 first, then adds 2 hours and 3 minutes.
    EXPECT_EQ(DateTime(2024, 1, 1).AddDays(-1).AddHours(2).AddMinutes(3), DateTime(2023, 12, 31, 2, 3));
}

TEST(DateTimeTest, ValidityAndOrder) {
    EXPECT_TRUE(DateTime(2024, 2, 29, 23, 59, 59, 999).IsValid());
    // The constructor accepts impossible dates; IsValid tells them apart, here by the leap year.
    EXPECT_FALSE(DateTime(2023, 2, 29).IsValid());
    EXPECT_FALSE(DateTime(2024, 4, 31).IsValid());
    EXPECT_FALSE(DateTime(0, 1, 1).IsValid());
    EXPECT_FALSE(DateTime(2024, 1, 1, 24).IsValid());
    EXPECT_TRUE(DateTime::MinValue().IsValid());
    // One millisecond against one second: the larger unit decides first.
    EXPECT_LT(DateTime(2024, 1, 1, 0, 0, 0, 1), DateTime(2024, 1, 1, 0, 0, 1));
    EXPECT_LT(DateTime(2023, 12, 31, 23, 59, 59), DateTime(2024, 1, 1));
    EXPECT_EQ(DateTime(), DateTime::MinValue());
}

TEST(HTimeTest, AnInstalledClockReplacesTheSystemClockUntilReset) {
    // Lies in the past, so the system clock cannot return the same value after the reset.
    const DateTime fixed(1990, 6, 1, 9, 0, 0);
    HTime::SetNow([fixed] { return fixed; });
    EXPECT_EQ(HTime::Now(), fixed);
    HTime::ResetNow();
    EXPECT_NE(HTime::Now(), fixed);
    EXPECT_TRUE(HTime::Now().IsValid());
}
