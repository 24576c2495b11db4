/*
 * Measures how long MedicineDoseCheck takes to work out its questions for one dose when the diary
 * behind it is large. The clock is pinned and the global model reset, then Fill writes one child
 * and its records straight into the diary, the child is selected and the same entry is asked again
 * and again. Only the Questions call is timed; a DailyTotals call after the loop reports whether
 * the data reached the mixed case.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/MedicineDoseCheck.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

// One child with 20,000 records, one every 10 minutes back from now: readings, fever-reducer doses of the
// three kinds, results and notes in turn, so that the day and the 4 hours before the dose hold doses of both
// families and a mixed ibuprofen family.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const int type = 1 + i % 4;
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", HString::ToDateTimeToA(kNow.AddMinutes(-10.0 * (i + 1))));
        for (const char* column : {"data_1", "data_2", "data_3", "data_4"}) row.SetChild(column, "");
        if (type == 2) {
            row.SetChild("data_1", "0");
            row.SetChild("data_2", "2.5");
            row.SetChild("data_3", "1");
            // i / 4 grows by one per dose, so i = 1, 5, 9, 13 give the kinds 1, 2, 3, 1, each 40
            // minutes older than the one before. The 4 hours before the dose at 11:55 hold i = 1
            // to 21, six doses, two of each kind.
            row.SetChild("data_4", std::to_string(1 + (i / 4) % 3));
        } else if (type == 1) {
            row.SetChild("data_1", "38.4");
            row.SetChild("data_2", "C");
        }
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", HString::ToDateTimeToA(kNow));
        // Rows are inserted 97 at a time: 206 full batches, then the last record flushes the
        // remaining 18.
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

}  // namespace

// The question chain of one new ibuprofen dose on the main thread: the day's reads and totals per family
// and the 4-hour read. Target: under 8 ms.
static void BM_MedicineQuestions(benchmark::State& a_state) {
    test::DispatcherEngine de;
    HTime::SetNow([] { return kNow; });
    DataManager::ResetForTests();
    AppData::ResetForTests();
    AppData& model = AppData::current();
    model.Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"REDUCER_A_LIST":[{"D_MAX_MG":"1000"},)"
                                                         R"({"D_MAX_MG":"800"},{"D_MAX_MG":"600"}]})"));
    model.dbFever->OpenDiaryFile(
        "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    // A failed fill skips the measurement without returning, so the resets at the end still run;
    // the model, the settings and the clock are global and would otherwise carry over into the
    // next benchmark.
    if (!Fill(*model.dbFever)) {
        a_state.SkipWithError("filling failed");
    } else {
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        MedicineDoseCheck::Entry entry;
        entry.kind = 2;
        entry.ml = 5;
        entry.doseTime = kNow.AddMinutes(-5);
        entry.now = kNow;
        entry.weightKg = 12.5f;
        entry.ageDays = 1000;
        // Looked up once before the loop, so the conversion of the list stays out of the figure.
        HKeyValueData maxRows = model.Data["MAIN"].FindChild("REDUCER_A_LIST")->ToKeyValueData();
        size_t asked = 0;
        for (auto _ : a_state) {
            asked = MedicineDoseCheck::Questions(entry, model.DataCache, maxRows).size();
            benchmark::DoNotOptimize(asked);
        }
        const MedicineDoseCheck::Totals t = MedicineDoseCheck::DailyTotals(entry, model.DataCache, maxRows);
        a_state.counters["questions"] = static_cast<double>(asked);
        a_state.counters["mixed"] = t.Mixed() ? 1 : 0;
    }
    de.DrainWorkers();
    AppData::ResetForTests();
    DataManager::ResetForTests();
    HTime::ResetNow();
}
BENCHMARK(BM_MedicineQuestions)->Unit(benchmark::kMillisecond);
