/*
 * Times one cached-list query over a diary that is filled first, outside the timed loop. The rows
 * go straight into the database that the application model holds, and the query then runs through
 * the same model's cache for the child selected there. Both sides use one fixed time, so the
 * window covers the same records on each run.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

// One child with 20,000 records of the four listed types, one every 10 minutes back from now: the
// temperatures of the last 48 hours are 72 of them.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"민아","birthday":"2024-03-01","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const std::string date = HString::ToDateTimeToA(kNow.AddMinutes(-10.0 * (i + 1)));
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(1 + i % 4));
        row.SetChild("date", date);
        row.SetChild("data_1", "38.5");
        row.SetChild("memo", "해열제 먹고 잠");
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", date);
        // Rows go out in batches of 97; the second condition sends the remainder. 20,000 records
        // make 206 full batches and a last one of 18. Emptying the batch afterwards keeps its rows
        // from being inserted again.
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

}  // namespace

// A forced named temperature list of the last 48 hours, on the calling thread. Target: under 5 ms.
static void BM_ForcedFeverListCache(benchmark::State& a_state) {
    test::DispatcherEngine de;
    // Must equal the time the records are dated back from: 48 hours then span the first 288
    // records, 72 of each type.
    HTime::SetNow([] { return kNow; });
    DataManager::ResetForTests();
    AppData::ResetForTests();
    AppData& model = AppData::current();
    model.dbFever->OpenDiaryFile(
        "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    // A failed fill skips the loop but still reaches the cleanup below, which puts the shared
    // model, settings and clock back.
    if (!Fill(*model.dbFever)) {
        a_state.SkipWithError("filling failed");
    } else {
        model.DataCache.SetSelBabyID(7);
        int rows = 0;
        for (auto _ : a_state) {
            rows = model.DataCache.GetFeverListCache("TMP", 48, "order by date desc", true).Count();
            benchmark::DoNotOptimize(rows);
        }
        a_state.counters["rows"] = rows;
    }
    de.DrainWorkers();
    AppData::ResetForTests();
    DataManager::ResetForTests();
    HTime::ResetNow();
}
BENCHMARK(BM_ForcedFeverListCache)->Unit(benchmark::kMillisecond);
