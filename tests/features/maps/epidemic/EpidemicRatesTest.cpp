/*
 * Checks the arithmetic behind the epidemic list: weekly case counts become shares of each week's
 * total and a change against the week before, and each display mode filters, sorts and words the
 * rows by them. Most tests build rows from JSON text through ComputeRates, which writes its rate_
 * fields into the tree that SortForMode, Qualifies and ValueOf then read. SortForMode reorders
 * that tree in place, so a later sort starts from the result of the earlier one. The text helpers
 * are checked on plain values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "features/maps/epidemic/EpidemicRates.h"
#include "framework/core/data/HKeyValueData.h"

using namespace vesko;
namespace ep = vesko::epidemic;

namespace {

// The rows of a reply's data array, rates computed.
HKeyValueData Computed(const std::string& a_strRowsJson) {
    // ComputeRates works on the rows in place and drops some of them, so callers count rows on the
    // returned tree and not in the JSON.
    HKeyValueData rows = HKeyValueData::FromJsonString(a_strRowsJson);
    ep::ComputeRates(rows);
    return rows;
}

// Searches by number because dropping and sorting move rows about, so an index would not keep
// naming the same disease. Returns null when no row matches; otherwise the pointer is borrowed
// from a_rows and must not outlive the row there.
HKeyValueDataNode* RowOf(HKeyValueData& a_rows, int a_nDzNum) {
    for (int i = 0; i < a_rows.Count(); ++i)
        if (auto row = a_rows[i]; row && (*row)["dzNum"].ValueInt() == a_nDzNum) return row.get();
    return nullptr;
}

// Reads the first a_nCount numbers in their present order. Each row is dereferenced unchecked, so
// a_nCount must not exceed the number of rows.
std::vector<int> Order(HKeyValueData& a_rows, int a_nCount) {
    std::vector<int> order;
    for (int i = 0; i < a_nCount; ++i) order.push_back((*a_rows[i])["dzNum"].ValueInt());
    return order;
}

// Totals of the kept rows: 800, 400, 200, 100. Row 9999 and the row without a number are dropped before
// the totals; row 7's counts are not whole numbers and count 0.
constexpr const char* kWeeks = R"([
  {"dzNum": "1", "weekago_1": "100", "weekago_2": "50", "weekago_3": "40", "weekago_4": "30"},
  {"dzNum": "2", "weekago_1": "24", "weekago_2": "0", "weekago_3": "10", "weekago_4": "10"},
  {"dzNum": "3", "weekago_1": "1", "weekago_2": "8", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "4", "weekago_1": "0", "weekago_2": "100", "weekago_3": "50", "weekago_4": "20"},
  {"dzNum": "5", "weekago_1": "0", "weekago_2": "0", "weekago_3": "0", "weekago_4": "0"},
  {"dzNum": "9999", "weekago_1": "500", "weekago_2": "500", "weekago_3": "500", "weekago_4": "500"},
  {"dzNum": 6, "weekago_1": 675, "weekago_2": 242, "weekago_3": 100, "weekago_4": 40},
  {"weekago_1": "300", "weekago_2": "300"},
  {"dzNum": "7", "weekago_1": "abc", "weekago_2": "2.5", "weekago_3": "1e3"}
])";

}  // namespace

TEST(EpidemicRatesTest, SharesChangeQualificationAndValueTextsOfOneReply) {
    HKeyValueData rows = Computed(kWeeks);
    ASSERT_EQ(rows.Count(), 7) << "9999 and the row without a number are dropped";
    EXPECT_EQ(RowOf(rows, 9999), nullptr);

    // r1 to r4 are the shares in percent, newest week first, and incdec is the change from r2 to
    // r1. mode0 and mode1 tell whether the row qualifies for the share list and for the change
    // list. sprite1 is the mark in the change list: 0 for a rise, 1 for a fall, -1 for none.
    struct Case {
        const char* name;
        int dzNum;
        float r1, r2, r3, r4, incdec;
        bool mode0, mode1;
        const char* text0;
        const char* text1;
        int sprite1;
    };
    // Row 3 has 1 of 800 cases now and 8 of 400 before: shares 0.125 and 2, change 0.125 / 2 * 100
    // - 100 = -93.75. With a share of 0 last week there is nothing to divide by, so row 2 stores
    // its own share, 3, as the change and reads New.
    const Case cases[] = {
        {"steady", 1, 12.5f, 12.5f, 20, 30, 0, true, true, "12.5％", "0％", -1},
        {"new this week", 2, 3, 0, 5, 10, 3, true, true, "3％", "New", -1},
        {"half to even", 3, 0.125f, 2, 0, 0, -93.75f, true, true, "0.12％", "-93.75％", 1},
        {"last week only", 4, 0, 25, 25, 20, -100, false, true, "0％", "-100％", 1},
        {"in neither week", 5, 0, 0, 0, 0, ep::kNoComparison, false, false, "0％", "New", -1},
        {"rising", 6, 84.375f, 60.5f, 50, 40, 84.375f / 60.5f * 100 - 100, true, true, "84.38％", "39.46％",
         0},
        {"counts that are not whole numbers", 7, 0, 0, 0, 0, ep::kNoComparison, false, false, "0％", "New",
         -1},
    };
    for (const Case& c : cases) {
        HKeyValueDataNode* row = RowOf(rows, c.dzNum);
        ASSERT_NE(row, nullptr) << c.name;
        EXPECT_FLOAT_EQ((*row)["rate_weekago_1"].ValueFloat(), c.r1) << c.name;
        EXPECT_FLOAT_EQ((*row)["rate_weekago_2"].ValueFloat(), c.r2) << c.name;
        EXPECT_FLOAT_EQ((*row)["rate_weekago_3"].ValueFloat(), c.r3) << c.name;
        EXPECT_FLOAT_EQ((*row)["rate_weekago_4"].ValueFloat(), c.r4) << c.name;
        EXPECT_FLOAT_EQ((*row)["rate_incdec"].ValueFloat(), c.incdec) << c.name;
        EXPECT_EQ(ep::Qualifies(*row, ep::kModeFrequency), c.mode0) << c.name;
        EXPECT_EQ(ep::Qualifies(*row, ep::kModeIncrease), c.mode1) << c.name;
        EXPECT_EQ(ep::ValueOf(*row, ep::kModeFrequency).text, c.text0) << c.name;
        EXPECT_EQ(ep::ValueOf(*row, ep::kModeFrequency).sprite, -1) << c.name << ": no sprite in mode 0";
        EXPECT_EQ(ep::ValueOf(*row, ep::kModeIncrease).text, c.text1) << c.name;
        EXPECT_EQ(ep::ValueOf(*row, ep::kModeIncrease).sprite, c.sprite1) << c.name;
    }

    // Rows 4, 5 and 7 have no share this week and do not qualify, but they stay in the tree behind
    // the four that do, which is why seven numbers can be read.
    EXPECT_EQ(ep::SortForMode(rows, ep::kModeFrequency), 4);
    EXPECT_EQ(Order(rows, 7), (std::vector<int>{6, 1, 2, 3, 4, 5, 7}));
    // Row 4 joins through last week's cases. The stored changes then fall from 39.46 through 3, 0
    // and -93.75 to -100.
    EXPECT_EQ(ep::SortForMode(rows, ep::kModeIncrease), 5);
    EXPECT_EQ(Order(rows, 5), (std::vector<int>{6, 2, 1, 3, 4})) << "the new disease ranks by its share";
}

TEST(EpidemicRatesTest, AWeekWithoutAnyCaseGivesNaNSharesThatQualifyNoRow) {
    struct Case {
        const char* name;
        const char* rows;
        int mode0, mode1;
    };
    // A share in a week whose total is 0 is 0 / 0, hence NaN; weeks 3 and 4 have no counts here
    // and behave the same. In the second case this week's shares are 3 / 4 = 75 and 1 / 4 = 25,
    // enough for mode 0, while the NaN of last week leaves mode 1 nothing to compare.
    const Case cases[] = {
        {"current week total 0",
         R"([{"dzNum": 1, "weekago_1": 0, "weekago_2": 4}, {"dzNum": 2, "weekago_1": 0, "weekago_2": 6}])", 0,
         0},
        {"previous week total 0",
         R"([{"dzNum": 1, "weekago_1": 3, "weekago_2": 0}, {"dzNum": 2, "weekago_1": 1, "weekago_2": 0}])", 2,
         0},
    };
    for (const Case& c : cases) {
        HKeyValueData rows = Computed(c.rows);
        ASSERT_EQ(rows.Count(), 2) << c.name;
        for (int i = 0; i < rows.Count(); ++i) {
            HKeyValueDataNode& row = *rows[i];
            // Written as text and read back as NaN: a read-back of 0 would make r1 = 0, r2 > 0 a -100 row.
            EXPECT_TRUE(std::isnan(row["rate_weekago_3"].ValueFloat())) << c.name;
            EXPECT_FLOAT_EQ(row["rate_incdec"].ValueFloat(), ep::kNoComparison) << c.name;
        }
        EXPECT_EQ(ep::SortForMode(rows, ep::kModeFrequency), c.mode0) << c.name;
        EXPECT_EQ(ep::SortForMode(rows, ep::kModeIncrease), c.mode1) << c.name;
    }
    // The change text is -100％ here although rate_incdec holds kNoComparison and the row does not
    // qualify, so the text is not simply the stored change.
    HKeyValueData current = Computed(cases[0].rows);
    EXPECT_TRUE(std::isnan((*current[0])["rate_weekago_1"].ValueFloat()));
    EXPECT_EQ(ep::ValueOf(*current[0], ep::kModeFrequency).text, "-") << "the text shown for no number";
    EXPECT_EQ(ep::ValueOf(*current[0], ep::kModeIncrease).text, "-100％") << "no cases this week";
}

TEST(EpidemicRatesTest, EqualValuesKeepTheServersOrderThenThePreviousModesOrder) {
    // Shares 10, 20, 10, 20, 40 now and 20, 10, 20, 40, 10 before: changes -50, 100, -50, -50, 300.
    HKeyValueData rows = Computed(R"([
      {"dzNum": 1, "weekago_1": 10, "weekago_2": 20}, {"dzNum": 2, "weekago_1": 20, "weekago_2": 10},
      {"dzNum": 3, "weekago_1": 10, "weekago_2": 20}, {"dzNum": 4, "weekago_1": 20, "weekago_2": 40},
      {"dzNum": 5, "weekago_1": 40, "weekago_2": 10}])");
    ASSERT_EQ(ep::SortForMode(rows, ep::kModeFrequency), 5);
    EXPECT_EQ(Order(rows, 5), (std::vector<int>{5, 2, 4, 1, 3})) << "ties in the server's order";
    // Rows 1, 3 and 4 all changed by -50. Sorting from the server's order would give 5, 2, 1, 3,
    // 4; row 4 leads the tie only because the mode 0 sort ran first on the same tree.
    ASSERT_EQ(ep::SortForMode(rows, ep::kModeIncrease), 5);
    EXPECT_EQ(Order(rows, 5), (std::vector<int>{5, 2, 4, 1, 3}))
        << "ties in mode 0's order, not the server's";
}

TEST(EpidemicRatesTest, TwoDecimalTextsRoundHalvesToEvenWithoutTrailingZeros) {
    struct Case {
        double value;
        const char* text;
    };
    // 0.125 and 0.375 are exact in binary, so they are true halves: the even neighbour is 0.12 for
    // the first and 0.38 for the second. -0.001 must lose its sign with its digits, and -1e8 must
    // not be written with an exponent.
    const Case cases[] = {{12.5, "12.5"},       {3, "3"},           {0.125, "0.12"}, {0.375, "0.38"},
                          {12.345678, "12.35"}, {-93.75, "-93.75"}, {-0.001, "0"},   {100, "100"},
                          {-1e8, "-100000000"}, {NAN, "-"},         {INFINITY, "-"}};
    for (const Case& c : cases) EXPECT_EQ(ep::Round2Text(c.value), c.text) << c.value;
    EXPECT_EQ(ep::PercentText(0.125), "0.12％");
    EXPECT_EQ(ep::PercentText(NAN), "-");
}

TEST(EpidemicRatesTest, DataThatIsNoListOfRowsKeepsNoRow) {
    // An object with a row's fields is still no list, and a list of a number, a string and null
    // holds no row.
    for (const char* json : {R"({"dzNum": 1, "weekago_1": 3})", "[1, \"x\", null]", "[]"}) {
        HKeyValueData rows = Computed(json);
        EXPECT_EQ(ep::SortForMode(rows, ep::kModeFrequency), 0) << json;
    }
}

TEST(EpidemicRatesTest, TheNameIsTheTextUpToItsFirstUnderscore) {
    struct Case {
        const char* text;
        const char* name;
    };
    // Without an underscore the whole text is the name; with a leading one the name is empty.
    const Case cases[] = {
        {"Influenza_8", "Influenza"}, {"a_b_c", "a"}, {"Chickenpox", "Chickenpox"}, {"", ""}, {"_9", ""}};
    for (const Case& c : cases) EXPECT_EQ(ep::NamePart(c.text), c.name) << c.text;
}
