/*
 * Times how long it takes to work out and word the dose confirmations for one entry against a busy
 * day in the diary. The database, the selected child, the entry and the maximum rows are prepared
 * before the timed loop, which repeats only the questions and their texts. Success and failure
 * share one cleanup at the end, because the models, the settings and the clock are process-wide.
 */
#include <benchmark/benchmark.h>

#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/DoseQuestions.h"
#include "features/vaccine/ViewVaccineInputMedicine.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Language.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRows = 50;
const DateTime kNow(2026, 12, 18, 23, 0, 0);

// One child with a day of 50 reducer doses of both diaries, one every 20 minutes back from now, the three
// kinds in turn.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRows; ++i) {
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", "2");
        // The first dose lies at 22:40 and the fiftieth, 1000 minutes back, at 06:20, so the whole
        // set stays on 18 December. The twelfth is exactly four hours old.
        row.SetChild("date", HString::ToDateTimeToA(kNow.AddMinutes(-20.0 * (i + 1))));
        row.SetChild("data_1", "0");
        row.SetChild("data_2", "2.5");
        row.SetChild("data_3", "3");
        row.SetChild("data_4", std::to_string(1 + i % 3));
        // Odd i carries 1 and even i an empty text, which gives 25 doses of each.
        row.SetChild("data_6", i % 2 ? "1" : "");
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", HString::ToDateTimeToA(kNow));
    }
    return a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data");
}

}  // namespace

// The confirmations of one new ibuprofen dose after a vaccination over a day of 50 doses: the day's read
// and totals, the 4-hour read and the texts.
static void BM_VaccineMedicineConfirmations(benchmark::State& a_state) {
    test::DispatcherEngine de;
    HTime::SetNow([] { return kNow; });
    DataManager::ResetForTests();
    AppData::ResetForTests();
    AppData& model = AppData::current();
    model.Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"REDUCER_A_LIST":[{"D_MAX_MG":"1000"},)"
                                                         R"({"D_MAX_MG":"800"},{"D_MAX_MG":"600"}]})"));
    model.dbFever->OpenDiaryFile(
        "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    // A failed fill does not return early: the drain and the resets below have to run on this path
    // too.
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
        // Converted once out here, so that the measured time does not include it.
        HKeyValueData maxRows = model.Data["MAIN"].FindChild("REDUCER_A_LIST")->ToKeyValueData();
        size_t asked = 0;
        for (auto _ : a_state) {
            // Set back in each pass, so the counter shows the questions of one pass and not their
            // sum.
            asked = 0;
            for (const MedicineDoseCheck::Question& q :
                 MedicineDoseCheck::Questions(entry, model.DataCache, maxRows)) {
                std::string text = DoseQuestions::Wording(q);
                // Without this use the optimizer would be free to drop the building of the text.
                benchmark::DoNotOptimize(text);
                ++asked;
            }
        }
        a_state.counters["questions"] = static_cast<double>(asked);
    }
    de.DrainWorkers();
    AppData::ResetForTests();
    DataManager::ResetForTests();
    HTime::ResetNow();
}
BENCHMARK(BM_VaccineMedicineConfirmations)->Unit(benchmark::kMicrosecond);
