/*
 * Runs the Between condition against stored diary records, and reads JSON rows with Member to see
 * that a lookup leaves the row unchanged.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/core/diary/DiagnosisQuery.h"
#include "tests/app/core/diary/DBFeverFixture.h"

using namespace vesko;

namespace {

using DiagnosisQueryTest = test::DBFeverFixture;

TEST_F(DiagnosisQueryTest, BetweenSelectsTheStoredRecordsFromItsFirstToItsLastSecond) {
    OpenFile();
    const DateTime from{2026, 12, 18, 10, 0, 0};
    const DateTime to{2026, 12, 18, 12, 0, 0};
    int64_t id = 0;
    // Ids follow the list order, so 10:00:00 is stored as 2 and 12:00:00 as 3, the pair expected
    // back.
    for (const DateTime& at :
         {from.AddSeconds(-1), from, to, to.AddSeconds(1), DateTime{2026, 12, 19, 11, 0, 0}})
        ASSERT_TRUE(db.FromMDDataString(RecordJson(++id, 7, Text(at))));

    HKeyValueData rows = db.GetMDDataItems(0, 7, DiagnosisQuery::Between(from, to), "order by date asc");
    std::vector<std::string> ids;
    for (int i = 0; i < rows.Count(); ++i) ids.push_back(rows[i]->Key());
    EXPECT_EQ(ids, (std::vector<std::string>{"2", "3"}))
        << "both bounds are in; the seconds outside them and the next day are not";
}

TEST_F(DiagnosisQueryTest, MemberReadsARowWithoutAddingWhatItLacks) {
    HKeyValueDataNode::Ptr row = HKeyValueDataNode::CreateFromJsonString(R"({"data_1":"37.5","data_2":""})");
    ASSERT_TRUE(row);
    struct Case {
        const char* key;
        const char* text;
    };
    const Case cases[] = {{"data_1", "37.5"}, {"data_2", ""}, {"data_3", ""}};
    for (const Case& c : cases) EXPECT_EQ(DiagnosisQuery::Member(*row, c.key), c.text) << c.key;
    // Member gives "" for an empty value and for a missing key alike, so this check is what shows
    // that reading data_3 did not insert it.
    EXPECT_FALSE(row->ContainsKey("data_3"));
}

}  // namespace
