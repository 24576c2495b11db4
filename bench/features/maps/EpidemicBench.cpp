/*
 * Measures the epidemic ranking twice: as bare computation on parsed rows, and as the list rebuild
 * that a mode switch sets off on the open screen. Both feed on the same generated JSON, which goes
 * through ComputeRates before anything is sorted. The screen benchmark builds a new engine and
 * Navigation for each iteration, puts the computed rows into the view by hand, lets mode 0 settle,
 * and then times the frames after the switch to mode 1.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <string>

#include "app/core/model/AppData.h"
#include "bench/features/maps/TimedFrame.h"
#include "bench/support/SmokeRun.h"
#include "features/maps/epidemic/EpidemicRates.h"
#include "features/maps/epidemic/ViewEpidemic.h"
#include "framework/core/text/Language.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Platform.h"
#include "platform/engine/render/RenderSystem.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/UiDriver.h"

using namespace vesko;

namespace {

// A reply's data array of that many diseases with counts that rise, fall, start and stop.
std::string Rows(int a_nCount) {
    std::string json = "[";
    for (int i = 0; i < a_nCount; ++i) {
        if (i) json += ",";
        // The differing factors and moduli make the four weeks move independently. Row 1 gets 37,
        // 53, 11 and 1; row 0 is zero throughout; row 101 has 0 for weekago_1 but 13 for
        // weekago_2. dzNum repeats every ten rows.
        json += R"({"dzNum": ")" + std::to_string(i % 10) + R"(", "weekago_1": ")" +
                std::to_string((i * 37) % 101) + R"(", "weekago_2": ")" + std::to_string((i * 53) % 89) +
                R"(", "weekago_3": ")" + std::to_string((i * 11) % 40) + R"(", "weekago_4": ")" +
                std::to_string(i % 7) + R"("})";
    }
    return json + "]";
}

// 300 diseases: shares, change and the mode-0 ranking (target: under 2 ms).
void BM_ComputeAndSort300(benchmark::State& state) {
    const std::string json = Rows(300);
    for (auto _ : state) {
        // ComputeRates leaves its results in the rows it is given, so every iteration starts from
        // freshly parsed ones, with the parsing left out of the time.
        state.PauseTiming();
        HKeyValueData rows = HKeyValueData::FromJsonString(json);
        state.ResumeTiming();
        epidemic::ComputeRates(rows);
        benchmark::DoNotOptimize(epidemic::SortForMode(rows, epidemic::kModeFrequency));
    }
}
BENCHMARK(BM_ComputeAndSort300)->Unit(benchmark::kMicrosecond);

// The packaged screen with 300 computed rows in mode 0; the switch to mode 1 re-sorts and rebuilds the list
// (target: no frame over 16 ms). Argument 1 draws every frame, 0 leaves the drawing out. Reports the frames
// the rebuild took and its longest one.
void BM_ModeSwitchRebuild300(benchmark::State& state) {
    double longest = 0, frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        test::ScopedAppHooks hooks;
        test::ScopedReachability offline(engine::NetworkReachability::NotReachable);
        test::DispatcherEngine de(60);
        test::UiDriver ui(de.te());
        ui.SetScreenSize(1080, 1920);
        if (state.range(0)) de.te().engine().Extension<engine::RenderSystem>();
        Language::SetLANGUAGE_TYPE(1);
        Navigation* nav = InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        de.StepFrame();
        nav->PushView("ViewEpidemic");
        de.te().StepFrames(5);
        ViewEpidemic* view = ViewEpidemic::current();
        HScrollRect* list = view ? view->m_scrollRect.Get() : nullptr;
        if (!list) {
            state.SkipWithError("the screen did not open");
            break;
        }
        HKeyValueData rows = HKeyValueData::FromJsonString(Rows(300));
        epidemic::ComputeRates(rows);
        view->m_dataList = rows;
        view->OnBtnMode(0, false);
        // At least three frames run even if the list does not yet report an update, so a rebuild
        // that starts a little after the call is not missed. The cap of 200 ends the wait if it
        // never settles.
        for (int i = 0; i < 200 && (i < 3 || list->IsListUpdating()); ++i) de.StepFrame();
        state.ResumeTiming();

        view->OnBtnMode(1, true);
        int n = 0;
        // Same minimum of three frames as above, now timed. A count of 500 means the cap was
        // reached, not that the list finished. The frame count kept is the last iteration's, while
        // the longest frame spans all iterations.
        do {
            longest = std::max(longest, bench::TimedFrame(de));
            ++n;
        } while ((n < 3 || list->IsListUpdating()) && n < 500);
        frames = n;
        state.PauseTiming();
        // Mode 1 may rank fewer than the 300 rows; with under 100 the rebuild would have too
        // little work for its times to mean anything.
        if (view->m_nValidItemCount < 100) state.SkipWithError("mode 1 ranked too few rows");
        AppData::ResetForTests();
        state.ResumeTiming();
    }
    state.counters["frames"] = frames;
    state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_ModeSwitchRebuild300)
    ->Arg(0)
    ->Arg(1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(bench::FixedCount(3));

}  // namespace
