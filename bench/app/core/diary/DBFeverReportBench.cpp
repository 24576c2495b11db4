#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/core/diary/DBFever.h"
#include "bench/support/SmokeRun.h"
#include "framework/core/data/HString.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kListedRows = 2000;
const DateTime kFrom(2026, 12, 1, 0, 0, 0);
const DateTime kTo(2026, 12, 31, 0, 0, 0);

// One child with 2,000 listed rows over a month: every third a reading of an entry with its companion
// record and symptom record (not listed by themselves), the others doses, results and notes.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(
            R"({"_id":"7","name":"민아","birthday":"2024-03-01","gender":"1",)"
            R"("weight":"12.5","convulsion":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    const int types[] = {1, 2, 3, 4};
    HKeyValueData rows;
    auto add = [&](int64_t a_nId, int a_nType, const std::string& a_strDate, const std::string& a_strGroup) {
        auto& row = rows[std::to_string(a_nId)];
        row.SetChild("_id", std::to_string(a_nId));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(a_nType));
        row.SetChild("date", a_strDate);
        row.SetChild("data_1", a_nType == 3 ? "1_2_3_4_5_6_7_8_9_CV" : "38.5");
        row.SetChild("data_2", "1");
        row.SetChild("memo", "해열제 먹고 잠");
        row.SetChild("group_id", a_strGroup);
        row.SetChild("weight", "12.5");
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", a_strDate);
    };
    for (int i = 0; i < kListedRows; ++i) {
        const int type = types[i % 4];
        const std::string date = HString::ToDateTimeToA(kFrom.AddMinutes(10.0 + i * 20));
        const std::string group = type == 1 ? DBFever::FileStamp(kFrom.AddMinutes(10.0 + i * 20)) : "";
        add(i + 1, type, date, group);
        if (type == 1) {
            add(100000 + i, 101, date, group);
            add(200000 + i, 102, date, group);
        }
        if (rows.Count() >= 97 || i + 1 == kListedRows) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

// A diary in the folder holding the benchmarks' period; false (the benchmark skipped) when filling fails.
bool OpenFilled(DBFever& a_db, const test::TempDir& a_data, benchmark::State& a_state) {
    a_db.OpenDiaryFile("bench.bytes",
                       {a_data.Path(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    if (Fill(a_db)) return true;
    a_state.SkipWithError("filling failed");
    return false;
}

}  // namespace

// The export of a 2,000-row period, from the call to the path on the main thread: the child, the list and
// its companions read on workers, the JSON built on the main thread, the file written and synced on a worker.
// Target: under 300 ms.
static void BM_ExportReportDetailData(benchmark::State& a_state) {
    test::DispatcherEngine de;
    test::TempDir data;
    DBFever db;
    if (!OpenFilled(db, data, a_state)) return;
    std::string path;
    for (auto _ : a_state) {
        auto answer = std::make_shared<std::optional<std::string>>();
        engine::Spawn(
            db.ExportReportDetailDataAsync(7, kFrom, kTo),
            std::function<void(std::string)>([answer](std::string a_str) { *answer = std::move(a_str); }));
        while (!answer->has_value()) de.StepFrame();
        path = **answer;
        if (path.empty()) a_state.SkipWithError("an export failed");
    }
    std::error_code ec;
    a_state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(path, ec));
    de.DrainWorkers();
}
BENCHMARK(BM_ExportReportDetailData)->Iterations(vesko::bench::FixedCount(20))->Unit(benchmark::kMillisecond);

// The list alone, on the calling thread: one page of the whole period with the companions of its entries.
static void BM_GetReportDetailDataList(benchmark::State& a_state) {
    test::TempDir data;
    DBFever db;
    if (!OpenFilled(db, data, a_state)) return;
    int rows = 0;
    for (auto _ : a_state) {
        rows = db.GetReportDetailDataList(7, kFrom, kTo, 0, 99999999).Count();
        benchmark::DoNotOptimize(rows);
    }
    a_state.counters["rows"] = rows;
}
BENCHMARK(BM_GetReportDetailDataList)->Unit(benchmark::kMillisecond);
