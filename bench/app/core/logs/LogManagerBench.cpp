#include <benchmark/benchmark.h>

#include <chrono>
#include <string>
#include <thread>

#include "app/core/logs/LogManager.h"
#include "bench/support/SmokeRun.h"
#include "platform/engine/Log.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

constexpr int kCallsPerIteration = 1000;

}  // namespace

// The engine's log hook called on a worker thread: a type filter and a queued copy of the report, back before
// any database work (the main thread writes it later). Target: under 5 us a call. The figure is the time per
// call on the worker ("per_call"); half the reports are warnings, which the hook drops.
static void BM_OnLogMessageFromAWorker(benchmark::State& a_state) {
    test::TestEngine te;
    LogManager* keeper = LogManager::shared();
    const std::string condition = "NullReferenceException: the child list is empty";
    const std::string stack = "at ViewMain.UpdateView()\nat Navigation.PushView(String)";
    for (auto _ : a_state) {
        std::chrono::steady_clock::duration elapsed{};
        std::thread worker([&] {
            const auto start = std::chrono::steady_clock::now();
            for (int i = 0; i < kCallsPerIteration; ++i)
                keeper->OnLogMessage(condition, stack,
                                     i % 2 == 0 ? engine::LogLevel::Error : engine::LogLevel::Warning);
            elapsed = std::chrono::steady_clock::now() - start;
        });
        worker.join();
        a_state.SetIterationTime(std::chrono::duration<double>(elapsed).count());
    }
    a_state.counters["per_call"] = benchmark::Counter(
        kCallsPerIteration, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    if (keeper->WrittenCount() != 0) a_state.SkipWithError("the hook wrote to the database");
}
BENCHMARK(BM_OnLogMessageFromAWorker)
    ->UseManualTime()
    ->Unit(benchmark::kMicrosecond)
    ->Iterations(bench::FixedCount(200, 1));
