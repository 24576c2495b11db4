/*
 * Fills a diary with dated rows and checks the report list built from them, then the file into
 * which that list is exported. Add inserts rows as server data, List and Export call the diary
 * with child 7 and December 2026 as defaults, and the tests compare keys in order, since the list
 * is keyed by record id and sorted newest first. The export wraps the same list with the child's
 * details. Its file name joins the clock's time and a running number shared by all diary objects,
 * so the expected names depend on how many exports a test has made.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "tests/app/core/diary/DBFeverFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

using namespace vesko;

namespace {

// A diary holding child 7 ("민아"), with rows the test adds as server data so that they keep their stamps.
class DBFeverReportTest : public vesko::test::DBFeverFixture {
protected:
    // The export counter outlasts a diary object, so it goes back to the start here or the file
    // names would depend on the tests run before. The quotes in the name make the export prove its
    // escaping. EXPECT is used because ASSERT cannot return from a constructor.
    DBFeverReportTest() {
        OpenFile();
        DBFever::ResetExportCounterForTests();
        EXPECT_TRUE(db.FromBabyDataString(
            R"({"_id":"7","user_sn":"12","name":"민아 \"Mina\"",)"
            R"("birthday":"2024-03-01","gender":"1","weight":"12.5",)"
            R"("convulsion":"0","is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"));
    }

    // Use a new id for each row within a test. The rows share one stamp, and a server record with
    // an equal stamp does not replace a stored one, so a repeated id fails the check. That ASSERT
    // leaves only this helper; the calling test goes on.
    void Add(int64_t a_nId, int a_nType, const std::string& a_strDate, const std::string& a_strMembers = "",
             int64_t a_nBabyID = 7) {
        std::string json = "{\"_id\":\"" + std::to_string(a_nId) + "\",\"baby_id\":\"" +
                           std::to_string(a_nBabyID) + "\",\"app_code\":\"100\",\"type\":\"" +
                           std::to_string(a_nType) + "\",\"date\":\"" + a_strDate + "\"" +
                           (a_strMembers.empty() ? "" : "," + a_strMembers) +
                           ",\"last_update_de\":\"2026-12-01 09:00:00\"}";
        ASSERT_TRUE(db.FromMDDataString(json)) << json;
    }

    // The default end is the very start of December 31. A row later that day, even by one second,
    // is outside the period.
    HKeyValueData List(const DateTime& a_from = DateTime(2026, 12, 1, 0, 0, 0),
                       const DateTime& a_to = DateTime(2026, 12, 31, 0, 0, 0), int a_nFirst = 0,
                       int a_nCount = 50) {
        return Await(db.GetReportDetailDataListAsync(7, a_from, a_to, a_nFirst, a_nCount));
    }

    std::string Export(int64_t a_nBabyID = 7, const DateTime& a_from = DateTime(2026, 12, 1, 0, 0, 0),
                       const DateTime& a_to = DateTime(2026, 12, 31, 0, 0, 0)) {
        return Await(db.ExportReportDetailDataAsync(a_nBabyID, a_from, a_to));
    }

    std::filesystem::path exportFolder() { return dataFolder() / ".Export"; }
    // With the error code a folder that does not exist yet gives an empty list instead of an
    // exception. The names are sorted because a directory is read in no set order.
    std::vector<std::string> ExportFiles() {
        std::vector<std::string> names;
        std::error_code ec;
        for (const auto& entry : std::filesystem::directory_iterator(exportFolder(), ec))
            names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
};

std::vector<std::string> Keys(HKeyValueDataNode& a_node) {
    std::vector<std::string> keys;
    for (int i = 0; i < a_node.Count(); ++i) keys.push_back(a_node[i]->Key());
    return keys;
}

std::vector<std::string> Keys(HKeyValueData a_tree) { return Keys(*a_tree.ToKeyValueDataNode()); }

using Names = std::vector<std::string>;

}  // namespace

TEST_F(DBFeverReportTest, TheListHoldsTheReportTypesOfThePeriodNewestFirstWithBothEndsIncluded) {
    Add(-1, 1, "2026-12-01 00:00:00");                             // the lower bound
    Add(-2, 2, "2026-12-31 00:00:00");                             // the upper bound
    Add(-3, 4, "2026-12-31 00:00:01");                             // a second past it
    Add(-4, 4, "2026-11-30 23:59:59");                             // a second before the period
    Add(-5, 5, "2026-12-10 10:00:00");                             // a report
    Add(-6, 7, "2026-12-10 11:00:00");                             // a fever episode
    Add(-7, 6, "2026-12-10 12:00:00");                             // a history code
    Add(-8, 2, "2026-12-10 13:00:00", R"("is_delete":"1")");       // deleted
    Add(-9, 2, "2026-12-10 14:00:00", "", 8);                      // another child's
    Add(-10, 101, "2026-12-10 15:00:00");                          // ungrouped: no group_id written, ''
    Add(-11, 101, "2026-12-10 16:00:00", R"("group_id":"null")");  // ungrouped, stored as NULL
    Add(-12, 101, "2026-12-10 17:00:00", R"("group_id":"20261210170000")");
    Add(-13, 102, "2026-12-10 18:00:00");
    // Ids -123 to -127, clear of the ones above. None of these types belongs in the list.
    for (int type = 103; type <= 107; ++type) Add(-20 - type, type, "2026-12-10 19:00:00");
    Add(-14, 4, "2026-12-10 20:00:00");

    // From newest to oldest: the 31st, then 20:00, 16:00, 15:00 and 12:00 on the 10th, then the
    // 1st. Row -12 is left out for having a group id, though no reading shares it; row -13 shows
    // that type 102 is not listed even without a group.
    EXPECT_EQ(Keys(List()), (Names{"-2", "-14", "-11", "-10", "-7", "-1"}));
}

// For the group of -1, the newest record of type 101 is -4 at 10:00:09, but it is deleted. So -3
// at 10:00:05 is taken ahead of -2 at 10:00:00. Type 102 is chosen separately and lands under its
// own member.
TEST_F(DBFeverReportTest, AGroupedReadingCarriesTheNewestLiveCompanionsOfItsGroupWhichAreNotListedAlone) {
    const std::string group = R"("group_id":"20261210 10'00%")";  // quote and percent: bound, not spliced
    Add(-1, 1, "2026-12-10 10:00:00", group + R"(,"data_1":"38.5")");
    Add(-2, 101, "2026-12-10 10:00:00", group + R"(,"data_1":"older")");
    Add(-3, 101, "2026-12-10 10:00:05", group + R"(,"data_1":"newest")");
    Add(-4, 101, "2026-12-10 10:00:09", group + R"(,"data_1":"deleted","is_delete":"1")");
    Add(-5, 102, "2026-12-10 10:00:01", group + R"(,"data_1":"cough")");
    Add(-6, 1, "2026-12-11 10:00:00", R"("group_id":"20261211100000")");  // a group without companions
    // Same group id as -6 but under child 8, so it must not be attached to child 7's reading.
    Add(-7, 101, "2026-12-11 10:00:00", R"("group_id":"20261211100000","data_1":"other child")", 8);
    Add(-8, 1, "2026-12-12 10:00:00");  // no group

    HKeyValueData list = List();
    ASSERT_EQ(Keys(list), (Names{"-8", "-6", "-1"}));
    HKeyValueDataNode& reading = list["-1"];
    ASSERT_TRUE(reading.ContainsKey("covid_record"));
    EXPECT_EQ(reading["covid_record"]["_id"].Value(), "-3");
    EXPECT_EQ(reading["covid_record"]["data_1"].Value(), "newest");
    EXPECT_EQ(reading["covid_record"]["group_id"].Value(), "20261210 10'00%");
    EXPECT_EQ(reading["covid_symptom"]["data_1"].Value(), "cough");
    // The order of members matters because the export writes them as they stand here.
    EXPECT_EQ(Keys(reading).back(), "covid_symptom") << "after the columns";
    for (const char* id : {"-6", "-8"}) {
        EXPECT_FALSE(list[id].ContainsKey("covid_record")) << id;
        EXPECT_FALSE(list[id].ContainsKey("covid_symptom")) << id;
    }
}

TEST_F(DBFeverReportTest, AResultIsACompanionModeResultOnlyWithTenFieldsAndCVInTheTenth) {
    struct Case {
        const char* code;
        const char* subtype;
    };
    // The code is split at underscores. "1_2_3_4_5_6_7_8_9_CV" has ten fields with CV in the
    // tenth, giving 100. One field fewer or more gives 3, and so does CV in the ninth of ten. The
    // tenth needs only to contain CV, as "xCVy" shows, but the capitals count.
    const Case cases[] = {
        {"1_2_3_4_5_6_7_8_9_CV", "100"}, {"1_2_3_4_5_6_7_8_9_xCVy", "100"},
        {"1_2_3_4_5_6_7_8_CV", "3"},     {"1_2_3_4_5_6_7_8_9_CV_11", "3"},
        {"1_2_3_4_5_6_7_8_CV_10", "3"},  {"1_2_3_4_5_6_7_8_9_", "3"},
        {"1_2_3_4_5_6_7_8_9_cv", "3"},   {"", "3"},
    };
    int64_t id = -1;
    for (const auto& c : cases)
        Add(id--, 3, "2026-12-10 10:00:00", std::string(R"("data_1":")") + c.code + "\"");
    // A type 2 row with a code that would qualify, to show that the type is looked at before the
    // code.
    Add(id, 2, "2026-12-10 11:00:00", R"("data_1":"1_2_3_4_5_6_7_8_9_CV")");

    HKeyValueData list = List();
    // Walks the ids down again in the order used for inserting. The rows share one date, so they
    // are looked up by id and not by position. After the loop, id is that of the type 2 row.
    id = -1;
    for (const auto& c : cases) {
        HKeyValueDataNode& row = list[std::to_string(id--)];
        EXPECT_EQ(row["data_1"].Value(), c.code);
        EXPECT_EQ(row["subtype"].Value(), c.subtype) << "data_1 \"" << c.code << "\"";
    }
    EXPECT_FALSE(list[std::to_string(id)].ContainsKey("subtype")) << "only results";
}

// Newest first the rows are -5, -4, -3, -2, -1. Skipping one and taking two gives -4 and -3;
// skipping four leaves -1 although fifty were asked for; skipping all five gives an empty list.
TEST_F(DBFeverReportTest, APageSkipsItsFirstRowsAndTakesAtMostItsCount) {
    for (int day = 1; day <= 5; ++day) Add(-day, 2, "2026-12-0" + std::to_string(day) + " 10:00:00");
    EXPECT_EQ(Keys(List(DateTime(2026, 12, 1, 0, 0, 0), DateTime(2026, 12, 31, 0, 0, 0), 1, 2)),
              (Names{"-4", "-3"}));
    EXPECT_EQ(Keys(List(DateTime(2026, 12, 1, 0, 0, 0), DateTime(2026, 12, 31, 0, 0, 0), 4, 50)),
              (Names{"-1"}));
    EXPECT_EQ(List(DateTime(2026, 12, 1, 0, 0, 0), DateTime(2026, 12, 31, 0, 0, 0), 5, 50).Count(), 0);
}

TEST_F(DBFeverReportTest, TheExportWritesTheChildAndTheListAsStringsInTheFileFormat) {
    Add(-1, 1, "2026-12-10 10:00:00", R"("group_id":"G1","data_1":"38.5","memo":"밤에 \"열\"")");
    Add(-2, 101, "2026-12-10 10:00:00", R"("group_id":"G1","data_1":"a")");
    Add(-3, 3, "2026-12-11 10:00:00", R"("data_1":"1_2_3_4_5_6_7_8_9_CV")");

    const std::string path = Export();
    // The digits are the time 20261218101500 followed by the number 1 without padding. The "001"
    // at the end is the seconds and then the number.
    EXPECT_EQ(path, (exportFolder() / "export_202612181015001.dat").string());
    const std::string text = test::TempDir::Read(path);
    ASSERT_FALSE(text.empty());
    EXPECT_EQ(text.substr(0, 14), R"({"BabyInfo":{")") << "no byte-order mark; the child first";
    // Pins the order of members from the start of the file into the first row, and with it that
    // numbers are written as quoted strings. The sharedate is the clock's time at the export.
    EXPECT_NE(
        text.find(R"({"BabyInfo":{"name":"민아 \"Mina\"","birthday":"2024-03-01","gender":"1",)"
                  R"("weight":"12.5","convulsion":"0","sharedate":"2026-12-18 10:15:00"},"DataList":{"-3":{)"
                  R"("_id":"-3","baby_id":"7","app_code":"100","type":"3","date":"2026-12-11 10:00:00",)"
                  R"("data_1":"1_2_3_4_5_6_7_8_9_CV","data_2":"",)"),
        std::string::npos)
        << text;
    EXPECT_EQ(text.find(":{}"), std::string::npos) << "no empty object: a member without value is \"\"";

    HKeyValueData file = HKeyValueData::FromJsonString(text);
    EXPECT_EQ(Keys(file), (Names{"BabyInfo", "DataList"}));
    // Record -2 is the companion of -1 and appears inside it, not as an entry of the list.
    EXPECT_EQ(Keys(file["DataList"]), (Names{"-3", "-1"}));
    // The row's columns come in a fixed order, with empty ones included, and the companion follows
    // the last column.
    EXPECT_EQ(Keys(file["DataList"]["-1"]),
              (Names{"_id",         "baby_id",   "app_code",       "type",        "date",   "data_1",
                     "data_2",      "data_3",    "data_4",         "data_5",      "data_6", "data_7",
                     "memo",        "group_id",  "weight",         "lat",         "lng",    "is_test",
                     "is_modified", "is_delete", "last_update_de", "covid_record"}));
    EXPECT_EQ(file["DataList"]["-1"]["memo"].Value(), "밤에 \"열\"");
    EXPECT_EQ(file["DataList"]["-1"]["covid_record"]["_id"].Value(), "-2");
    EXPECT_EQ(file["DataList"]["-3"]["subtype"].Value(), "100");
}

// The only row lies in November. With no rows the member is an empty text and not an empty object,
// and it must still be there when the file is parsed.
TEST_F(DBFeverReportTest, AnEmptyPeriodWritesTheListAsAnEmptyTextThatParses) {
    Add(-1, 1, "2026-11-10 10:00:00");
    const std::string path = Export();
    ASSERT_FALSE(path.empty());
    const std::string text = test::TempDir::Read(path);
    EXPECT_EQ(text,
              R"({"BabyInfo":{"name":"민아 \"Mina\"","birthday":"2024-03-01","gender":"1","weight":"12.5",)"
              R"("convulsion":"0","sharedate":"2026-12-18 10:15:00"},"DataList":""})");
    HKeyValueData file = HKeyValueData::FromJsonString(text);
    EXPECT_EQ(Keys(file), (Names{"BabyInfo", "DataList"}));
    EXPECT_EQ(file["DataList"].Value(), "");
}

// The number is taken before the child is looked up. The calls for children 8 and 9 use up 3 and 4
// without writing a file, so the next export is number 5.
TEST_F(DBFeverReportTest, ExportsAreNumberedForTheRunAndAnUnknownChildGetsNoFileButUsesItsNumber) {
    EXPECT_TRUE(db.FromBabyDataString(R"({"_id":"9","name":"gone","is_delete":"1",)"
                                      R"("last_update_de":"2026-12-01 09:00:00"})"));
    const std::string first = Export();
    const std::string second = Export();
    EXPECT_EQ(Export(8), "") << "no such child";
    EXPECT_EQ(Export(9), "") << "a deleted child is not in the child list";
    const std::string fifth = Export();
    EXPECT_EQ(std::filesystem::path(first).filename(), "export_202612181015001.dat");
    EXPECT_EQ(std::filesystem::path(second).filename(), "export_202612181015002.dat") << "same second";
    EXPECT_EQ(std::filesystem::path(fifth).filename(), "export_202612181015005.dat");
    EXPECT_EQ(ExportFiles(), (Names{"export_202612181015001.dat", "export_202612181015002.dat",
                                    "export_202612181015005.dat"}));
}

// Fifty rows with memos push the text well past the limit, so the write breaks off midway. The
// folder must then be empty, and the export made after the block gets number 2.
TEST_F(DBFeverReportTest, AFailedWriteReturnsNoPathAndLeavesNoFile) {
    for (int i = 1; i <= 50; ++i)
        Add(-i, 2, "2026-12-10 10:00:00", R"("memo":"a memo long enough to fill a page")");
    // A starting value that is not empty, so the empty path checked below can only come from the
    // export.
    std::string path = "unset";
    {
        vesko::test::ScopedFileSizeLimit limit(1024);  // the file would be far longer
        path = Export();
    }
    EXPECT_EQ(path, "");
    EXPECT_EQ(ExportFiles(), Names{}) << "neither the file nor its temporary";
    EXPECT_EQ(std::filesystem::path(Export()).filename(), "export_202612181015002.dat")
        << "the failed export used its number up";
}

TEST_F(DBFeverReportTest, EveryReadingOfALongPageFindsItsCompanionsPastTheGroupsOfOneQuery) {
    const int readings = 450;  // more groups than one companion query binds
    // The rows go in through the multi-row insert and not through Add, so each one has to bring
    // its own is_delete.
    auto batch = HKeyValueDataNode::Create();
    auto flush = [&] {
        ASSERT_TRUE(db.InsertMultiRowsQuery(*batch, "md_data"));
        batch = HKeyValueDataNode::Create();
    };
    for (int i = 0; i < readings; ++i) {
        const std::string date = HString::ToDateTimeToA(DateTime(2026, 12, 10, 0, 0, 0).AddMinutes(i));
        const std::string group = "G" + std::to_string(i);
        for (int type : {1, 101}) {
            // Readings get -1 to -450 and companions -1000 to -1449. The two ranges stay apart as
            // long as there are fewer than 1000 readings.
            const std::string id = std::to_string(type == 1 ? -1 - i : -1000 - i);
            batch->SetChild(id, HKeyValueDataNode::CreateFromJsonString(
                                    "{\"_id\":\"" + id + "\",\"baby_id\":\"7\",\"type\":\"" +
                                    std::to_string(type) + "\",\"date\":\"" + date + "\",\"group_id\":\"" +
                                    group + "\",\"data_1\":\"" + group + "\",\"is_delete\":\"0\"}"));
        }
        // Each pass adds two rows, so the count meets 100 exactly, once every 50 readings. The 900
        // rows make nine full batches; the flush after the loop matters when the number of
        // readings is no multiple of 50.
        if (batch->Count() == 100) flush();
    }
    if (batch->Count() > 0) flush();

    HKeyValueData list = List(DateTime(2026, 12, 1, 0, 0, 0), DateTime(2026, 12, 31, 0, 0, 0), 0, 1000);
    ASSERT_EQ(list.Count(), readings);
    int matched = 0;
    // A companion's data_1 repeats the name of its group, so this catches a companion attached to
    // the wrong reading as well as a missing one, whose text would be empty.
    for (int i = 0; i < list.Count(); ++i) {
        HKeyValueDataNode& row = *list[i];
        matched += row["covid_record"]["data_1"].Value() == row["group_id"].Value();
    }
    EXPECT_EQ(matched, readings);
}
