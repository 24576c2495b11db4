/*
 * Runs the asynchronous calls of HDBObject against a real database file and checks their answers
 * and the rows they leave. The fixture opens a database in temporary folders, and Await turns each
 * task into its value, so the statements of a test follow one another in the order written. Raw
 * looks at the file by its path, apart from the object under test. The last test drops this order
 * and lets the main thread and the workers write at the same time through the synchronous calls.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <optional>
#include <thread>

#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/storage/HDBObject.h"
#include "platform/engine/Log.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::engine::LogLevel;
using vesko::test::DispatcherEngine;
using vesko::test::Numbers;
using vesko::test::QueryColumn;
using vesko::test::TemplateFolders;
using Item = HDBObject::ListDataItem;

namespace {

class HDBObjectAsyncTest : public ::testing::Test {
protected:
    HDBObjectAsyncTest() { db.Init("user.bytes", "dataTest.bytes", folders.folders()); }
    // The replaced clock is shared state outside the fixture, so it is reset here lest a fixed
    // time leak into the next test.
    ~HDBObjectAsyncTest() override { HTime::ResetNow(); }

    template <class T>
    T Await(engine::Task<T> a_task) {
        return de.Await(std::move(a_task));
    }
    std::vector<std::string> Raw(const std::string& a_strSql) {
        return QueryColumn(db.GetDBPath(), a_strSql);
    }

    // Declared before db, so it is built first and destroyed after it: the database file's folder
    // is there as long as the database is.
    TemplateFolders folders;
    HDBObject db;
    // Last, so that it goes first: its workers are joined while the database and its folders still exist.
    DispatcherEngine de;
};

}  // namespace

TEST_F(HDBObjectAsyncTest, StatementsRunOnAWorkerAndAnswerOnTheMainThread) {
    // Ids 4 and 2 are inserted singly and 10 to 12 together. Deleting from 11 up leaves 2, 4 and
    // 10, so in id order row "1" is id 4, the one given the memo.
    HKeyValueData row;
    row["_id"].SetValue(std::string("4"));
    row["name"].SetValue(std::string("하늘"));
    EXPECT_TRUE(Await(db.InsertQueryAsync(row, "Record")));
    row["_id"].SetValue(std::string("2"));
    EXPECT_TRUE(Await(db.InsertQueryAsync(row, "Record")));

    HKeyValueData rows;
    // The outer keys only number the rows; each child node holds the columns of one row.
    for (int i = 0; i < 3; ++i) {
        rows[std::to_string(i)].SetChild("_id", std::to_string(10 + i));
        rows[std::to_string(i)].SetChild("name", "n");
    }
    EXPECT_TRUE(Await(db.InsertMultiRowsQueryAsync(rows.ToKeyValueDataNode(), "Record")));
    HKeyValueData memo;
    memo["memo"].SetValue(std::string("메모"));
    EXPECT_TRUE(Await(db.UpdateQueryAsync(memo, "where _id=4", "Record")));
    // An update without a condition is refused rather than applied to the whole table.
    EXPECT_FALSE(Await(db.UpdateQueryAsync(memo, "", "Record"))) << "the failure value";
    EXPECT_TRUE(Await(db.DeleteQueryAsync("_id>=11", "Record")));

    const auto tree = Await(db.SelectQueryAsync("_id, memo", "order by _id", "Record"));
    ASSERT_TRUE(tree);
    HKeyValueData t = *tree;
    ASSERT_EQ(t.Count(), 3);
    EXPECT_EQ(t["0"]["_id"].Value(), "2") << "keyed by row number, whatever the table's key";
    EXPECT_EQ(t["1"]["memo"].Value(), "메모");
    // A select without columns and an insert without rows answer with the failure value too.
    EXPECT_FALSE(Await(db.SelectQueryAsync("", "", "Record")));
    EXPECT_FALSE(Await(db.InsertMultiRowsQueryAsync(nullptr, "Record")));
}

TEST_F(HDBObjectAsyncTest, ListOperations) {
    for (int i = 1; i <= 6; ++i)
        ASSERT_TRUE(
            Await(db.AddListDataAsync(HKeyValueData::FromJsonString(R"({"n":")" + std::to_string(i) + "\"}"),
                                      "열 기록", "DataList", i)));
    // Numbers 4 and 5 lie inside the range deleted below but belong to other lists, so the delete
    // has to match the list as well as the number. The name "other list" also begins with "other",
    // so reading "other" must compare whole names.
    ASSERT_TRUE(Await(db.AddListDataAsync(HKeyValueData(), "other", "DataList", 4)));
    ASSERT_TRUE(Await(db.AddListDataAsync(HKeyValueData(), "other list", "DataList", 5)));

    EXPECT_TRUE(Await(db.DeleteListDataAsync(3, 5, "열 기록")));
    EXPECT_EQ(Numbers(Await(db.GetListDataAsync("", false, "열 기록"))), (std::vector<int>{1, 2, 6}))
        << "both bounds deleted, nothing of another list";
    EXPECT_EQ(Numbers(Await(db.GetListDataAsync("", false, "other"))), (std::vector<int>{4}));
    // The leading quote ties the search to the start of a JSON string, as in {"n":"6"}.
    EXPECT_EQ(Numbers(Await(db.SearchListDataAsync("\"6", false, "열 기록"))), (std::vector<int>{6}));

    // A fixed clock makes the time stamped by the update below predictable.
    HTime::SetNow([] { return DateTime(2025, 5, 6, 7, 8, 9); });
    auto items = Await(db.GetListDataAsync("DataNo=2", false, "열 기록"));
    ASSERT_TRUE(items && items->size() == 1);
    Item item = items->front();
    (*item.Data)["n"].SetValue(std::string("changed"));
    EXPECT_TRUE(Await(db.UpdateListDataAsync(item)));
    const auto updated = Await(db.GetListDataAsync("DataNo=2", false, "열 기록"));
    ASSERT_TRUE(updated && updated->size() == 1);
    EXPECT_EQ((*updated->front().Data)["n"].Value(), "changed");
    EXPECT_EQ(updated->front().RegDt, DateTime(2025, 5, 6, 7, 8, 9)) << "stamped with the current time";
    // The five are numbers 1, 2 and 6 of the first list and one row in each of the two others.
    EXPECT_EQ(Raw("select count(*) from DataList"), std::vector<std::string>{"5"}) << "replaced, not added";

    EXPECT_TRUE(
        Await(db.AddListDataAsync(HKeyValueData(), "dated", "DataList", -1, "", "2020-02-03 04:05:06")));
    // With -1 for the number, both adds make a row of their own. A date that can't be read doesn't
    // fail the add; it reads back as the minimum date.
    EXPECT_TRUE(Await(db.AddListDataAsync(HKeyValueData(), "dated", "DataList", -1, "", "not a date")));
    const auto dated = Await(db.GetListDataAsync("", false, "dated"));
    ASSERT_TRUE(dated && dated->size() == 2);
    EXPECT_EQ((*dated)[0].RegDt, DateTime(2020, 2, 3, 4, 5, 6));
    EXPECT_EQ((*dated)[1].RegDt, DateTime::MinValue());

    EXPECT_TRUE(Await(db.ClearListDataAsync("열 기록")));
    EXPECT_EQ(Numbers(Await(db.GetListDataAsync("", false, "열 기록"))), std::vector<int>{});
    // An empty list name is refused on adding, and so is an empty last argument on reading.
    EXPECT_FALSE(Await(db.AddListDataAsync(HKeyValueData(), "")));
    EXPECT_FALSE(Await(db.GetListDataAsync("", false, "a", "")));
}

TEST_F(HDBObjectAsyncTest, KeyValueOperations) {
    // A missing key gives the caller's default, quotes in a value come back unchanged, and an
    // empty key can't be written.
    EXPECT_EQ(Await(db.GetStringAsync("k", "dflt")), "dflt");
    EXPECT_TRUE(Await(db.SetStringAync("k", "값 'quoted'")));
    EXPECT_EQ(Await(db.GetStringAsync("k")), "값 'quoted'");
    EXPECT_TRUE(Await(db.SetIntAsync("n", 12)));
    EXPECT_EQ(Await(db.GetIntAsync("n", 3)), 12);
    EXPECT_EQ(Await(db.GetIntAsync("missing", 3)), 3);
    EXPECT_FALSE(Await(db.SetStringAync("", "v")));
}

// The dispatcher's four workers and the main thread write one database at once; the lock serialises whole
// statements, so none fails and none is lost.
TEST_F(HDBObjectAsyncTest, TheMainThreadAndFourWorkersWriteOneDatabase) {
    constexpr int kRows = 40;
    LogCapture log;
    // Both counters are atomic because the workers change them while the main thread reads or
    // changes them.
    std::atomic<int> finished{0};
    std::atomic<int> failures{0};
    // Each writer uses its own name both as the list and as the key. It adds 40 rows to the list
    // but overwrites one key 40 times, so the key ends at 39.
    auto writer = [this, &failures](const std::string& a_strList) {
        for (int i = 0; i < kRows; ++i) {
            Item item(-1, a_strList, "", DateTime(2024, 1, 1), HKeyValueDataNode::Create());
            (*item.Data)["i"].SetValue(std::to_string(i));
            if (!db.AddListData(item)) ++failures;
            if (!db.SetInt(a_strList, i)) ++failures;
        }
    };
    for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w) {
        // The index is captured by value because the loop goes on changing it while the workers
        // start. The other captures are references to locals, which the wait for finished below
        // keeps alive.
        HProcManager::RunInThread(
            [&, w] {
                writer("worker" + std::to_string(w));
                // Counted after the writer's last statement, so that reaching the full count means
                // all rows of the workers are written.
                ++finished;
            },
            0, 0, "none", w);
    }
    // The main thread starts writing only once a worker is running, so that the writes can
    // overlap.
    ASSERT_TRUE(de.StepUntil([] { return HProcManager::RunningWorkerCount() > 0; }));
    writer("main");
    ASSERT_TRUE(de.StepUntil([&] { return finished == HProcManager::MAX_THREAD_COUNT; }));

    EXPECT_EQ(failures, 0);
    EXPECT_EQ(log.Count(LogLevel::Error), 0);
    // Five writers of 40 rows each make 200; a lost insert would show here, and the loop below
    // tells whose it was.
    EXPECT_EQ(Raw("select count(*) from DataList"), std::vector<std::string>{std::to_string(5 * kRows)});
    for (const char* list : {"main", "worker0", "worker1", "worker2", "worker3"}) {
        EXPECT_EQ(Raw(std::string("select count(*) from DataList where Category='") + list + "'"),
                  std::vector<std::string>{std::to_string(kRows)})
            << list;
        EXPECT_EQ(db.GetInt(list), kRows - 1) << list;
    }
    EXPECT_EQ(Raw("select count(*) from KeyValueData"), std::vector<std::string>{"5"}) << "one row per key";
    EXPECT_EQ(Raw("pragma integrity_check"), std::vector<std::string>{"ok"});
}
