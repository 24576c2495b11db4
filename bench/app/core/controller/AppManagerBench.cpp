#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "app/core/controller/AppManager.h"
#include "apps/phone/PhoneStart.h"
#include "tests/support/AppServer.h"
#include "tests/support/LoopbackServer.h"
#include "tests/support/PhoneProcess.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using namespace vesko;
namespace fs = std::filesystem;

// A cold start of the phone edition on a fresh data folder, from the engine's creation through the start
// function to the launch data taken, against a loopback server that answers the launch at once: the target
// is under 300 ms of real time. Frames are stepped back to back, as fast as the start allows.
static void BM_ColdStartToLaunchData(benchmark::State& a_state) {
    test::LoopbackServer loopback;
    test::AppServer server(loopback);
    server.ScriptLaunch(test::AppServer::Launch::Normal);
    test::TempDir resources;
    fs::copy(test::TestEngine::SourceFolder() / "resources", resources.Path(), fs::copy_options::recursive);
    std::ofstream(resources.Path() / "String" / "config.json", std::ios::trunc) << server.ConfigJson();

    for (auto _ : a_state) {
        test::TempDir data;
        const auto start = std::chrono::steady_clock::now();
        {
            test::PhoneProcess run(data.Path(), 60, resources.Path());
            if (!StartPhoneEdition(run.engine())) {
                a_state.SkipWithError("the start scene could not be built");
                break;
            }
            const auto deadline = start + std::chrono::seconds(10);
            while (!AppManager::AppLaunchApiCalled && std::chrono::steady_clock::now() < deadline) {
                run.StepFrame();
                std::this_thread::yield();
            }
            const auto end = std::chrono::steady_clock::now();
            if (!AppManager::AppLaunchApiCalled) {
                a_state.SkipWithError("the launch data never came");
                break;
            }
            a_state.SetIterationTime(std::chrono::duration<double>(end - start).count());
        }
    }
}
BENCHMARK(BM_ColdStartToLaunchData)->UseManualTime()->Unit(benchmark::kMillisecond);
