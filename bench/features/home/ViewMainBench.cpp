#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/core/AppData.h"
#include "app/core/DBFever.h"
#include "app/core/DataManager.h"
#include "app/core/DataSyncManager.h"
#include "features/home/ViewMain.h"
#include "framework/core/data/HString.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Config.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kRecords = 20000;
const DateTime kNow(2026, 12, 18, 12, 0, 0);

// Child 7 with 20,000 records of the four kinds every 10 minutes back from now (readings of 38.1 at the
// armpit, so the open episode stays open), an open episode and two doses today.
bool Fill(DBFever& a_db) {
    if (!a_db.FromBabyDataString(
            R"({"_id":"7","name":"a","birthday":"2024-03-01 00:00:00","weight":"12.5",)"
            R"("sensing_gaps":"3","is_delete":"0","last_update_de":"2026-12-01 09:00:00"})"))
        return false;
    HKeyValueData rows;
    for (int i = 0; i < kRecords; ++i) {
        const int type = i == 0 ? 7 : 1 + i % 4;
        const DateTime at = kNow.AddMinutes(-10.0 * (i + 1));
        auto& row = rows[std::to_string(i + 1)];
        const std::string date = HString::ToDateTimeToA(at);
        row.SetChild("_id", std::to_string(i + 1));
        row.SetChild("baby_id", "7");
        row.SetChild("type", std::to_string(type));
        row.SetChild("date", date);
        row.SetChild("data_1",
                     type == 2 ? "0" : (type == 7 ? HString::ToDateTimeToA(kNow.AddDays(-2)) : "38.1"));
        row.SetChild("data_2", type == 2 ? "2.5" : (type == 7 ? "" : "C"));
        row.SetChild("data_3", "1");
        row.SetChild("data_4", type == 2 ? std::to_string(1 + i % 3) : "1");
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

// The model with the filled diary, the data sets loaded and the packaged main screen open.
struct World {
    test::DispatcherEngine de;
    ViewMain* main = nullptr;
    bool ok = false;
    World() {
        HTime::SetNow([] { return kNow; });
        DataManager::ResetForTests();
        Config::Init();
        AppData::ResetForTests();
        DataSyncManager::ResetForTests();
        AppData& model = AppData::current();
        model.option.SetUnitTemp(0);
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        ok = Fill(*model.dbFever);
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        auto loaded = std::make_shared<bool>(false);
        engine::Spawn(model.InitJsonData(), [loaded] { *loaded = true; });
        ok = de.StepUntil([loaded] { return *loaded; }) && ok;
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        if (Navigation* nav = Navigation::current()) nav->PushView("ViewMain");
        ok = ok && de.StepUntil([this] {
            main = ViewMain::current();
            return main && main->isInit() && main->feverRefreshes() > 0 && main->reducerRefreshes() > 0;
        });
    }
    ~World() {
        de.StepUntil([] { return ViewMain::SyncsRunning() == 0; });
        de.DrainWorkers();
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        DataSyncManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        HTime::ResetNow();
    }
};

}  // namespace

// UpdateView's own main-thread work on the 20,000-record diary: the header, both refresh parts up to their
// first wait (the fever part's episode and newest-reading queries, the reducer part whole), the buttons and
// the badge. Target: under 4 ms.
static void BM_MainUpdateViewStep(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        const int fever = w.main->feverRefreshes();
        const int reducer = w.main->reducerRefreshes();
        w.main->UpdateView();
        a_state.PauseTiming();
        if (!w.de.StepUntil([&] {
                return w.main->feverRefreshes() > fever && w.main->reducerRefreshes() > reducer &&
                       w.main->refreshesRunning() == 0;
            }))
            a_state.SkipWithError("no refresh");
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_MainUpdateViewStep)->Unit(benchmark::kMillisecond);

// From UpdateView until both gauges are set, frames stepped as they come (the episode save waits for a
// worker).
static void BM_MainUpdateViewUntilGauges(benchmark::State& a_state) {
    World w;
    if (!w.ok) return a_state.SkipWithError("set-up failed");
    for (auto _ : a_state) {
        const int fever = w.main->feverRefreshes();
        const int reducer = w.main->reducerRefreshes();
        w.main->UpdateView();
        if (!w.de.StepUntil(
                [&] { return w.main->reducerRefreshes() > reducer && w.main->feverRefreshes() > fever; }))
            a_state.SkipWithError("no refresh");
    }
}
BENCHMARK(BM_MainUpdateViewUntilGauges)->Unit(benchmark::kMillisecond);
