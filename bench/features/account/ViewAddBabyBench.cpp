#include <benchmark/benchmark.h>
#include <time.h>

#include "app/core/model/AppData.h"
#include "bench/support/SmokeRun.h"
#include "features/account/ViewAddBaby.h"
#include "framework/ui/navigation/Navigation.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

namespace {

double MainThreadSeconds() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

}  // namespace

// The child profile pushed in "Modify" for a stored child with two chosen high risks, up to the frame that
// has filled its widgets from the record: the main thread's own processor time over those frames (the
// workers' SQL, and the test world's pacing sleep, excluded). The target is under 5 ms.
static void BM_ModifyProfileToFilledWidgets(benchmark::State& a_state) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    if (!world.Start() || !world.StepUntil([&] { return world.OnlyView("ViewMain"); })) {
        a_state.SkipWithError("no main screen");
        return;
    }
    world.server.loopback().Stop();
    world.SeedChild({{"_id", "5"},
                     {"name", "Ari"},
                     {"birthday", "2024-03-01"},
                     {"gender", "1"},
                     {"weight", "12.50"},
                     {"highrisks", "1,2"}});
    for (auto _ : a_state) {
        const double start = MainThreadSeconds();
        Navigation::current()->PushView("ViewAddBaby",
                                        HParams::Create().SetString("Mode", "Modify").SetInt("BabyID", 5));
        const double pushed = MainThreadSeconds();
        int frames = 0;
        for (; frames < 2000 && !(ViewAddBaby::current() && ViewAddBaby::current()->IsReady()); ++frames)
            world.StepFrame();
        a_state.counters["frames"] = frames;
        a_state.counters["push_ms"] = (pushed - start) * 1e3;
        a_state.SetIterationTime(MainThreadSeconds() - start);
        if (!ViewAddBaby::current() || !ViewAddBaby::current()->IsReady()) {
            a_state.SkipWithError("the widgets were never filled");
            break;
        }
        ViewAddBaby::current()->OnBtnBack();
        world.StepUntil([] { return !ViewAddBaby::current(); });
    }
}
// The same number of frames with nothing opening: what the rest of the application costs meanwhile.
static void BM_IdleMainScreenFrame(benchmark::State& a_state) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok", .record = {}});
    if (!world.Start() || !world.StepUntil([&] { return world.OnlyView("ViewMain"); })) {
        a_state.SkipWithError("no main screen");
        return;
    }
    world.server.loopback().Stop();
    world.StepFrames(100);
    for (auto _ : a_state) {
        const double start = MainThreadSeconds();
        world.StepFrame();
        a_state.SetIterationTime(MainThreadSeconds() - start);
    }
}
BENCHMARK(BM_IdleMainScreenFrame)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(200, 2));

BENCHMARK(BM_ModifyProfileToFilledWidgets)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(50, 2));
