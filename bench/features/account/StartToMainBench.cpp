#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <thread>

#include "bench/support/SmokeRun.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/HttpTransfer.h"
#include "tests/support/app/AppWorld.h"

using namespace vesko;

// A headless cold start of the phone edition, from the engine's creation through the start function, the
// launch data, the automatic sign-in with a stored login and the routing, to the first frame of the main
// screen, against a loopback server that answers at once: the target is under 300 ms of real time. Frames
// are stepped back to back, as fast as the start allows. The counters split the time (means per start):
// building the engine and the start scene, frames with a server request on the wire (a frame lasts its
// virtual length in real time then, at the frame rate the still start screen runs at), frames spun while
// the workers' queue holds storage work, and the rest.
static void BM_ColdStartToMainScreen(benchmark::State& a_state) {
    test::AppWorld world;
    world.SeedLogin({.userNo = 12, .id = "mira", .password = "pw", .credential = "tok-mira", .record = {}});
    using Ms = std::chrono::duration<double, std::milli>;
    double restart = 0, requests = 0, workers = 0, rest = 0, frames = 0;
    for (auto _ : a_state) {
        const auto start = std::chrono::steady_clock::now();
        if (!world.Restart()) {
            a_state.SkipWithError("the start scene could not be built");
            break;
        }
        const auto built = std::chrono::steady_clock::now();
        restart += Ms(built - start).count();
        const auto deadline = start + std::chrono::seconds(10);
        while (!world.OnlyView("ViewMain") && std::chrono::steady_clock::now() < deadline) {
            const bool requesting = http::HttpTransfer::ActiveCount() > 0;
            const auto before = std::chrono::steady_clock::now();
            world.StepFrame();
            const double ms = Ms(std::chrono::steady_clock::now() - before).count();
            if (requesting || http::HttpTransfer::ActiveCount() > 0)
                requests += ms;
            else if (HProcManager::ThreadQueueCount() > 0)
                workers += ms;
            else
                rest += ms;
            ++frames;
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
    const double n = std::max<double>(1, static_cast<double>(a_state.iterations()));
    a_state.counters["restart_ms"] = restart / n;
    a_state.counters["request_frames_ms"] = requests / n;
    a_state.counters["worker_wait_ms"] = workers / n;
    a_state.counters["other_frames_ms"] = rest / n;
    a_state.counters["frames"] = frames / n;
}
BENCHMARK(BM_ColdStartToMainScreen)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(vesko::bench::FixedCount(20, 2));
