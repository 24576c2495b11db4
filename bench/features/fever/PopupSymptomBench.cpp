/*
 * Measures the opening of the symptom popup with a long configured list. World builds the global
 * state the popup reads, in order: the diary with its selected child, the list order and then the
 * Navigation that pushes popups. Each iteration pushes the popup, steps frames until its rows
 * exist and pops it again, so that the next one starts from the same state.
 */
#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "features/fever/PopupSymptom.h"
#include "framework/core/data/HTime.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Object.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kRows = 40;

// The packaged texts and templates, a configured symptom list of 40 rows (the packaged types in turn) and a
// child with an open diary.
struct World {
    test::DispatcherEngine de;
    World() {
        DataManager::ResetForTests();
        AppData::ResetForTests();
        Language::ResetForTests();
        Arrays::ResetForTests();
        AppData& model = AppData::current();
        model.dbFever->OpenDiaryFile(
            "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        model.dbFever->FromBabyDataString(R"({"_id":"7","name":"a","birthday":"2024-03-01","weight":"12.5",)"
                                          R"("is_delete":"0","last_update_de":"2026-12-01 09:00:00"})");
        model.DataCache.UpdateBabyListCache();
        model.DataCache.SetSelBabyID(7);
        // Builds the quoted keys symptom_1 to symptom_8 five times over, which makes 40 entries;
        // only the first goes without a leading comma, so the JSON array stays valid.
        std::string keys;
        for (int i = 0; i < kRows; ++i)
            keys += (i ? ",\"symptom_" : "\"symptom_") + std::to_string(1 + i % 8) + "\"";
        model.appValue.SetChild("SYMPTOM_LIST_ORDER", R"({"name":"bench","value":[)" + keys + "]}");
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepPasses(2);
    }
    ~World() {
        de.DrainWorkers();
        // The screens go while the model still exists: Navigation is destroyed and a frame stepped
        // before the resets below. It is null if its template could not be built.
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        de.StepFrame();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        Language::ResetForTests();
        Arrays::ResetForTests();
    }
};

}  // namespace

// From the push to the popup's set-up with all of its rows built and bound.
static void BM_OpenPopupSymptom40Rows(benchmark::State& a_state) {
    World w;
    for (auto _ : a_state) {
        const Clock::time_point start = Clock::now();
        HPopup* popup = Navigation::current()->PushPopup("PopupSymptom");
        PopupSymptom* script = popup ? popup->object().GetComponent<PopupSymptom>() : nullptr;
        // Frames are stepped only while rows are missing, at most 10, so a popup that never fills
        // ends in the error below and not in an endless loop.
        for (int frame = 0; frame < 10 && script && script->rows().size() < kRows; ++frame) w.de.StepFrame();
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!script || script->rows().size() != kRows) a_state.SkipWithError("the rows were not built");
        // The reported time is the manual one set above; the pause keeps the closing out of the
        // CPU time as well.
        a_state.PauseTiming();
        Navigation::current()->PopPopup(popup);
        w.de.StepPasses(2);
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_OpenPopupSymptom40Rows)->UseManualTime()->Unit(benchmark::kMillisecond);
