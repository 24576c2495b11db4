/*
 * Measures two waits of the clinic edition against a loopback server: downloading a large set of
 * share rows, and a cold start up to the login screen. The first signs a clinic in once and
 * repeats the download in that one engine, with its clean-up outside the timing. The second builds
 * a new engine and data folder for each iteration and reports its own wall-clock time. Clinic
 * state lives in statics that outlast an engine, so both reset it around their runs.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "app/clinic/ApiManagerH.h"
#include "app/clinic/AppDataH.h"
#include "app/clinic/AppManagerH.h"
#include "app/clinic/DataSyncManagerH.h"
#include "app/core/settings/DataManager.h"
#include "apps/clinic/ClinicStart.h"
#include "bench/support/PacedSteps.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/Platform.h"
#include "tests/support/AppServer.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The statistics queue is forgotten only where no engine of an earlier run holds its waiting reports.
void ForgetClinic(bool a_bStatistics = true) {
    AppManagerH::ResetForTests();
    DataSyncManagerH::ResetForTests();
    if (a_bStatistics) ApiManagerH::current().ResetForTests();
    AppDataH::ResetForTests();
}

// Clinic H1100001 signed in with its database open, on the loopback server, with the view stack's loading
// popup.
struct ShareWorld {
    // Members are destroyed in reverse order: the configuration and the server go before the
    // network world they were built on, and the device hooks go last. The two optionals are filled
    // in the constructor's body, after the statics have been reset.
    test::ScopedDeviceHooks device;
    test::NetworkWorld world;
    std::optional<test::AppServer> server;
    std::optional<test::ScopedAppServerConfig> config;

    ShareWorld() {
        DataManager::ResetForTests();
        ForgetClinic();
        server.emplace(world.server);
        config.emplace(*server);
        server->AddClinic({"H1100001", "clinic1", "pw", "cred"});
        AppDataH& clinic = AppDataH::current();
        clinic.user.FromDataString(R"({"hpid":"H1100001","SessionKey":"sess-H1100001"})");
        clinic.dbFever->Init("H1100001", {world.engine.te().dataFolder(),
                                          test::TestEngine::SourceFolder() / "resources" / "assets"});
        Navigation* nav = engine::Object::Create("Navigation")->AddComponent<Navigation>();
        nav->_PopupLoading.path = "Popup/PopupLoading";
        // A fixed rate of 1000 keeps the navigation from lowering the frame rate while the screen
        // is idle, which would stretch the download with waiting.
        nav->UseFlexibleFrameRate = false;
        nav->DefaultFrameRate = nav->MaxFrameRate = 1000;
        world.engine.StepPasses(2);
        engine::Engine::current()->SetTargetFrameRate(1000);
    }
    ~ShareWorld() {
        // Runs before the members are destroyed, so the engine still exists: its workers finish
        // before the statics they may use are reset, and the statistics queue is left alone.
        world.engine.DrainWorkers();
        ForgetClinic(false);
        DataManager::ResetForTests();
    }

    // The longest frame's own work in milliseconds, or a negative value when the condition never held.
    template <class Done>
    double StepUntil(const Done& a_done) {
        return bench::LongestPacedFrameUntil(world.engine, a_done);
    }
};

// A valid date and time for any row number from 0 up; the day stays within 1 to 28. Row 2000 gives
// "2026-12-01 09:20:02": hour 33 % 24, minute 2000 % 60, second 2000 % 37. The stamps do not rise
// with the row: 1439 gives 23:59:33 and 1440 gives 00:00:34 on the same day.
std::string Stamp(int a_i) {
    char text[32];
    std::snprintf(text, sizeof text, "2026-12-%02d %02d:%02d:%02d", 1 + a_i / 3600 % 28, a_i / 60 % 60 % 24,
                  a_i % 60, a_i % 37);
    return text;
}

}  // namespace

// 2,000 share rows (20 statements) downloaded with the loading popup showing every row: the total, and the
// longest frame (target: none over 16 ms on the headless host).
static void BM_ShareDownloadOfTwoThousandRows(benchmark::State& a_state) {
    ShareWorld w;
    for (int i = 1; i <= 2000; ++i) {
        // The rows share 40 baby ids, 500 to 539, with 50 rows each, while the row id, data id and
        // name differ in every row.
        w.server->AddHospitalShare(
            {{"_id", std::to_string(i)},
             {"hpids", "H1100001"},
             {"baby_id", std::to_string(500 + i % 40)},
             {"baby_name", "Mina " + std::to_string(i)},
             {"baby_birthday", "2024-03-01"},
             {"data_id", std::to_string(9000 + i)},
             {"update_date", Stamp(i)},
             {"share_data", R"({"report_title":"Fever","json_data_url":"https://f/r.json"})"}});
    }
    double longest = 0;
    for (auto _ : a_state) {
        a_state.PauseTiming();
        DBFeverH& db = *AppDataH::current().dbFever;
        // The condition matches every row. With the clinic's mark blanked too, each iteration
        // downloads from the same state instead of finding the previous one's result.
        db.DeleteQuery("1=1", DBFeverH::SHARE_TABLE);
        db.SetString(std::string(DataSyncManagerH::kMarkPrefix) + "H1100001", "");
        a_state.ResumeTiming();
        // Empty means still running, false means ended badly. The callback shares ownership, so a
        // download that ends after the loop was left still writes to live memory.
        auto done = std::make_shared<std::optional<bool>>();
        engine::Spawn(DataSyncManagerH::current().GetHospitalShareAsync(),
                      std::function<void(bool)>([done](bool a_bOk) { *done = a_bOk; }));
        const double frame = w.StepUntil([&] { return done->has_value(); });
        // The negative frame is tested first: the condition then never held, and the optional may
        // have no value to read.
        if (frame < 0 || !**done) {
            a_state.SkipWithError("the download did not end well");
            break;
        }
        longest = std::max(longest, frame);
    }
    a_state.counters["longest_frame_ms"] = longest;
}
BENCHMARK(BM_ShareDownloadOfTwoThousandRows)->Unit(benchmark::kMillisecond);

// A cold start of the clinic edition on a fresh data folder through its start function, headless, up to the
// login screen (nothing stored), against a loopback server that answers the launch at once: the target is
// under 300 ms of real time.
static void BM_ClinicColdStartToTheLoginScreen(benchmark::State& a_state) {
    test::LoopbackServer loopback;
    test::AppServer server(loopback);
    // Works on a copy, so that the configuration can be replaced by one for the loopback server
    // without touching the source tree. The stream is a temporary and closes at the end of its
    // statement, before any engine reads the file.
    server.ScriptClinicLaunch(true);
    test::TempDir resources;
    fs::copy(test::TestEngine::SourceFolder() / "resources", resources.Path(), fs::copy_options::recursive);
    std::ofstream(resources.Path() / "String" / "config.json", std::ios::trunc) << server.ConfigJson();
    auto loginShown = [] {
        Navigation* nav = Navigation::current();
        HView* view = nav ? nav->GetCurView() : nullptr;
        return view && view->object().name().rfind("ViewLoginH", 0) == 0;
    };
    for (auto _ : a_state) {
        test::TempDir data;
        // Taken before the process is made, so that creating the engine counts as part of the cold
        // start.
        const auto start = Clock::now();
        {
            test::PhoneProcess run(data.Path(), 60, resources.Path());
            // The previous iteration's engine ended with its scope, so the statistics queue can be
            // forgotten too.
            ForgetClinic();
            if (!StartClinicEdition(run.engine())) {
                a_state.SkipWithError("the clinic start scene could not be built");
                break;
            }
            const auto deadline = start + std::chrono::seconds(10);
            while (!loginShown() && Clock::now() < deadline) {
                run.StepFrame();
                std::this_thread::yield();
            }
            // The clock stops before the checks and the teardown. The screen is looked up once
            // more because the loop also ends at the ten-second deadline, and this must happen
            // while the engine is alive.
            const auto end = Clock::now();
            const bool shown = loginShown();
            ForgetClinic(false);
            // Takes back the identity the clinic start set, which is static and would otherwise
            // carry over into whatever runs next in this process.
            engine::Platform::SetOperatingSystemOverride(std::nullopt);
            if (!shown) {
                a_state.SkipWithError("the login screen never came");
                break;
            }
            a_state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
    }
}
// Manual time makes the reported figure the seconds handed over per iteration, without the
// temporary folders or the engine's shutdown.
BENCHMARK(BM_ClinicColdStartToTheLoginScreen)->UseManualTime()->Unit(benchmark::kMillisecond);
