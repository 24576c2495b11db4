/*
 * Sends JSON rows through the diary's merge, save and delete calls, then checks the boolean answer
 * together with what the database file holds. Server rows enter through FromBabyDataString and
 * FromMDDataString, while local edits go through the Update and Delete calls, which set
 * is_modified to Y. The outcome hangs on last_update_de, so the tests depend on the fixture's
 * clock standing at 10:15:00 until At moves it. Async calls are awaited on the dispatcher engine,
 * and work left for the main thread shows only after StepPasses.
 */
#include <gtest/gtest.h>

#include "platform/engine/Log.h"
#include "tests/app/core/diary/DBFeverFixture.h"
#include "tests/support/ScopedFileSizeLimit.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::ScopedFileSizeLimit;

namespace {

using DBFeverMergeTest = vesko::test::DBFeverFixture;

// Three stamps one second apart. The middle one equals the fixture's starting clock, so a local
// save made before the clock moves ties with a row stamped kStamp.
const char* const kOlder = "2026-12-18 10:14:59";
const char* const kStamp = "2026-12-18 10:15:00";
const char* const kNewer = "2026-12-18 10:15:01";

}  // namespace

// In these cases an older row never replaces the stored one and a newer one does. The tables
// differ on an equal stamp: a child row gives way to either source, a record only to a local save.
// So a server record stamped 10:15:00 leaves a stored record of 10:15:00 alone, while the same
// record saved locally replaces it.
TEST_F(DBFeverMergeTest, TheNewerRowWinsWithATieRuleForEachKindOfMerge) {
    OpenFile();
    struct Case {
        const char* name;
        bool child;
        bool fromServer;
        const char* incoming;  // the stored row has kStamp
        bool replaces;
    };
    const Case cases[] = {
        {"child, server, older", true, true, kOlder, false},
        {"child, server, equal", true, true, kStamp, true},
        {"child, server, newer", true, true, kNewer, true},
        {"child, local, equal", true, false, kStamp, true},
        {"child, local, older", true, false, kOlder, false},
        {"record, local, equal", false, false, kStamp, true},
        {"record, local, newer", false, false, kNewer, true},
        {"record, local, older", false, false, kOlder, false},
        {"record, server, equal", false, true, kStamp, false},
        {"record, server, older", false, true, kOlder, false},
        {"record, server, newer", false, true, kNewer, true},
    };
    // Raised before each case, so that every case inserts a row of its own and does not meet the
    // outcome of the case before.
    int64_t id = 100;
    for (const auto& c : cases) {
        ++id;
        const std::string table = c.child ? "md_baby" : "md_data";
        const std::string column = c.child ? "name" : "memo";
        auto json = [&](const char* a_stamp, const char* a_value) {
            return c.child ? "{\"_id\":\"" + std::to_string(id) + "\",\"name\":\"" + a_value +
                                 "\",\"last_update_de\":\"" + a_stamp + "\"}"
                           : RecordJson(id, 7, a_stamp, "\"memo\":\"" + std::string(a_value) + "\"");
        };
        auto merge = [&](const std::string& a_json, bool a_bFromServer) {
            return c.child ? db.FromBabyDataString(a_json, a_bFromServer)
                           : db.FromMDDataString(a_json, a_bFromServer);
        };
        // The seed goes in as server data, which leaves is_modified at N. A kept row must still
        // show that N later.
        ASSERT_TRUE(merge(json(kStamp, "stored"), true)) << c.name << ": a new row is inserted";
        EXPECT_EQ(merge(json(c.incoming, "incoming"), c.fromServer), c.replaces)
            << c.name << ": true only when the row was written";
        const std::string where = " from " + table + " where _id=" + std::to_string(id);
        EXPECT_EQ(Raw("select " + column + where),
                  std::vector<std::string>{c.replaces ? "incoming" : "stored"})
            << c.name;
        // Y marks a local change, so it is expected only where a local row was written. A server
        // row that wins brings N, and a refused local row must not flip the flag.
        const char* modified = c.replaces ? (c.fromServer ? "N" : "Y") : "N";
        EXPECT_EQ(Raw("select is_modified" + where), std::vector<std::string>{modified}) << c.name;
    }
}

// The clock stands still, so both saves carry 10:15:00. The tie has to go to the later save, or an
// edit made within the same second would be lost.
TEST_F(DBFeverMergeTest, TwoLocalSavesWithinOneSecondKeepTheSecond) {
    OpenFile();
    auto record = db.NewMDDataItem(4);
    (*record)["memo"].SetValue(std::string("first"));
    ASSERT_TRUE(Await(db.UpdateMDDataItemAsync(record)));
    (*record)["memo"].SetValue(std::string("second"));
    EXPECT_TRUE(Await(db.UpdateMDDataItemAsync(record)));
    // The two columns are joined, "second" and "Y". The single result also shows that the second
    // save replaced the row instead of adding one.
    EXPECT_EQ(Raw("select memo || is_modified from md_data"), std::vector<std::string>{"secondY"});

    HKeyValueData child;
    // Children and records share one counter. The record above took -1, so this child gets -2.
    child["_id"].SetValue(std::to_string(Await(db.GetNextLocalIndexAsync())));
    child["name"].SetValue(std::string("첫째"));
    ASSERT_TRUE(Await(db.UpdateBabyDataItemAsync(child)));
    child["name"].SetValue(std::string("둘째"));
    EXPECT_TRUE(db.UpdateBabyDataItem(*child.ToKeyValueDataNode()));
    // Children are keyed by their position in the result, so "0" is the first row and not an id.
    EXPECT_EQ(db.GetBabyItems()["0"]["name"].Value(), "둘째");
    // The test never sets this member on the child; the save stamps the row from the clock.
    EXPECT_EQ(db.GetBabyItems()["0"]["last_update_de"].Value(), "2026-12-18 10:15:00");

    // A stored row stamped later than this device's clock keeps it; the save says it did not land.
    ASSERT_TRUE(db.FromMDDataString(RecordJson(50, 7, "2026-12-18 11:00:00", R"("memo":"later")"), true));
    auto stale = HKeyValueDataNode::CreateFromJsonString(RecordJson(50, 7, kStamp, R"("memo":"stale")"));
    EXPECT_FALSE(Await(db.UpdateMDDataItemAsync(stale)));
    EXPECT_EQ(Raw("select memo from md_data where _id=50"), std::vector<std::string>{"later"});
}

// The cancel follows the change from live to deleted, not the deleted flag alone. It is left for
// the main thread, so each check first steps the engine; an immediate check after the merge must
// find nothing.
TEST_F(DBFeverMergeTest, AServerChildTurningDeletedCancelsItsRemindersOnceOnTheMainThread) {
    OpenFile();
    auto child = [](const char* a_stamp, const char* a_deleted) {
        return std::string("{\"_id\":\"42\",\"name\":\"n\",\"is_delete\":\"") + a_deleted +
               "\",\"last_update_de\":\"" + a_stamp + "\"}";
    };
    ASSERT_TRUE(db.FromBabyDataString(child(kStamp, "0")));
    de.StepPasses(2);
    EXPECT_TRUE(device.fake().cancelAllAlarmsCalls.empty()) << "a live child";

    EXPECT_FALSE(db.FromBabyDataString(child(kOlder, "1"))) << "older: kept";
    de.StepPasses(2);
    EXPECT_TRUE(device.fake().cancelAllAlarmsCalls.empty()) << "a kept row cancels nothing";

    // The stamp equals the stored one, and the tie rule for children lets it replace the live row.
    ASSERT_TRUE(db.FromBabyDataString(child(kStamp, "1")));
    EXPECT_TRUE(device.fake().cancelAllAlarmsCalls.empty()) << "never inside the merge";
    de.StepPasses(2);
    EXPECT_EQ(device.fake().cancelAllAlarmsCalls, std::vector<int64_t>{42});

    // This merge is written too, as its stamp is newer, but the row was deleted before. The
    // recorded calls must still be the single 42.
    ASSERT_TRUE(Await(db.FromBabyDataStringAsync(child(kNewer, "1"))));
    de.StepPasses(2);
    EXPECT_EQ(device.fake().cancelAllAlarmsCalls, std::vector<int64_t>{42}) << "already deleted";
    EXPECT_EQ(Raw("select is_delete from md_baby"), std::vector<std::string>{"1"});
}

// The deletion starts from the companion record, not the reading, so any member must lead to its
// whole group. It must stop at the child: row 4 has the same group id under child 8 and stays.
TEST_F(DBFeverMergeTest, DeletingAGroupedRecordTakesItsEntryAndAnUngroupedOneOnlyItself) {
    OpenFile();
    // The temperature entry "5 0%'그룹" of child 7: reading, companion record, result; another child's
    // entry saved in the same second; two ungrouped records.
    const std::string group = R"("group_id":"5 0%'그룹")";
    ASSERT_TRUE(db.FromMDDataString(RecordJson(1, 7, kStamp, group), true));
    // RecordJson has already written type 1. The type appended here repeats the member, and the
    // later one counts, as the row is read back as type 101 below.
    ASSERT_TRUE(db.FromMDDataString(RecordJson(2, 7, kStamp, group + R"(,"type":"101")"), true));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(3, 7, kStamp, group + R"(,"type":"3")"), true));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(4, 8, kStamp, group), true));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(5, 7, kStamp), true));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(6, 7, kStamp), true));
    auto deleted = [&] { return Raw("select _id from md_data where is_delete=1 order by _id"); };

    // Moved to noon so that the deletion's stamp can be told from the rows' own 10:15:00.
    At(DateTime(2026, 12, 18, 12, 0, 0));
    HKeyValueData companion = db.GetCovidRecordDataItems(7);
    ASSERT_EQ(companion.Count(), 1);
    auto node = companion[0];
    EXPECT_TRUE(Await(db.DeleteMDDataItemAsync(node)));
    EXPECT_EQ(deleted(), (std::vector<std::string>{"1", "2", "3"}));
    EXPECT_EQ((*node)["is_delete"].Value(), "1") << "the caller's node shows the deletion";
    EXPECT_EQ((*node)["is_modified"].Value(), "Y");
    EXPECT_EQ((*node)["last_update_de"].Value(), "2026-12-18 12:00:00");
    // One distinct value means that the three rows share flag and stamp. The raw column holds the
    // text encoded, with %20 for the space and %3A for each colon.
    EXPECT_EQ(Raw("select distinct is_modified || last_update_de from md_data where is_delete=1"),
              std::vector<std::string>{"Y2026-12-18%2012%3A00%3A00"});

    HKeyValueData single = db.GetMDDataItems(0, 7, "_id=5");
    ASSERT_EQ(single.Count(), 1);
    // Rows 5 and 6 both have no group. An empty group id must not count as a shared one, or this
    // would delete row 6 as well.
    EXPECT_TRUE(db.DeleteMDDataItem(*single[0]));
    EXPECT_EQ(deleted(), (std::vector<std::string>{"1", "2", "3", "5"}));
    // Child 7 owns rows 1, 2, 3, 5 and 6. Four are deleted, so one is left here, and the read that
    // includes deleted rows gives five.
    EXPECT_EQ(db.GetMDDataItems(0, 7).Count(), 1) << "deleted rows are out of ordinary reads";
    EXPECT_EQ(db.GetMDDataItems(0, 7, {}, "order by _id", true).Count(), 5);
}

TEST_F(DBFeverMergeTest, DeletingAChildMarksOnlyItsRow) {
    OpenFile();
    ASSERT_TRUE(db.FromBabyDataString(R"({"_id":"7","name":"n","last_update_de":"2026-12-18 10:00:00"})"));
    ASSERT_TRUE(db.FromMDDataString(RecordJson(1, 7, kStamp), true));
    EXPECT_TRUE(Await(db.DeleteBabyItemAsync(7)));
    // Reads as is_delete 1, is_modified Y, then the encoded stamp 10:15:00 from the clock in place
    // of the 10:00:00 the row came with.
    EXPECT_EQ(Raw("select is_delete || is_modified || last_update_de from md_baby"),
              std::vector<std::string>{"1Y2026-12-18%2010%3A15%3A00"});
    EXPECT_EQ(db.GetBabyItems().Count(), 0);
    EXPECT_EQ(db.GetFeverDataItems(7).Count(), 1) << "the child's records stay";
    EXPECT_TRUE(db.DeleteBabyItem(99)) << "nothing to delete is no failure";
}

TEST_F(DBFeverMergeTest, ARowWithoutAnIntegerKeyIsRefusedAndNothingChanges) {
    OpenFile();
    ASSERT_TRUE(db.FromMDDataString(RecordJson(1, 7, kStamp), true));
    ASSERT_TRUE(db.FromBabyDataString(R"({"_id":"7","last_update_de":"2026-12-18 10:15:00"})"));
    struct Case {
        const char* name;
        std::string json;
        bool child;
    };
    // The rows with a stamp are a minute newer than the seeds, so they cannot be turned away for
    // their age. Several ids would hit a stored row if read loosely: "1.5" as 1, " 7" as 7. Id 0
    // is what GetNextLocalIndex answers when it has no id to give.
    const Case cases[] = {
        {"text id", R"({"_id":"abc","baby_id":"7","last_update_de":"2026-12-18 10:16:00"})", false},
        {"id with SQL", R"({"_id":"1 or 1=1","baby_id":"7","last_update_de":"2026-12-18 10:16:00"})", false},
        {"decimal id", R"({"_id":"1.5","baby_id":"7"})", false},
        {"hexadecimal id", R"({"_id":"0x10","baby_id":"7"})", false},
        {"beyond 64 bits", R"({"_id":"99999999999999999999","baby_id":"7"})", false},
        {"id 0", R"({"_id":"0","baby_id":"7"})", false},
        {"no id", R"({"baby_id":"7","memo":"m"})", false},
        {"no child", R"({"_id":"2","memo":"m"})", false},
        {"child id with SQL", R"({"_id":"1); drop table md_data; --","baby_id":"7"})", false},
        {"blank child", R"({"_id":" 7","name":"x","last_update_de":"2026-12-18 10:16:00"})", true},
        {"not JSON", "<response>oops</response>", true},
    };
    for (const auto& c : cases) {
        // A new capture for each case, so one case's message cannot satisfy the next.
        LogCapture log;
        EXPECT_FALSE(c.child ? db.FromBabyDataString(c.json) : db.FromMDDataString(c.json)) << c.name;
        EXPECT_TRUE(log.Contains("refused")) << c.name;
    }
    EXPECT_EQ(Raw("select _id from md_data"), std::vector<std::string>{"1"});
    EXPECT_EQ(Raw("select count(*) from md_baby"), std::vector<std::string>{"1"});

    // A delete by an id that is no integer touches nothing.
    auto bad = HKeyValueDataNode::CreateFromJsonString(R"({"_id":"1 or 1=1","baby_id":"7"})");
    LogCapture log;
    EXPECT_FALSE(db.DeleteMDDataItem(*bad));
    EXPECT_FALSE(Await(db.DeleteMDDataItemAsync(bad)));
    EXPECT_TRUE(log.Contains("refused"));
    EXPECT_EQ((*bad)["is_delete"].Value(), "") << "a refused delete leaves the node as it was";
    EXPECT_EQ(Raw("select is_delete from md_data"), std::vector<std::string>{"0"});
}

// The first save lands, then writes fail inside the block and each call has to say so. The file is
// examined after the limit is lifted.
TEST_F(DBFeverMergeTest, AWriteThatCannotReachTheDiskAnswersFalseAndLosesNothing) {
    OpenFile();
    auto record = db.NewMDDataItem(1);
    (*record)["data_1"].SetValue(std::string("37.5"));
    ASSERT_TRUE(Await(db.UpdateMDDataItemAsync(record)));
    {
        ScopedFileSizeLimit full(64);
        // A local save wins on an equal or newer stamp, so a false answer below comes from the
        // write and not from the merge rule.
        At(DateTime(2026, 12, 18, 10, 20, 0));
        (*record)["data_1"].SetValue(std::string("39.0"));
        EXPECT_FALSE(Await(db.UpdateMDDataItemAsync(record)));
        EXPECT_FALSE(db.FromBabyDataString(R"({"_id":"7","last_update_de":"2026-12-18 10:20:00"})"));
        EXPECT_FALSE(Await(db.DeleteMDDataItemAsync(record)));
        EXPECT_EQ(db.GetNextLocalIndex(), 0);
    }
    EXPECT_EQ(Raw("pragma integrity_check"), std::vector<std::string>{"ok"});
    // This is data_1 "37.5" followed by is_delete 0, not a number with two decimals.
    EXPECT_EQ(Raw("select data_1 || is_delete from md_data"), std::vector<std::string>{"37.50"});
    // The failed draw did not move the counter, so no id was used up.
    EXPECT_EQ(db.GetString("LOCAL_AI_INDEX"), "-1");
}

// The path is taken first because the file is read after the diary is gone. The answer sits in a
// shared pointer that the callback also holds.
TEST_F(DBFeverMergeTest, AnAsyncSaveOutlivesTheDiaryObject) {
    auto diary = std::make_unique<DBFever>();
    diary->OpenDiaryFile("diary.bytes", folders());
    const std::string path = diary->GetDBPath();
    auto record = diary->NewMDDataItem(1);
    auto save = diary->UpdateMDDataItemAsync(record);
    auto answer = std::make_shared<std::optional<bool>>();
    engine::Spawn(std::move(save), std::function<void(bool)>([answer](bool a_b) { *answer = a_b; }));
    diary.reset();  // a logout replaces the diary while the save is on its way
    ASSERT_TRUE(de.StepUntil([&] { return answer->has_value(); }));
    EXPECT_TRUE(**answer);
    EXPECT_EQ(vesko::test::QueryColumn(path, "select _id from md_data"), std::vector<std::string>{"-1"});
}
