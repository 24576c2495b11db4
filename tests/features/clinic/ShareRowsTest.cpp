// The viewer's pure rules: the capture's file name, the confirmation of a search on decoded values and the
// patients' age line.
#include <gtest/gtest.h>

#include <string>

#include "features/clinic/ShareRows.h"
#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/core/data/HString.h"
#include "framework/core/text/Language.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/TestEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;

// Commas, blanks, dots, slashes and exclamation marks are dropped from the values and the rest is
// joined with underscores. The id "../4" becomes "4" and the birthday "2021/03/04" becomes
// "20210304", so no value can add a folder to the path.
TEST(ShareRowsTest, TheCaptureNameKeepsLettersDigitsAndHangulAndADayOnly) {
    // Hour, minute and second have one digit each, so the expected 090507 also checks the padding
    // with zeros.
    const DateTime now(2026, 12, 19, 9, 5, 7);
    struct Case {
        const char* id;
        const char* name;
        const char* birthday;
        const char* want;
    };
    // In the last case the empty name and birthday keep their underscores, which gives "42__".
    const Case cases[] = {
        {"42", "Kim, Ji-woo!", "2021-03-04", "20261219090507_42_KimJiwoo_2021-03-04.jpg"},
        {"42", "김 지우", "2021-03-04", "20261219090507_42_김지우_2021-03-04.jpg"},
        {"42", "Lee", "../x", "20261219090507_42_Lee_x.jpg"},
        {"../4", "a/b", "2021/03/04", "20261219090507_4_ab_20210304.jpg"},
        {"42", "", "", "20261219090507_42__.jpg"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ShareRows::CaptureFileName(now, c.id, c.name, c.birthday), c.want)
            << c.name << " " << c.birthday;
}

TEST(ShareRowsTest, ASearchMatchesDecodedNamesAndBirthdaysAndTheIdOnlyForDigits) {
    // The id 2021 appears in neither the name nor the birthday, so the search "2021" can match by
    // the id alone, and "202" shows that the id must match whole. "12" is all digits too but still
    // finds the name "A,B 12a". "2C" must fail: it is part of %2C, the encoded comma, and would
    // match if the encoded text were searched.
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::Create();
    row->SetChild("baby_id", "2021");
    row->SetChild("baby_name", "A,B 12a");
    row->SetChild("baby_birthday", "2019-04-04");
    struct Case {
        const char* search;
        bool match;
    };
    const Case cases[] = {{"2021", true}, {"202", false},  {"12a", true}, {"12", true},   {"2C", false},
                          {",", true},    {"04-04", true}, {"", true},    {"2022", false}};
    for (const Case& c : cases) EXPECT_EQ(ShareRows::Matches(*row, c.search), c.match) << c.search;
}

TEST(ShareRowsTest, TheMembershipTestBindsTheEncodedIdBetweenSeparators) {
    const ShareRows::Query q = ShareRows::Patients("A100", "x'; drop");
    EXPECT_EQ(q.condition.find("A100"), std::string::npos) << "bound, never written into the statement";
    EXPECT_EQ(q.condition.find("drop"), std::string::npos);
    EXPECT_EQ(q.condition.find('%'), std::string::npos);
    // The commas around the id are bound in encoded form, so a search for A100 cannot hit a longer
    // id such as A1000. The index 2 depends on the order in which Patients() binds its values.
    EXPECT_EQ(std::get<std::string>(q.values[2]), "%2CA100%2C");
    // The quote, semicolon and blank in the search text must not change how many values are bound,
    // compared with a plain "x".
    const size_t words = ShareRows::Patients("A100", "x").values.size();
    EXPECT_EQ(q.values.size(), words);
    EXPECT_EQ(ShareRows::Patients("A100", "2021").values.size(),
              ShareRows::Patients("A100", "2021x").values.size() + 1)
        << "an id test only for a text of digits";
}

// Ages are whole days divided by 30, not calendar months: 59 days give 1 month and 60 give 2. 1800
// days still read as 60 months, and 1801 switch to years, where 2021-03-26 gives 4 because the
// fifth birthday has not come by 1 March 2026.
TEST(ShareRowsTest, TheAgeLineCountsDaysBelow30ThenMonthsOf30DaysThenYearsPast60Months) {
    test::ScopedAppHooks hooks;
    test::ScopedFixtureTexts texts(test::TestEngine::SourceFolder() / "resources");
    // Reset after the fixture texts are in place, so that the texts are looked up from them; the
    // reset at the end keeps them from the next test.
    Language::ResetForTests();
    // Builds the expected line from the same text table, so the cases do not depend on the
    // wording.
    auto with = [](const char* a_szKey, int a_n) {
        std::string text = Language::GetString(a_szKey);
        HString::ReplaceAll(text, "[n]", std::to_string(a_n));
        return text;
    };
    // Without "[n]" in a text the number would vanish from it, and a wrong count would still pass.
    for (const char* key : {"baby_born_to_day", "baby_born_to_month", "user_age_n"})
        ASSERT_NE(Language::GetString(key).find("[n]"), std::string::npos) << key;
    // February 2026 has 28 days: 30 days back from 1 March is 30 January.
    const DateTime now(2026, 3, 1, 0, 0, 0);
    struct Case {
        const char* name;
        const char* birthday;
        std::string expected;
    };
    // The fourth case is one second short of 30 days and stays at 29, so the time of day counts
    // and not just the date. A birthday that does not read gives an empty line.
    const Case cases[] = {
        {"born on the day", "2026-03-01", with("baby_born_to_day", 0)},
        {"born the day before", "2026-02-28", with("baby_born_to_day", 1)},
        {"29 days, across the month end", "2026-01-31", with("baby_born_to_day", 29)},
        {"a second short of 30 days", "2026-01-30 00:00:01", with("baby_born_to_day", 29)},
        {"30 days", "2026-01-30", with("baby_born_to_month", 1)},
        {"31 days", "2026-01-29", with("baby_born_to_month", 1)},
        {"59 days, two calendar months", "2026-01-01", with("baby_born_to_month", 1)},
        {"60 days, across the year end", "2025-12-31", with("baby_born_to_month", 2)},
        {"1799 days", "2021-03-28", with("baby_born_to_month", 59)},
        {"1800 days is 60 months", "2021-03-27", with("baby_born_to_month", 60)},
        {"1801 days", "2021-03-26", with("user_age_n", 4)},
        {"a birthday that does not read", "someday", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ShareRows::PatientAgeText(c.birthday, now), c.expected);
    }
    Language::ResetForTests();
}
