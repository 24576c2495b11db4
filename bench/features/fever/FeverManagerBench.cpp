#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "bench/features/fever/FeverDiaryWorld.h"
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

using namespace vesko::bench;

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
    std::vector<double> slices;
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
        slices.push_back(longest);
    }
    a_state.counters["worst_ms"] = worst;
    // The single worst iteration is mostly the machine's (a slice preempted or its virtual processor
    // stolen); the 99th percentile keeps the work's own tail.
    if (!slices.empty()) {
        std::sort(slices.begin(), slices.end());
        const size_t rank = (slices.size() * 99 + 99) / 100;  // nearest rank
        a_state.counters["p99_ms"] = slices[std::min(rank, slices.size()) - 1];
    }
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
