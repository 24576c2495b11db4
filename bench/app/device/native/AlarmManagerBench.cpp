// Reminders through the bridge, its row store on the dispatcher's worker and a scripted Android side, on a
// headless engine at 60 frames per second whose frames are paced in real time (each frame waits out its
// 1/60 s), as the application runs: a figure is the frames from the call until the Android side has
// received the last of its reminder requests.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "app/core/diary/DBFever.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "app/device/native/AlarmManager.h"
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
// Far more than any run needs; a run that reaches it has lost requests.
constexpr int kFrameLimit = 3000;

// The model with an open diary, the bridge and a scripted Android side.
struct ReminderWorld {
    test::DispatcherEngine de{kFps};
    std::shared_ptr<test::ScriptedNativeSide> side;

    ReminderWorld() {
        HTime::SetNow([] { return kNow; });
        engine::Platform::SetOperatingSystemOverride("Android OS 14 / API-34");
        DataManager::ResetForTests();
        DataManager::CheckOS();
        AppData::ResetForTests();
        NativeManager::ResetForTests();
        side = test::ScriptedNativeSide::Install(de.te().engine());
        NativeManager::Init();
        AppData::current().dbFever->Init(
            12, {de.te().dataFolder(), test::TestEngine::SourceFolder() / "resources" / "assets"});
        AppData::current().option.SetAlarmCount(2);
        de.StepPasses(2);
    }
    ~ReminderWorld() {
        de.DrainWorkers();
        NativeManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
        engine::Platform::SetOperatingSystemOverride(std::nullopt);
        HTime::ResetNow();
    }

    size_t ReminderCalls() const { return side->CountOf("SetAlarm") + side->CountOf("CancelAlarm"); }
    // Paced frames until the side has a_nCalls reminder requests; the frames taken, -1 past the limit.
    int FramesUntil(size_t a_nCalls) {
        int frames = 0;
        while (ReminderCalls() < a_nCalls) {
            if (frames == kFrameLimit) return -1;
            const auto start = std::chrono::steady_clock::now();
            de.StepFrame();
            ++frames;
            std::this_thread::sleep_until(start + std::chrono::microseconds(1000000 / kFps));
        }
        return frames;
    }
    // Plain frames until the bridge has finished every request made so far.
    void Settle() {
        for (int i = 0; i < kFrameLimit && NativeManager::PendingAlarmRequests() > 0; ++i) de.StepFrame();
    }
};

}  // namespace

// The fever re-check with its two repeats: three cancels and three sets, six row changes. Target: under 15
// frames.
static void BM_SetFeverAlarmFramesToLastNativeCall(benchmark::State& a_state) {
    ReminderWorld w;
    int frames = 0, worst = 0;
    for (auto _ : a_state) {
        w.Settle();
        w.side->ClearCalls();
        AlarmManager::SetFeverAlarm(kNow.AddMinutes(30), 17, "Mia", kNow);
        frames = w.FramesUntil(6);
        if (frames < 0) {
            a_state.SkipWithError("the reminder requests never all arrived");
            break;
        }
        worst = std::max(worst, frames);
    }
    a_state.counters["frames"] = frames;
    a_state.counters["worst_frames"] = worst;
}
BENCHMARK(BM_SetFeverAlarmFramesToLastNativeCall)
    ->Iterations(bench::FixedCount(10))
    ->Unit(benchmark::kMillisecond);

// A language change over three children that each hold every kind that is armed again (fever re-check,
// vaccination checks, reducer with its early warning, post-vaccination days): 120 requests.
static void BM_UpdateAllAlarmsThreeChildrenFrames(benchmark::State& a_state) {
    ReminderWorld w;
    DBFever& diary = *AppData::current().dbFever;
    for (int b : {17, 40, 63})
        diary.FromBabyDataString("{\"_id\":\"" + std::to_string(b) +
                                 "\",\"name\":\"c\",\"birthday\":\"2024-05-01 00:00:00\",\"is_delete\":\"0\","
                                 "\"last_update_de\":\"2026-01-01 00:00:00\"}");
    AppData::current().DataCache.UpdateBabyListCache();
    for (int b : {17, 40, 63}) {
        AlarmManager::SetFeverAlarm(kNow.AddMinutes(30), b, "c", kNow);
        AlarmManager::SetVaccinationAlarm(kNow, b, kNow.AddHours(-5));
        AlarmManager::SetReducerAlarm(kNow.AddHours(2), b, "c", kNow);
        AlarmManager::SetCovidVaccineAlarm(kNow, b, "c", 1, 1);
    }
    w.Settle();
    int frames = 0;
    for (auto _ : a_state) {
        w.side->ClearCalls();
        AlarmManager::UpdateAllAlarms();
        frames = w.FramesUntil(120);
        if (frames < 0) {
            a_state.SkipWithError("the reminder requests never all arrived");
            break;
        }
    }
    a_state.counters["frames"] = frames;
}
BENCHMARK(BM_UpdateAllAlarmsThreeChildrenFrames)
    ->Iterations(bench::FixedCount(3))
    ->Unit(benchmark::kMillisecond);
