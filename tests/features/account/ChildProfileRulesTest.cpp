/*
 * Checks the rules behind a child's profile form: weights, the weight wheels, high-risk entries
 * and ages. Weights are stored in kilograms with two decimals and shown in the chosen unit with
 * one, where unit 0 is kg and 1 is lb. The rules are called as plain functions on literal input,
 * without an application running, and the tables name the case that failed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "features/account/ChildProfileRules.h"

using namespace vesko;

namespace {

HKeyValueData Json(const char* a_szJson) { return HKeyValueData::FromJsonString(a_szJson); }

// With a_bCheckedOnly the labels of unchecked rows are left out, which shows the preselection
// alone.
std::vector<std::string> Labels(const PopupPicker::ItemList& a_rows, bool a_bCheckedOnly = false) {
    std::vector<std::string> labels;
    for (const auto& row : a_rows)
        if (!a_bCheckedOnly || row->Check) labels.push_back(row->Label);
    return labels;
}

TEST(ChildProfileRulesTest, StoredKilogramsAndTheShownWeightConvertBothWays) {
    struct Case {
        const char* what;
        const char* input;
        int unit;
        const char* expected;
    };
    // A pound is about 0.45359 kg, so 12.3 lb is 5.579 kg and is stored as 5.58, and 440 lb is
    // stored as 199.58.
    const Case stored[] = {
        {"12.3 lb in kg, two decimals", "12.3", 1, "5.58"},
        {"kilograms stay, two decimals", "12.3", 0, "12.30"},
        {"the top of the lb wheel", "440.0", 1, "199.58"},
    };
    for (const Case& c : stored)
        EXPECT_EQ(ChildProfileRules::StoredWeight(c.input, c.unit), c.expected) << c.what;
    // 5.58 kg is 12.302 lb and shows as 12.3, so the rounding to two decimals does not change the
    // shown pounds of this example. An empty weight counts as zero, unlike text that is no number.
    const Case shown[] = {
        {"5.58 kg back in lb", "5.58", 1, "12.3"},
        {"kilograms with one decimal", "12.50", 0, "12.5"},
        {"an unweighed child", "", 0, "0.0"},
    };
    for (const Case& c : shown)
        EXPECT_EQ(ChildProfileRules::ShownWeight(c.input, c.unit), c.expected) << c.what;
    EXPECT_EQ(ChildProfileRules::ShownWeight("heavy", 0), std::nullopt) << "no number: no weight shown";
    // Digits followed by other text are refused as a whole; the leading 12 is not used.
    EXPECT_EQ(ChildProfileRules::ShownWeight("12kg", 0), std::nullopt);
}

TEST(ChildProfileRulesTest, TheWheelsOfferWholeNumbersToTheTopAndTenths) {
    struct Case {
        int unit;
        size_t count;
        const char* last;
    };
    // The whole numbers start at 1, so the number of rows equals the last entry: 200 for kg and
    // 440 for lb. The first wheel's unit text is the decimal point between the two wheels.
    for (const Case& c : {Case{0, 200, "200"}, Case{1, 440, "440"}}) {
        PopupScrollPicker::ColumnItems columns = ChildProfileRules::WeightColumns(c.unit, "kg");
        ASSERT_EQ(columns.size(), 2u);
        EXPECT_EQ(columns[0]->ListItems.size(), c.count) << c.unit;
        EXPECT_EQ(columns[0]->ListItems.front(), "1");
        EXPECT_EQ(columns[0]->ListItems.back(), c.last) << c.unit;
        EXPECT_EQ(columns[0]->UnitString, ".");
        EXPECT_EQ(columns[1]->ListItems,
                  (std::vector<std::string>{"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"}));
        EXPECT_EQ(columns[1]->UnitString, "kg");
    }
    struct Preset {
        const char* shown;
        const char* whole;
        const char* tenth;
    };
    // "12.3" is split at the point into 12 and 3, and "7" gets the tenth 0. The wheel has neither
    // 0 nor, in kg, 440, so those fall back to "1" while the tenth is still set from the text:
    // "440.9" ends at 1 and 9.
    const Preset presets[] = {{"12.3", "12", "3"}, {"0.0", "1", "0"}, {"7", "7", "0"}, {"440.9", "1", "9"}};
    for (const Preset& p : presets) {
        PopupScrollPicker::ColumnItems columns = ChildProfileRules::WeightColumns(0, "kg");
        ChildProfileRules::PresetWeightColumns(columns, p.shown);
        // An entry outside the wheel falls back to its first row.
        EXPECT_EQ(columns[0]->SelectedItem(), p.whole) << p.shown;
        EXPECT_EQ(columns[1]->SelectedItem(), p.tenth) << p.shown;
    }
}

TEST(ChildProfileRulesTest, StoredRiskIdsKeepTheNumbersOnly) {
    EXPECT_EQ(ChildProfileRules::RiskIds("3,7"), (std::set<std::string>{"3", "7"}));
    // Pieces that are not purely digits are dropped one by one: "x", the empty piece and " 8",
    // whose leading blank is enough to lose it.
    EXPECT_EQ(ChildProfileRules::RiskIds("3,x,,7, 8"), (std::set<std::string>{"3", "7"}));
    EXPECT_TRUE(ChildProfileRules::RiskIds("").empty());
}

TEST(ChildProfileRulesTest, HighRiskRowsFollowTheCountryAndTheLanguage) {
    // An ACTIVE_CN2 entry overrules ACTIVE for country 2, in both directions. Entry 4 shows that a
    // lower-case "y" does not count and entry 5 that a missing ACTIVE means hidden.
    const HKeyValueData risks = Json(R"({
        "1": {"ID": "1", "ACTIVE": "Y", "NAME_EN": "Asthma", "NAME_KO": "천식"},
        "2": {"ID": "2", "ACTIVE": "Y", "ACTIVE_CN2": "N", "NAME_EN": "Heart", "NAME_KO": "심장"},
        "3": {"ID": "3", "ACTIVE": "N", "ACTIVE_CN2": "Y", "NAME_EN": "Kidney"},
        "4": {"ID": "4", "ACTIVE": "y", "NAME_EN": "Lower case"},
        "5": {"ID": "5", "NAME_EN": "Never active"},
        "7": {"ID": "7", "ACTIVE": "Y", "NAME_EN": "Premature"}})");
    const HKeyValueData countries = Json(R"({"KR": {"ID": "1", "LOCALE": "KR", "CN": "1"},
                                             "US": {"ID": "2", "LOCALE": "US", "CN": "2"}})");
    struct Case {
        const char* what;
        const char* locale;
        const char* language;
        std::vector<std::string> labels;
    };
    // "kr" finds KR although the case differs and leads to country 1, for which no entry has a
    // value of its own, so ACTIVE decides. Entry 7 has no Korean name and appears under its
    // English one.
    const Case cases[] = {
        {"no entry of country 1: ACTIVE rules", "kr", "ko", {"천식", "심장", "Premature"}},
        {"country 2 hides 2 and offers 3", "us", "en", {"Asthma", "Kidney", "Premature"}},
        {"an unknown locale is country 0", "zz", "en", {"Asthma", "Heart", "Premature"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Labels(ChildProfileRules::HighRiskRows(risks, countries, c.locale, c.language, {})),
                  c.labels)
            << c.what;
    // IDs 3 and 7 are preselected, but 3 is inactive under country 0 and has no row to check.
    const PopupPicker::ItemList rows =
        ChildProfileRules::HighRiskRows(risks, countries, "zz", "en", {"3", "7"});
    EXPECT_EQ(Labels(rows, true), std::vector<std::string>{"Premature"}) << "a hidden id stays unchecked";
    EXPECT_EQ(rows.back()->Extra.GetString("ID"), "7");
    // Hidden entries count too: the IDs 1, 2, 3, 4, 5 and 7 take the positions 0 to 5, so the
    // third visible row has index 5.
    EXPECT_EQ(rows.back()->Index, 5) << "the entry's position in the list";
}

TEST(ChildProfileRulesTest, TheCompanionRowsCountTenYearsOf365Days) {
    const DateTime now(2026, 12, 19, 9, 30, 0);
    const DateTime today(2026, 12, 19);
    EXPECT_TRUE(ChildProfileRules::UnderTenYears(today.AddDays(-3649), now));
    // 3650 days is ten times 365 without leap days. From 19 December 2016 to this date there are
    // 3652 days, so a child born on 21 December 2016 stops counting as under ten two days before
    // the tenth birthday.
    EXPECT_FALSE(ChildProfileRules::UnderTenYears(today.AddDays(-3650), now));
    // The time part may be missing, and both forms give midnight of the same day.
    EXPECT_EQ(ChildProfileRules::Birthday("2024-03-01 00:00:00"), DateTime(2024, 3, 1));
    EXPECT_EQ(ChildProfileRules::Birthday("2024-03-01"), DateTime(2024, 3, 1));
    EXPECT_EQ(ChildProfileRules::Birthday("someday"), std::nullopt);
}

}  // namespace
