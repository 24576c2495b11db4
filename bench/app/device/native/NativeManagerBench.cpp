// The native bridge against a scripted Android side on a headless engine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/NativeManager.h"
#include "bench/support/SmokeRun.h"
#include "framework/core/data/HTime.h"
#include "platform/engine/Platform.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/ScriptedNativeSide.h"
#include "tests/support/TestEngine.h"

using namespace vesko;

namespace {

const DateTime kNow(2026, 12, 18, 13, 35, 0);
constexpr int kFps = 60;
constexpr int kFrameLimit = 3000;

struct BridgeWorld {
    test::DispatcherEngine de{kFps};
    std::shared_ptr<test::ScriptedNativeSide> side;

    BridgeWorld() {
        HTime::SetNow([] { return kNow; });
        engine::Platform::SetOperatingSystemOverride("Linux 6.1.0 x86_64");
        DataManager::ResetForTests();
        DataManager::CheckOS();
        AppData::ResetForTests();
        NativeManager::ResetForTests();
        side = test::ScriptedNativeSide::Install(de.te().engine());
        NativeManager::share();
    }
    ~BridgeWorld() {
        de.DrainWorkers();
        NativeManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        HTime::ResetNow();
    }
};

}  // namespace

// One reminder set on the signed-in user's diary (its own cancel first: two database steps on a worker),
// at 60 frames per second paced in real time: the figure "frames" is the frames from the call until the
// Android side has the SetAlarm request.
static void BM_SetAlarmFramesOnTheDiary(benchmark::State& a_state) {
    BridgeWorld w;
    auto db = std::make_shared<DBFever>();
    db->OpenDiaryFile("bench.bytes",
                      {w.de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
    AppData::current().dbFever = db;
    int id = 17;
    double totalFrames = 0;
    int runs = 0;
    for (auto _ : a_state) {
        const size_t before = w.side->CountOf("SetAlarm");
        NativeManager::SetAlarm(kNow.AddHours(1), id, 1, 17, "Measure again", true, true);
        int frames = 0;
        while (w.side->CountOf("SetAlarm") == before && frames < kFrameLimit) {
            const auto start = std::chrono::steady_clock::now();
            w.de.StepFrame();
            ++frames;
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / kFps));
        }
        if (frames == kFrameLimit) a_state.SkipWithError("the reminder request never reached the side");
        totalFrames += frames;
        ++runs;
    }
    a_state.counters["frames"] = runs ? totalFrames / runs : 0;
}
BENCHMARK(BM_SetAlarmFramesOnTheDiary)->Iterations(bench::FixedCount(20, 2))->Unit(benchmark::kMillisecond);

// A request with a callback id answered at once by the side, and the answer handed to its callback at the
// next dispatcher pass: main-thread time per round trip, the pass included.
static void BM_RequestAnswerRoundTrip(benchmark::State& a_state) {
    BridgeWorld w;
    w.side->Answer("GetBatterySaveMode", "1");
    int answered = 0;
    for (auto _ : a_state) {
        NativeManager::GetBatterySaveMode([&answered](std::string) { ++answered; });
        w.de.StepPasses(1);
    }
    if (answered != static_cast<int>(a_state.iterations())) a_state.SkipWithError("an answer was lost");
}
BENCHMARK(BM_RequestAnswerRoundTrip)->Unit(benchmark::kMicrosecond);
