#include <benchmark/benchmark.h>

#include <chrono>
#include <thread>

#include "bench/support/SmokeRun.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

// A headless cold start of the phone edition, from the engine's creation through the start function, the
// launch data, the automatic sign-in with a stored login and the routing, to the first frame of the main
// screen, against a loopback server that answers at once: the target is under 300 ms of real time. Frames
// are stepped back to back, as fast as the start allows.
static void BM_ColdStartToMainScreen(benchmark::State& a_state) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    for (auto _ : a_state) {
        const auto start = std::chrono::steady_clock::now();
        if (!world.Restart()) {
            a_state.SkipWithError("the start scene could not be built");
            break;
        }
        const auto deadline = start + std::chrono::seconds(10);
        while (!world.OnlyView("ViewMain") && std::chrono::steady_clock::now() < deadline) {
            world.StepFrame();
            std::this_thread::yield();
        }
        if (!world.OnlyView("ViewMain")) {
            a_state.SkipWithError("the main screen never came");
            break;
        }
        world.StepFrame();  // the main screen's first frame
        a_state.SetIterationTime(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ColdStartToMainScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(20, 2));
