#include <benchmark/benchmark.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <optional>

#include "app/core/diary/DBFever.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/dispatch/HProcManager.h"
#include "tests/support/DiaryFixtures.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

SqliteFolders Folders(const test::TempDir& a_data) {
    return {a_data.Path(), test::TestEngine::SourceFolder() / "resources" / "assets"};
}

double ThreadCpuSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

HKeyValueDataNode::Ptr Temperature(DBFever& a_db, int a_i) {
    auto item = a_db.NewMDDataItem(1);
    (*item)["data_1"].SetValue(std::string("38.") + std::to_string(a_i % 10));
    (*item)["data_2"].SetValue(std::string("1"));
    (*item)["memo"].SetValue(std::string("밤새 열이 오름"));
    (*item)["group_id"].SetValue(std::string("20261218101500"));
    return item;
}

}  // namespace

// 1,000 new records saved one after another through the worker form, as the entry screens save them; each
// statement opens and closes the file. The time per save is wall time from the call to the answer on the
// main thread (frames stepped without pause): the worker's time, plus the wait until an idle worker (which
// pauses 20 ms between items and runs at the lowest priority) takes the save.
static void BM_UpdateMDDataItemAsync(benchmark::State& a_state) {
    test::DispatcherEngine de;
    test::TempDir data;
    test::ScopedDiaryRecordContext context;
    DBFever db;
    db.OpenDiaryFile("bench.bytes", Folders(data));
    std::vector<HKeyValueDataNode::Ptr> items;
    for (int i = 0; i < static_cast<int>(a_state.max_iterations); ++i) items.push_back(Temperature(db, i));
    size_t next = 0;
    for (auto _ : a_state) {
        auto answer = std::make_shared<std::optional<bool>>();
        engine::Spawn(db.UpdateMDDataItemAsync(items[next++]),
                      std::function<void(bool)>([answer](bool a_b) { *answer = a_b; }));
        while (!answer->has_value()) de.StepFrame();
        if (!**answer) a_state.SkipWithError("a save failed");
    }
    de.DrainWorkers();
}
BENCHMARK(BM_UpdateMDDataItemAsync)->Iterations(1000)->Unit(benchmark::kMillisecond);

// The worker's time per save: 1,000 new records saved by the work the worker form runs (a read and a write
// under the database's lock), each timed on a dispatcher worker. Target: under 2 ms.
static void BM_UpdateMDDataItemWorkerTime(benchmark::State& a_state) {
    test::DispatcherEngine de;
    test::TempDir data;
    test::ScopedDiaryRecordContext context;
    DBFever db;
    db.OpenDiaryFile("bench.bytes", Folders(data));
    std::vector<HKeyValueDataNode::Ptr> items;
    for (int i = 0; i < static_cast<int>(a_state.max_iterations); ++i) items.push_back(Temperature(db, i));
    size_t next = 0;
    double cpuTotal = 0;
    for (auto _ : a_state) {
        auto seconds = std::make_shared<std::atomic<double>>(-1);
        auto cpu = std::make_shared<std::atomic<double>>(0);
        const auto json = items[next++];
        HProcManager::RunInThread([&db, json, seconds, cpu] {
            const double cpuStart = ThreadCpuSeconds();
            const auto start = std::chrono::steady_clock::now();
            const bool saved = db.UpdateMDDataItem(*json);
            const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
            *cpu = ThreadCpuSeconds() - cpuStart;
            *seconds = saved ? took.count() : -2;
        });
        while (*seconds == -1) de.StepFrame();
        if (*seconds < 0) a_state.SkipWithError("a save failed");
        a_state.SetIterationTime(std::max(0.0, seconds->load()));
        cpuTotal += *cpu;
    }
    // The worker's processor time per save; the rest of its time is the disk's (the commit's syncs).
    a_state.counters["worker_cpu_ms"] = cpuTotal * 1000 / static_cast<double>(a_state.iterations());
    de.DrainWorkers();
}
BENCHMARK(BM_UpdateMDDataItemWorkerTime)->Iterations(1000)->UseManualTime()->Unit(benchmark::kMillisecond);

// The last 24 hours of one child's readings out of 20,000 records of four children and five types over 60
// days, as the main screen's chart reads them. Target: under 5 ms.
static void BM_GetMDDataItemsLast24Hours(benchmark::State& a_state) {
    test::TempDir data;
    DBFever db;
    db.OpenDiaryFile("bench.bytes", Folders(data));
    const DateTime now(2026, 12, 18, 10, 15, 0);
    constexpr int kRecords = 20000;
    constexpr int kPerStatement = 100;
    const int types[] = {1, 1, 2, 4, 3, 101};
    for (int start = 0; start < kRecords; start += kPerStatement) {
        HKeyValueData rows;
        for (int i = start; i < start + kPerStatement; ++i) {
            auto& row = rows[std::to_string(i)];
            const std::string date = HString::ToDateTimeToA(now.AddMinutes(-i * 60.0 * 24 * 60 / kRecords));
            row.SetChild("_id", std::to_string(i + 1));
            row.SetChild("baby_id", std::to_string(1 + i % 4));
            row.SetChild("app_code", "100");
            row.SetChild("type", std::to_string(types[(i / 4) % 6]));
            row.SetChild("date", date);
            row.SetChild("data_1", "38.5");
            row.SetChild("data_2", "1");
            row.SetChild("memo", "해열제 먹고 잠");
            row.SetChild("group_id", "");
            row.SetChild("weight", "12.5");
            row.SetChild("is_modified", "N");
            row.SetChild("is_delete", "0");
            row.SetChild("last_update_de", date);
        }
        if (!db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) {
            a_state.SkipWithError("filling failed");
            return;
        }
    }
    const DBFever::Where lastDay("date>=?", {DBFever::StoredText(HString::ToDateTimeToA(now.AddHours(-24)))});
    int found = 0;
    for (auto _ : a_state) {
        HKeyValueData rows = db.GetFeverDataItems(2, lastDay);
        found = rows.Count();
        benchmark::DoNotOptimize(found);
    }
    a_state.counters["rows"] = found;
}
BENCHMARK(BM_GetMDDataItemsLast24Hours)->Unit(benchmark::kMillisecond);

// The floor under a save on this disk: one write statement of the framework base (open, journal, commit with
// its syncs, close), here a key/value write.
static void BM_OneWriteStatement(benchmark::State& a_state) {
    test::TempDir data;
    DBFever db;
    db.OpenDiaryFile("bench.bytes", Folders(data));
    int n = 0;
    for (auto _ : a_state) {
        if (!db.SetInt("LATEST_DATA_DATE_7", ++n)) a_state.SkipWithError("a write failed");
    }
}
BENCHMARK(BM_OneWriteStatement)->Iterations(1000)->Unit(benchmark::kMillisecond);
