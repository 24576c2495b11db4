#include <benchmark/benchmark.h>

#include <chrono>

#include "bench/features/fever/FeverDiaryWorld.h"
#include "bench/support/SmokeRun.h"
#include "features/fever/ViewInputTemp.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/HView.h"

using namespace vesko;
using namespace vesko::bench;

// Pushing "ViewInputTemp" for a new reading on the 20,000-record diary until its prefill has finished (the
// first frame runs it: the newest reading of the day, the open episode, the vaccination memo, the dates).
// Target: under 16 ms.
static void BM_PushViewInputTemp(benchmark::State& a_state) {
    World w;
    if (!w.ok) {
        a_state.SkipWithError("filling failed");
        return;
    }
    for (auto _ : a_state) {
        const Clock::time_point start = Clock::now();
        HView* view = Navigation::current()->PushView("ViewInputTemp");
        ViewInputTemp* screen = view ? view->object().GetComponent<ViewInputTemp>() : nullptr;
        for (int frame = 0; frame < 10 && screen && !screen->initialised(); ++frame) w.de.StepFrame();
        a_state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
        if (!screen || !screen->initialised()) a_state.SkipWithError("the screen never finished its prefill");
        a_state.PauseTiming();
        Navigation::current()->PopView(view);
        w.de.StepPasses(2);
        a_state.ResumeTiming();
    }
}
BENCHMARK(BM_PushViewInputTemp)->UseManualTime()->Unit(benchmark::kMillisecond);
