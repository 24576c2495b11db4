#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "features/fever/DiagnosisManager.h"
#include "features/fever/FeverManager.h"
#include "features/fever/ViewResult.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration a_d) { return std::chrono::duration<double, std::milli>(a_d).count(); }

// Child 7 with 20,000 records, one every 10 minutes back from now: readings, reducer doses, results and
// notes in turn, and an open episode.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01 00:00:00","weight":"12.5",)"
                                 R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    const int kinds[] = {1, 2, 3, 4};
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const std::string date = HString::ToDateTimeToA(kNow.AddMinutes(-10.0 * (i + 1)));
        const int type = i == 0 ? 7 : kinds[i % 4];
        auto& row = rows[std::to_string(i + 1)];
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("app_code", "100");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", date);
        for (const char* column : {"data_1", "data_2", "data_3", "data_4", "data_5", "data_6"})
            row.SetChild(column, "");
        switch (type) {
            case 1:
                row.SetChild("data_1", i % 12 == 1 ? "39.6" : "38.4");
                row.SetChild("data_2", "C");
                row.SetChild("data_4", "0");
                break;
            case 2:
                row.SetChild("data_1", "0");
                row.SetChild("data_2", "2.5");
                row.SetChild("data_3", "1");
                row.SetChild("data_4", std::to_string(1 + i % 3));
                break;
            case 4:
                row.SetChild("data_1", i % 8 == 0 ? "3" : "4");
                break;
            case 7:
                row.SetChild("data_1", date);
                break;
            default:
                row.SetChild("data_1", "15_2_1_1_1_0_2_1_1");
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

// The model on the engine with the filled diary and the packaged view stack.
struct World {
    test::DispatcherEngine de;
    bool ok = false;
    World() {
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        AppData::ResetForTests();
        DiagnosisManager::ResetForTests();
        FeverManager::ResetForTests();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        ok = Fill(*model.dbFever);
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepPasses(2);
    }
    ~World() {
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        FeverManager::ResetForTests();
        DiagnosisManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }
};

}  // namespace

// One InputTemp run with its reminder and plausibility steps and the assessment request, on the 20,000-record
// diary. The figure is the longest main-thread slice of the run: the call itself or one frame until
// the run has answered (the saves run on workers between the frames). Argument 1: without the assessment
// request, whose building is the assessment's own slice. Target: under 8 ms.
static void BM_InputTempLongestSlice(benchmark::State& a_state) {
    World w;
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    DiagnosisManager::current().SetSyncStep(
        [](DiagnosisManager::ResultCallback a_cb) { a_cb(false, nullptr); });
    double worst = 0;
    for (auto _ : a_state) {
        auto done = std::make_shared<bool>(false);
        double longest = 0;
        const Clock::time_point start = Clock::now();
        FeverManager::current().InputTemp(
            38.6f, 0, kNow, kNow, "bench", false, nullptr,
            [done](bool, HKeyValueDataNode::Ptr) { *done = true; }, "", "", a_state.range(0) == 0);
        longest = Ms(Clock::now() - start);
        const Clock::time_point deadline = Clock::now() + std::chrono::seconds(10);
        while (!*done && Clock::now() < deadline) {
            const Clock::time_point t = Clock::now();
            w.de.StepFrame();
            longest = std::max(longest, Ms(Clock::now() - t));
            // The workers' saves run meanwhile; the wait is no main-thread slice.
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (!*done) a_state.SkipWithError("the run never answered");
        a_state.SetIterationTime(longest / 1000.0);
        worst = std::max(worst, longest);
    }
    a_state.counters["worst_ms"] = worst;
}
BENCHMARK(BM_InputTempLongestSlice)->Arg(0)->Arg(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// Pushing "ViewResult" for a stored result until its first UpdateView has bound it (the first frame).
// Target: under 5 ms.
static void BM_PushViewResult(benchmark::State& a_state) {
    World w;
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    DataManager::SetInt("TUTORIAL_05_SKIP", 1);
    HKeyValueDataNode::Ptr result =
        AppData::current().dbFever->GetMDDataItems(3, 7, {}, "order by date desc limit 0, 1")[0];
    for (auto _ : a_state) {
        const Clock::time_point start = Clock::now();
        HView* view =
            Navigation::current()->PushView("ViewResult", HParams::Create().Set("DataItem", result));
        ViewResult* screen = view ? view->object().GetComponent<ViewResult>() : nullptr;
        for (int frame = 0; frame < 10 && screen && !screen->decoded().valid; ++frame) w.de.StepFrame();
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!screen || !screen->decoded().valid) a_state.SkipWithError("the screen never bound its result");
        a_state.PauseTiming();
        Navigation::current()->PopView(view);
        w.de.StepPasses(2);
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_PushViewResult)->UseManualTime()->Unit(benchmark::kMillisecond);
