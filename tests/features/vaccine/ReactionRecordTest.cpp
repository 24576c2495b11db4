/*
 * Checks the functions that turn a reaction screen's choices into stored text and advice: toggle
 * names to numbers, symptoms to advice and a check time, local reactions to text and back. The
 * cases sit in tables, and the tests share no state.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "features/vaccine/ReactionRecord.h"

using namespace vesko;
namespace rr = vesko::reaction_record;

namespace {

// The whole rest after the prefix must be an integer, so "BtnSelTG1-3a" gives nothing rather than
// 3.
TEST(ReactionRecordTest, TogglesAreNumberedByTheTextAfterTheirPrefix) {
    struct Case {
        const char* name;
        std::optional<int> number;
    };
    for (const Case& c :
         {Case{"BtnSelTG1-1", 1}, Case{"BtnSelTG1-999", 999}, Case{"BtnSelTG1-", std::nullopt},
          Case{"BtnSelTG1-x", std::nullopt}, Case{"BtnSelTG1-3a", std::nullopt},
          Case{"BtnSelTG2-1", std::nullopt}, Case{"Other", std::nullopt}})
        EXPECT_EQ(rr::Number(c.name, rr::kSymptomPrefix), c.number) << c.name;
}

// One symptom of the second kind decides the advice wherever it stands: {1, 5} and {7, 2} both
// give Second.
TEST(ReactionRecordTest, TheAdviceFollowsTheKindOfTheChosenSymptoms) {
    struct Case {
        std::vector<int> chosen;
        rr::Advice advice;
    };
    for (const Case& c :
         {Case{{1, 3}, rr::Advice::First}, Case{{1, 5}, rr::Advice::Second}, Case{{}, rr::Advice::None},
          Case{{4}, rr::Advice::First}, Case{{7, 2}, rr::Advice::Second}, Case{{5}, rr::Advice::Second}})
        EXPECT_EQ(rr::AdviceFor(c.chosen), c.advice) << rr::JoinNumbers(c.chosen);
    // The check falls three days later at the same time of day.
    EXPECT_EQ(rr::CheckTime(DateTime(2026, 3, 1, 23, 30, 0)), DateTime(2026, 3, 4, 23, 30, 0));
    EXPECT_EQ(rr::CheckTime(DateTime(2026, 2, 27, 8, 5, 9)), DateTime(2026, 3, 2, 8, 5, 9))
        << "over a month end";
}

TEST(ReactionRecordTest, LocalReactionsCarryTheCleanedOtherText) {
    struct Case {
        std::vector<int> numbers;
        const char* text;
        const char* stored;
    };
    // The stored form uses "," between parts and "|" before the text, so such characters are
    // dropped from the text. Only 999 carries it.
    for (const Case& c :
         {Case{{1, 3, 999}, "a,|:`b", "1,3,999|ab"}, Case{{999}, ",|:`", "999|"}, Case{{2}, "ignored", "2"},
          Case{{}, "x", ""}, Case{{999, 4}, "swollen arm", "999|swollen arm,4"}})
        EXPECT_EQ(rr::LocalReactions(c.numbers, c.text), c.stored) << c.stored;
    EXPECT_EQ(rr::SizeChoice("0"), "");
    EXPECT_EQ(rr::SizeChoice("2"), "2");

    // The empty part between the two commas is skipped, which leaves three parts.
    const std::vector<rr::LocalPart> parts = rr::ReadLocalReactions("1,,999|ab,x");
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[0].number, "1");
    EXPECT_EQ(parts[1].number, "999");
    EXPECT_EQ(parts[1].text, "ab");
    EXPECT_EQ(parts[2].number, "x") << "read as it stands; no toggle has that name";
}

}  // namespace
