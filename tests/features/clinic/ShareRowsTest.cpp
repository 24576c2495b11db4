// The viewer's pure rules: the capture's file name and the confirmation of a search on decoded values.
#include <gtest/gtest.h>

#include <string>

#include "features/clinic/ShareRows.h"
#include "framework/core/data/HKeyValueDataNode.h"

using namespace vesko;

TEST(ShareRowsTest, TheCaptureNameKeepsLettersDigitsAndHangulAndADayOnly) {
    const DateTime now(2026, 12, 19, 9, 5, 7);
    struct Case {
        const char* id;
        const char* name;
        const char* birthday;
        const char* want;
    };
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
    ASSERT_EQ(q.values.size(), 5u) << "no id test for a text that is not digits";
    EXPECT_EQ(std::get<std::string>(q.values[2]), "%2CA100%2C");
    EXPECT_EQ(ShareRows::Patients("A100", "2021").values.size(), 6u);
}
