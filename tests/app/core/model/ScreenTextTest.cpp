/*
 * Checks the short texts shown on screens: clock times per language, plain amounts, and a share of
 * a maximum.
 */
#include <gtest/gtest.h>

#include <string>

#include "app/core/model/ScreenText.h"

using namespace vesko;

namespace {

// Korean puts the designator first and pads the hour to two digits, English puts it last and does
// not pad. Hours 0 and 12 both read as 12.
TEST(ScreenTextTest, TheClockTextHasTheDesignatorOfTheTextLanguage) {
    struct Case {
        DateTime at;
        const char* korean;
        const char* english;
    };
    const Case cases[] = {
        {DateTime(2026, 12, 18, 0, 30), "오전 12:30", "12:30 AM"},
        {DateTime(2026, 12, 18, 9, 5), "오전 09:05", "9:05 AM"},
        {DateTime(2026, 12, 18, 12, 0), "오후 12:00", "12:00 PM"},
        {DateTime(2026, 12, 18, 13, 35), "오후 01:35", "1:35 PM"},
        {DateTime(2026, 12, 18, 23, 59), "오후 11:59", "11:59 PM"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenText::AmPmTime(c.at, "ko"), c.korean);
        EXPECT_EQ(ScreenText::AmPmTime(c.at, "en"), c.english);
    }
}

// The share is not capped, so 1200 of 800 reads 150, and a maximum of 0 gives 0 instead of a
// division.
TEST(ScreenTextTest, AmountsAndShares) {
    struct Case {
        double value;
        const char* whole;
        const char* general;
    };
    const Case cases[] = {
        {0, "0", "0"},           {12.5, "13", "12.5"}, {1000, "1000", "1000"},
        {199.4, "199", "199.4"}, {0.25, "0", "0.25"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScreenText::Whole(c.value), c.whole) << c.value;
        EXPECT_EQ(ScreenText::General(c.value), c.general) << c.value;
    }
    EXPECT_EQ(ScreenText::PercentLabel(360, 800), "45 / 100 %");
    EXPECT_EQ(ScreenText::PercentLabel(1200, 800), "150 / 100 %");
    EXPECT_EQ(ScreenText::PercentLabel(50, 0), "0 / 100 %") << "no maximum";
}

}  // namespace
