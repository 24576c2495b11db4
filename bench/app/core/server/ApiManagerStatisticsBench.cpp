#include <benchmark/benchmark.h>

#include <chrono>
#include <string>

#include "app/core/diary/DBFever.h"
#include "app/core/logs/StatisticsQueue.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "framework/core/text/Config.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeDeviceHooks.h"

using namespace vesko;

// 100 reports in one frame, over 20 screens: the main thread's cost per call (target under 20 us), and the
// frames until every report has reached the diary. Uploads are switched off so that only the queue is
// measured.
static void BM_HundredReportsInOneFrame(benchmark::State& a_state) {
    test::ScopedDeviceHooks device;
    test::DispatcherEngine de(60);
    DataManager::ResetForTests();
    Config::Init();
    AppData::ResetForTests();
    ApiManager::current().ResetStatisticsForTests();
    AppData::current().appValue.SetChild("USE_REPORT_STATS", "N");
    AppData::current().dbFever->OpenDiaryFile(
        "bench.bytes", {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    double frames = 0;
    double callSeconds = 0;
    for (auto _ : a_state) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 100; ++i)
            ApiManager::current().ReportStatistics("View" + std::to_string(i % 20), "VIEW", 1);
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        callSeconds += seconds;
        a_state.SetIterationTime(seconds);
        int n = 0;
        const bool settled = de.StepUntil([&] {
            ++n;
            return ApiManager::current().statistics().PendingSteps() == 0;
        });
        if (!settled) {
            a_state.SkipWithError("the queue never settled");
            break;
        }
        frames += n;
    }
    const double iterations = static_cast<double>(a_state.iterations());
    if (iterations > 0) {
        a_state.counters["us_per_call"] = callSeconds * 1e6 / (iterations * 100);
        a_state.counters["frames_to_settle"] = frames / iterations;
    }
    de.DrainWorkers();
    AppData::ResetForTests();
    DataManager::ResetForTests();
}
// Each round steps frames until the queue has settled, so the count is fixed.
BENCHMARK(BM_HundredReportsInOneFrame)
    ->UseManualTime()
    ->Iterations(bench::FixedCount(20))
    ->Unit(benchmark::kMicrosecond);
