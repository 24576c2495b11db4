#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include "bench/support/SmokeRun.h"
#include "framework/core/dispatch/HProcManager.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Task.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;

namespace {

// A frame with no pending item: the engine's own cost, to subtract from the two below.
void BM_FrameWithNoPendingItems(benchmark::State& state) {
    test::DispatcherEngine de(50);
    for (auto _ : state) de.StepFrame();
}
BENCHMARK(BM_FrameWithNoPendingItems)->Unit(benchmark::kMicrosecond);

// A pass over 1,000 pending items of which none is due (target: under 50 us for the pass).
void BM_PassOver1000PendingItems(benchmark::State& state) {
    test::DispatcherEngine de(50);
    for (int i = 0; i < 1000; ++i) HProcManager::RunOnMainThread([] {}, 1e9);
    for (auto _ : state) de.StepFrame();  // at 50 fps every frame has its pass
    state.counters["pending"] = static_cast<double>(HProcManager::PendingCount());
}
BENCHMARK(BM_PassOver1000PendingItems)->Unit(benchmark::kMicrosecond);

// A pass that runs 1,000 due main-thread items (repeating timers with empty work).
void BM_PassRunning1000DueItems(benchmark::State& state) {
    test::DispatcherEngine de(50);
    for (int i = 0; i < 1000; ++i) HProcManager::RunTimer([] {}, 0, true, true);
    for (auto _ : state) de.StepFrame();
}
BENCHMARK(BM_PassRunning1000DueItems)->Unit(benchmark::kMicrosecond);

// Main-thread round trip of RunAsync with empty work, on the real clock at 60 frames per second: frames from
// the frame in which it was awaited to the frame in which the awaiting code resumed.
void BM_RunAsyncRoundTripAt60Fps(benchmark::State& state) {
    const int kSamples = bench::FixedCount(300, 5);
    HProcManager::ResetForTests();
    auto engine = std::make_unique<engine::Engine>(engine::EngineOptions{});
    engine->SetTargetFrameRate(60);
    engine::HeadlessHost host(*engine, nullptr);
    HProcManager::Init();
    auto next = std::chrono::steady_clock::now();
    auto frame = [&] {
        host.StepFrame();
        next += std::chrono::nanoseconds(1'000'000'000 / 60);
        const auto now = std::chrono::steady_clock::now();
        if (next < now) next = now;
        std::this_thread::sleep_until(next);
    };
    for (int i = 0; i < 10; ++i) frame();  // the dispatcher and its workers start
    std::vector<int64_t> frames;
    for (auto _ : state) {
        for (int i = 0; i < kSamples; ++i) {
            bool done = false;
            const int64_t queuedAt = engine->frameCount();
            int64_t resumedAt = 0;
            engine::Spawn(HProcManager::RunAsync([] {}), std::function<void(bool)>([&](bool) {
                              done = true;
                              resumedAt = engine->frameCount();
                          }));
            while (!done) frame();
            frames.push_back(resumedAt - queuedAt);
            // A sample of a fixed length would always start at the same place in the six-frame pattern of
            // fixed steps; a varying gap lets every place come up.
            for (int gap = i % 7; gap > 0; --gap) frame();
        }
    }
    std::sort(frames.begin(), frames.end());
    state.counters["median_frames"] = static_cast<double>(frames[frames.size() / 2]);
    state.counters["p99_frames"] = static_cast<double>(frames[(frames.size() * 99) / 100]);
    state.counters["max_frames"] = static_cast<double>(frames.back());
    state.counters["min_frames"] = static_cast<double>(frames.front());
    engine.reset();
    HProcManager::ResetForTests();
}
BENCHMARK(BM_RunAsyncRoundTripAt60Fps)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
