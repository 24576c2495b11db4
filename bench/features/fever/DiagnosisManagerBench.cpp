#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "features/fever/DiagnosisManager.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/Log.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

// One child with 20,000 records, one every 10 minutes back from now, so that every read of a request finds
// rows (the newest positive test is more than a week old and an earlier one lies within the fortnight).
// Typical: readings, fever-reducer doses, results and vaccination notes in turn, with a companion-mode daily
// record every 6 hours and a test record every day. Companion on every entry: the two companion-mode
// records join the turn, a third of the diary.
bool Fill(DBFever& a_db, bool a_bCompanionEveryEntry) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"민아","birthday":"2024-03-01","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    const int kinds[] = {1, 2, 3, 4, 101, 102};
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const std::string date = HString::ToDateTimeToA(kNow.AddMinutes(-10.0 * (i + 1)));
        int type = a_bCompanionEveryEntry ? kinds[i % 6] : kinds[i % 4];
        if (!a_bCompanionEveryEntry && i % 144 == 6) type = 101;
        if (!a_bCompanionEveryEntry && i % 36 == 2) type = 102;
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", date);
        // A multi-row insert writes the columns of its first row, so every row carries the same ones.
        for (const char* column : {"data_1", "data_2", "data_3", "data_4", "data_5", "data_6"})
            row.SetChild(column, "");
        switch (type) {
            case 1:
                row.SetChild("data_1", i % 12 == 0 ? "39.6" : "38.4");
                row.SetChild("data_2", "C");
                row.SetChild("data_4", "0");
                break;
            case 2:
                row.SetChild("data_1", "0");
                row.SetChild("data_2", "2.5");
                row.SetChild("data_4", std::to_string(1 + i % 3));
                break;
            case 4:
                row.SetChild("data_1", "5");
                break;
            case 101:
                row.SetChild("data_1", "1");
                row.SetChild("data_2", "1");
                row.SetChild("data_3", i < 100 ? "2026-12-01" : "2026-12-10");
                break;
            case 102:
                row.SetChild("data_1", "1");
                row.SetChild("data_2", "2026-12-01");
                row.SetChild("data_6", "101-3-Y,301-2");
                break;
            default:
                row.SetChild("data_1", "5_0_0_0_0_0_0_0_0");
                break;
        }
        row.SetChild("is_modified", "N");
        row.SetChild("is_delete", "0");
        row.SetChild("last_update_de", date);
        if (rows.Count() >= 97 || i + 1 == kRecords) {
            if (!a_db.InsertMultiRowsQuery(*rows.ToKeyValueDataNode(), "md_data")) return false;
            rows = HKeyValueData();
        }
    }
    return true;
}

}  // namespace

// Building one assessment request, every list read forced, on the calling (main) thread; the queue write
// that follows on the next pass runs outside the timing. Argument 1: companion records on every entry.
// Target: under 12 ms.
static void BM_SendDiagnosis(benchmark::State& a_state) {
    test::DispatcherEngine de;
    HTime::SetNow([] { return kNow; });
    DataManager::ResetForTests();
    AppData::ResetForTests();
    DiagnosisManager::ResetForTests();
    DataSyncManager::ResetForTests();
    AppData& model = AppData::current();
    model.option.SetUnitTemp(0);
    model.Data.Set("MAIN", HKeyValueData::FromJsonString(R"({"REDUCER_A_LIST":[{"D_MAX_MG":"1000"},)"
                                                         R"({"D_MAX_MG":"800"},{"D_MAX_MG":"600"}]})"));
    model.dbFever->OpenDiaryFile(
        "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    if (!Fill(*model.dbFever, a_state.range(0) != 0)) {
        a_state.SkipWithError("filling failed");
    } else {
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        DiagnosisManager& manager = DiagnosisManager::current();
        // The request up to its queue entry is measured, not the sync that would send it.
        manager.SetSyncStep([](DiagnosisManager::ResultCallback a_cb) { a_cb(false, nullptr); });
        // The diary reads of one request, counted from the statement trace.
        int reads = 0;
        {
            engine::LogCapture capture;
            HDBObject::DEBUG_MODE = true;
            manager.SendDiagnosis(0, kNow, {});
            HDBObject::DEBUG_MODE = false;
            reads = capture.Count("md_data");
            de.StepPasses(2);
            de.DrainWorkers();
        }
        int queued = 0;
        for (auto _ : a_state) {
            auto done = std::make_shared<bool>(false);
            manager.SendDiagnosis(0, kNow, [done](bool, HKeyValueDataNode::Ptr) { *done = true; });
            a_state.PauseTiming();
            if (!de.StepUntil([&] { return *done; })) a_state.SkipWithError("the request was never queued");
            ++queued;
            a_state.ResumeTiming();
        }
        a_state.counters["tempCnt"] = manager.feverData().tempCnt;
        a_state.counters["queued"] = queued;
        a_state.counters["reads"] = reads;
    }
    de.DrainWorkers();
    DiagnosisManager::ResetForTests();
    DataSyncManager::ResetForTests();
    AppData::ResetForTests();
    DataManager::ResetForTests();
    HTime::ResetNow();
}
BENCHMARK(BM_SendDiagnosis)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
