/*
 * Checks how usage reports are merged into rows of the open diary and sent in batches to a
 * loopback server. A report adds to a row and to a counter; once the counter is high enough and
 * the switch is on, the rows are read back, sent in batches of five, and deleted batch by batch as
 * the server accepts them. The tests look at both ends, the rows left in the diary and the
 * server's journal of requests. Counter, app values and clock are shared state, so each test sets
 * what it depends on before it reports.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "app/core/controller/UiHooksImpl.h"
#include "app/core/diary/DBFever.h"
#include "app/core/logs/StatisticsQueue.h"
#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HProcManager.h"
#include "tests/app/core/server/ApiManagerFixture.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {
namespace {

struct Row {
    // The values are compared as text, just as they are read from the row's data, so an amount of
    // three is "3".
    std::string name, category, amount, date, type;
    bool operator==(const Row&) const = default;
};
// googletest prints a mismatching row through this operator; without it a failed comparison would
// show raw bytes.
std::ostream& operator<<(std::ostream& a_out, const Row& a_row) {
    return a_out << a_row.name << "/" << a_row.category << "/" << a_row.amount << "/" << a_row.date << "/"
                 << a_row.type;
}

// The statistics queue in the signed-in user's diary, uploaded to the loopback server.
class ApiManagerStatisticsTest : public ApiManagerFixture {
protected:
    ApiManagerStatisticsTest() {
        // After this reset the counter stands at 5, which the expected counts below build on: nine
        // reports bring it to 14.
        api().ResetStatisticsForTests();
        AppData::current().appValue.SetChild("USE_REPORT_STATS", "Y");
    }

    std::shared_ptr<DBFever> db() { return AppData::current().dbFever; }
    void OpenDiary() {
        db()->OpenDiaryFile("stats.bytes", {world.engine.te().dataFolder(),
                                            TestEngine::SourceFolder() / "resources" / "assets"});
        // A failure here returns from this helper only; the test body carries on with a diary that
        // is not open.
        ASSERT_TRUE(db()->IsInit());
    }
    std::vector<Row> Rows() {
        std::vector<Row> rows;
        // A list that cannot be read gives no rows, so an empty result alone does not tell an
        // empty queue from an absent one.
        for (const auto& item :
             db()->GetListData("", false, StatisticsQueue::kListName).value_or(HDBObject::ListData{})) {
            HKeyValueData data(item.Data);
            rows.push_back({data["name"].Value(), data["category"].Value(), data["amount"].Value(),
                            data["date"].Value(), data["type"].Value()});
        }
        return rows;
    }
    std::vector<std::string> RowNames() {
        std::vector<std::string> names;
        for (const Row& row : Rows()) names.push_back(row.name);
        return names;
    }
    // Rows "R1".. straight into the queue, as earlier reports left them.
    void AddRows(int a_nCount, const std::string& a_strAmount = "1") {
        // Writes to the diary without a report call, so rows are not merged by name and the tests
        // can choose the counter separately.
        for (int i = 1; i <= a_nCount; ++i) {
            HDBObject::ListDataItem item;
            item.ListName = StatisticsQueue::kListName;
            HKeyValueData data;
            data.SetChild("name", "R" + std::to_string(i));
            data.SetChild("category", "VIEW");
            data.SetChild("amount", a_strAmount);
            data.SetChild("type", "10");
            // The fixture's clock gives reports this same day, so a report of "R1" under "VIEW"
            // matches the first of these rows in name, category and day.
            data.SetChild("date", "20261218");
            item.Data = data.ToKeyValueDataNode();
            ASSERT_TRUE(db()->AddListData(item));
        }
    }
    // The names of a sent batch, in key order "0", "1", ...
    static std::vector<std::string> BatchNames(const std::string& a_strStatData) {
        HKeyValueData batch = HKeyValueData::FromJsonString(a_strStatData);
        std::vector<std::string> names;
        for (int i = 0; i < batch.Count(); ++i) {
            // The keys must count up from "0" without gaps in each batch; they are positions in
            // the batch, not row numbers of the diary.
            EXPECT_EQ(batch[i]->Key(), std::to_string(i));
            names.push_back((*batch[i])["name"].Value());
        }
        return names;
    }
    void Report(const std::string& a_strName, const std::string& a_strCategory = "VIEW") {
        EXPECT_TRUE(Await(api().ReportStatisticsAsync(a_strName, a_strCategory, 1)));
    }
    size_t Requests() { return server.Calls("ReportStatistics").size(); }
    // Starts the awaitable; the flag is set when it completes.
    static std::shared_ptr<bool> Start(engine::Task<void> a_task) {
        // Shared because the completion may run after the caller's frame is gone. A task that
        // finishes without suspending has already set the flag when this function returns.
        auto done = std::make_shared<bool>(false);
        engine::Spawn(std::move(a_task), [done] { *done = true; });
        return done;
    }
};

// The counter starts at 5, so the fifth report brings it to 10 and triggers the upload. That
// upload leaves 5 - 5 = 0, and the next one comes ten reports later, at the fifteenth.
TEST_F(ApiManagerStatisticsTest, AFreshProcessUploadsAtTheFifthReportAndThenAtEveryTenth) {
    OpenDiary();
    std::vector<size_t> requestsAfter;
    for (int i = 1; i <= 15; ++i) {
        Report("View" + std::to_string(i));
        requestsAfter.push_back(Requests());
    }
    // The last step goes from 1 to 3 because ten waiting rows make two batches, each a request of
    // its own.
    EXPECT_EQ(requestsAfter, (std::vector<size_t>{0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 3}));
    const auto batches = server.StatisticsBatches();
    ASSERT_EQ(batches.size(), 3u);
    EXPECT_EQ(BatchNames(batches[0]),
              (std::vector<std::string>{"View1", "View2", "View3", "View4", "View5"}));
    EXPECT_EQ(server.Calls("ReportStatistics")[0].Names(), (std::vector<std::string>{"f", "statData"}))
        << "no common fields";
    EXPECT_TRUE(server.Calls("ReportStatistics")[0].encrypted);
    EXPECT_EQ(BatchNames(batches[2]),
              (std::vector<std::string>{"View11", "View12", "View13", "View14", "View15"}));
    EXPECT_TRUE(RowNames().empty());
    // An upload leaves the counter at the rows read less the size of the last accepted batch, here
    // 10 - 5.
    EXPECT_EQ(api().m_nAddedStatisticCount, 5) << "ten rows read, five in the last batch";
}

// Starting from 0, the five reports here bring the counter only to 5, which does not trigger an
// upload, so the rows can be inspected undisturbed.
TEST_F(ApiManagerStatisticsTest, OneRowPerNameCategoryAndDay) {
    OpenDiary();
    api().m_nAddedStatisticCount = 0;  // no upload in between
    HTime::SetNow([] { return DateTime(2026, 12, 18, 23, 59, 59); });
    Report("ViewMain");
    Report("ViewMain");
    Report("ViewMain");
    Report("ViewMain", "LAUNCH");
    EXPECT_EQ(Rows(), (std::vector<Row>{{"ViewMain", "VIEW", "3", "20261218", "10"},
                                        {"ViewMain", "LAUNCH", "1", "20261218", "10"}}));
    // Two seconds later but past midnight: the calendar day decides, not the time elapsed.
    HTime::SetNow([] { return DateTime(2026, 12, 19, 0, 0, 1); });
    Report("ViewMain");
    const std::vector<Row> rows = Rows();
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_EQ(rows.back(), (Row{"ViewMain", "VIEW", "1", "20261219", "10"})) << "a new day, a new row";
    EXPECT_EQ(Requests(), 0u);
}

TEST_F(ApiManagerStatisticsTest, ReportsMadeTogetherLoseNoCount) {
    OpenDiary();
    AppData::current().appValue.SetChild("USE_REPORT_STATS", "N");
    // None of these calls is awaited. Each has to read the row, add to it and write it back, so
    // steps that overlapped would overwrite each other's sums; run in turn, they give 7 + 1 = 8.
    for (int i = 0; i < 7; ++i) api().ReportStatistics("ViewMain", "VIEW", 1);
    api().ReportStatistics("ViewTimeline", "VIEW", 2);
    api().ReportStatistics("ViewMain", "VIEW", 1);
    ASSERT_TRUE(world.StepUntil([&] { return api().statistics().PendingSteps() == 0; }));
    EXPECT_EQ(Rows(), (std::vector<Row>{{"ViewMain", "VIEW", "8", "20261218", "10"},
                                        {"ViewTimeline", "VIEW", "2", "20261218", "10"}}));
    // Nine reports on top of 5. The report with amount 2 still counts once here, as the counter
    // counts reports, not amounts.
    EXPECT_EQ(api().m_nAddedStatisticCount, 14);
}

TEST_F(ApiManagerStatisticsTest, SevenRowsDeleteExactlyTheAcceptedBatches) {
    struct Case {
        const char* name;
        std::vector<bool> accept;
        std::vector<std::string> left;
        int counter;
    };
    // The counter ends at seven rows less the last accepted batch: 7 - 2 = 5 when the second batch
    // is accepted, 7 - 5 = 2 when only the first is. A refused first batch does not stop the
    // second from being sent.
    const Case cases[] = {
        {"both accepted", {true, true}, {}, 5},
        {"first refused", {false, true}, {"R1", "R2", "R3", "R4", "R5"}, 5},
        {"second refused", {true, false}, {"R6", "R7"}, 2},
    };
    OpenDiary();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        api().ResetStatisticsForTests();
        ASSERT_TRUE(Await(db()->ClearListDataAsync(StatisticsQueue::kListName)));
        // The journal keeps the batches of the earlier cases, so only those after this mark belong
        // to the current one.
        const size_t before = server.StatisticsBatches().size();
        server.ScriptStatistics(c.accept);
        AddRows(7);
        Await(api().SyncStatisticsDataAsync());
        auto batches = server.StatisticsBatches();
        batches.erase(batches.begin(), batches.begin() + static_cast<long>(before));
        ASSERT_EQ(batches.size(), 2u);
        EXPECT_EQ(BatchNames(batches[0]), (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5"}));
        EXPECT_EQ(BatchNames(batches[1]), (std::vector<std::string>{"R6", "R7"}));
        EXPECT_EQ(RowNames(), c.left);
        EXPECT_EQ(api().m_nAddedStatisticCount, c.counter);
    }
}

TEST_F(ApiManagerStatisticsTest, RepliesWithoutAnAcceptingRcKeepTheRows) {
    // The error text last: it switches the client offline.
    const char* replies[] = {"", "<result>1</result>", "<rc>0</rc>", "<rc>x</rc>", "Error : timeout"};
    OpenDiary();
    AddRows(3);
    // With nothing accepted the counter must stay high enough for another upload, or the later
    // replies would never be asked for.
    for (const char* reply : replies) {
        ScriptedReply scripted;
        scripted.body = reply;
        server.Override("ReportStatistics", scripted);
        Await(api().SyncStatisticsDataAsync());
        EXPECT_EQ(RowNames().size(), 3u) << reply;
    }
    EXPECT_EQ(Requests(), std::size(replies)) << "three rows, one batch each time";
}

TEST_F(ApiManagerStatisticsTest, UploadsWaitForTheSwitchAndTheCounter) {
    OpenDiary();
    AddRows(3);
    struct Case {
        const char* name;
        const char* useStats;
        int counter;
    };
    // In the first two cases the counter is high enough, so only the switch can hold the upload
    // back; in the third the switch is on and the counter is one short.
    const Case cases[] = {{"switch N", "N", 10}, {"switch missing", "", 10}, {"counter below 5", "Y", 4}};
    for (const Case& c : cases) {
        AppData::current().appValue.SetChild("USE_REPORT_STATS", c.useStats);
        api().m_nAddedStatisticCount = c.counter;
        Await(api().SyncStatisticsDataAsync());
        EXPECT_EQ(Requests(), 0u) << c.name;
        EXPECT_EQ(RowNames().size(), 3u) << c.name;
    }
    AppData::current().appValue.SetChild("USE_REPORT_STATS", "N");
    api().m_nAddedStatisticCount = 5;
    // Ten reports would take the counter from 5 past the upload point, yet with the switch off
    // they only add ten rows to the three already there.
    for (int i = 0; i < 10; ++i) Report("View" + std::to_string(i));
    EXPECT_EQ(Requests(), 0u);
    EXPECT_EQ(RowNames().size(), 13u) << "the rows wait";
}

TEST_F(ApiManagerStatisticsTest, ScreensOpenedBeforeASignInAreCountedOnceTheDiaryOpens) {
    UiHooksImpl ui;
    ui.ReportStatistics("ViewStart", "VIEW", 1);
    ui.ReportStatistics("ViewStart", "VIEW", 1);
    ui.ReportStatistics("PopupNotice", "VIEW", 1);
    world.engine.StepPasses(20);
    EXPECT_EQ(api().statistics().PendingSteps(), 0) << "nothing is queued before the diary opens";
    OpenDiary();
    // Waits for the amount as well as the row count, since the second "ViewStart" is added to an
    // existing row. The size check comes first so that index 0 is read only when it exists.
    ASSERT_TRUE(world.StepUntil([&] { return Rows().size() == 2 && Rows()[0].amount == "2"; }));
    EXPECT_EQ(Rows(), (std::vector<Row>{{"ViewStart", "VIEW", "2", "20261218", "10"},
                                        {"PopupNotice", "VIEW", "1", "20261218", "10"}}));
}

// The diary is opened on another file while a report's write waits for a worker: the write goes to the file
// that was open when the report took its turn, through a handle that stays alive for it.
TEST_F(ApiManagerStatisticsTest, AWriteWaitingForAWorkerKeepsItsDiaryWhenAnotherIsOpened) {
    OpenDiary();
    AppData::current().appValue.SetChild("USE_REPORT_STATS", "N");
    // Every worker started (they start one a frame), so that the write can only wait for them.
    ASSERT_TRUE(
        world.StepUntil([] { return HProcManager::RunningWorkerCount() == HProcManager::MAX_THREAD_COUNT; }));
    // The flags are shared with the worker tasks, which may still run after the test body has
    // returned.
    auto release = std::make_shared<std::atomic<bool>>(false);
    auto busy = std::make_shared<std::atomic<int>>(0);
    const int workers = HProcManager::MAX_THREAD_COUNT;
    // Released however the test ends, so that a failed step leaves no worker spinning.
    struct ReleaseAtEnd {
        std::shared_ptr<std::atomic<bool>> flag;
        ~ReleaseAtEnd() { *flag = true; }
    } releaseAtEnd{release};
    // One spinning task for each worker leaves none free to pick up the report's write.
    for (int i = 0; i < workers; ++i)
        HProcManager::RunInThread(
            [release, busy] {
                ++*busy;
                while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            0, 0, "none", i);
    // All blockers must have left the queue before it is measured; otherwise the count could move
    // because of them and not because of the report.
    ASSERT_TRUE(world.StepUntil([&] { return *busy == workers; }));
    const size_t queued = HProcManager::ThreadQueueCount();
    auto report = Start(api().ReportStatisticsAsync("ViewMain", "VIEW", 1));
    // A longer queue means the report has taken its turn and handed over its write. Opening the
    // other file any earlier would test a different order.
    ASSERT_TRUE(world.StepUntil([&] { return HProcManager::ThreadQueueCount() > queued; }));
    ASSERT_FALSE(*report);
    db()->OpenDiaryFile(
        "other.bytes", {world.engine.te().dataFolder(), TestEngine::SourceFolder() / "resources" / "assets"});
    ASSERT_TRUE(db()->IsInit());
    *release = true;
    ASSERT_TRUE(world.StepUntil([&] { return *report; }));
    EXPECT_TRUE(Rows().empty()) << "nothing written into the diary opened later";
    // Back to the first file, where the delayed write must have landed.
    OpenDiary();
    EXPECT_EQ(Rows(), (std::vector<Row>{{"ViewMain", "VIEW", "1", "20261218", "10"}}));
}

TEST_F(ApiManagerStatisticsTest, AReportDuringAnUploadWaitsForItAndASecondUploadReturnsAtOnce) {
    OpenDiary();
    AddRows(7, "4");
    auto first = Start(api().SyncStatisticsDataAsync());
    // The upload marks itself as running before it first suspends; the second call below relies on
    // that to return at once.
    ASSERT_TRUE(api().statistics().IsUploading());
    auto second = Start(api().SyncStatisticsDataAsync());
    EXPECT_TRUE(*second) << "one upload at a time";
    auto report = Start(api().ReportStatisticsAsync("R1", "VIEW", 1));
    ASSERT_TRUE(world.StepUntil([&] { return *first && *report; }));
    EXPECT_EQ(Requests(), 2u);
    // Had the report been added to the queued "R1" row, 4 + 1 = 5 would have been deleted with the
    // accepted batch and the count lost.
    EXPECT_EQ(Rows(), (std::vector<Row>{{"R1", "VIEW", "1", "20261218", "10"}}))
        << "the increment came after the upload's delete, in a row of its own";
}

// The engine itself, on a source of the test's: an exception leaves its rows in the batch for the next send,
// without the pause that follows every reply.
TEST_F(ApiManagerStatisticsTest, TheQueueEngineWithAnotherSource) {
    OpenDiary();
    AddRows(7);
    struct Sent {
        double time;
        std::vector<std::string> names;
    };
    auto sent = std::make_shared<std::vector<Sent>>();
    // The queue changes this variable in place, so it has to outlive the queue; declared earlier,
    // it is destroyed later.
    int counter = 5;
    StatisticsQueue::Source source;
    source.database = [] { return std::shared_ptr<HDBObject>(AppData::current().dbFever); };
    // This lambda is a coroutine: its captures live in the lambda object and not in the coroutine
    // frame, so the queue that holds it must exist until the task ends. The text is taken by value
    // for the same reason.
    source.send = [this, sent](std::string a_strStatData) -> engine::Task<std::string> {
        sent->push_back({world.engine.te().engine().time(), BatchNames(a_strStatData)});
        if (sent->size() == 1) throw std::runtime_error("no connection object");
        co_return "accepted";
    };
    source.accepted = [](const std::string& a_strReply) { return a_strReply == "accepted"; };
    StatisticsQueue queue(std::move(source), counter);
    Await(queue.SyncAsync());
    ASSERT_EQ(sent->size(), 3u);
    // After the exception the five rows stay in the batch, R6 joins them and the six go out
    // together. A refused reply differs: those rows stay in the diary and are not sent again in
    // the same pass.
    EXPECT_EQ((*sent)[1].names, (std::vector<std::string>{"R1", "R2", "R3", "R4", "R5", "R6"}))
        << "the first batch stayed in the batch";
    EXPECT_EQ((*sent)[2].names, (std::vector<std::string>{"R7"}));
    EXPECT_LT((*sent)[1].time - (*sent)[0].time, StatisticsQueue::kPauseSeconds) << "no pause after it";
    EXPECT_GE((*sent)[2].time - (*sent)[1].time, StatisticsQueue::kPauseSeconds);
    EXPECT_TRUE(RowNames().empty());
    EXPECT_EQ(counter, 6) << "seven rows read, one in the last batch";
}

}  // namespace
}  // namespace vesko::test
