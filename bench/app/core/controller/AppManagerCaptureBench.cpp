#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "app/core/controller/AppManager.h"
#include "app/core/model/AppData.h"
#include "app/core/settings/DataManager.h"
#include "bench/support/SmokeRun.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Object.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/ui/Camera.h"
#include "platform/phone/location/LocationService.h"
#include "tests/support/AppServer.h"
#include "tests/support/FakeDeviceHooks.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;

namespace {

// The controller on a loopback server beside the packaged view stack, as a start scene makes them, with no
// first-run popup in the way.
struct ControllerWorld {
    explicit ControllerWorld(int a_fps) : world(a_fps), server(world.server) {
        DataManager::ResetForTests();
        AppManager::ResetForTests();
        AppData::ResetForTests();
        config.emplace(server);
        DataManager::SetBool("PERMISSION_POPUP", true);
        InstantiateTemplate<Navigation>({"Navigation"}, nullptr);
        app = engine::Object::Create("AppManager")->AddComponent<AppManager>();
        // The launch call settled, so that nothing of it is in flight while frames are measured.
        world.StepUntil([] { return AppManager::AppLaunchApiCalled; });
        world.engine.StepPasses(3);
    }
    ~ControllerWorld() {
        engine::Object::Destroy(&app->object());
        if (Navigation* nav = Navigation::current()) engine::Object::Destroy(&nav->object());
        world.engine.StepFrame();
        world.engine.DrainWorkers();
        AppManager::ResetForTests();
        AppData::ResetForTests();
        DataManager::ResetForTests();
    }
    engine::Engine& engine() { return world.engine.te().engine(); }

    test::ScopedDeviceHooks device;
    test::NetworkWorld world;
    test::AppServer server;
    std::optional<test::ScopedAppServerConfig> config;
    AppManager* app = nullptr;
};

}  // namespace

// A 1080 x 1920 screen captured and written as PNG into the data folder's ".Capture", from the call to the
// path in the callback (the frame's end, the read, the encoding on the save's thread): the target is under
// 60 ms of real time.
static void BM_CaptureScreenAndSaveToStorage(benchmark::State& a_state) {
    ControllerWorld w(1000);
    w.engine().Extension<engine::RenderSystem>();
    engine::ScreenState& screen = w.engine().screen();
    screen.width = 1080;
    screen.height = 1920;
    screen.safeArea = {0, 0, 1080, 1920};
    engine::Object::Create("Main Camera")
        ->AddComponent<engine::Camera>()
        ->SetBackgroundColor({.2f, .4f, .6f, 1});
    w.world.engine.StepFrame();
    for (auto _ : a_state) {
        auto path = std::make_shared<std::optional<std::string>>();
        const auto start = std::chrono::steady_clock::now();
        w.app->CaptureScreenAndSaveToStorage([path](std::string a_s) { *path = std::move(a_s); }, 0, 0, "");
        const auto deadline = start + std::chrono::seconds(10);
        while (!path->has_value() && std::chrono::steady_clock::now() < deadline) w.world.engine.StepFrame();
        const auto end = std::chrono::steady_clock::now();
        if (!path->has_value() || path->value().empty()) {
            a_state.SkipWithError("the capture was not saved");
            break;
        }
        a_state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_CaptureScreenAndSaveToStorage)->UseManualTime()->Unit(benchmark::kMillisecond);

// One frame of the controller at a million frames per second, so that no 7 s wait of the refresh ends in
// the measured frames; arg 1 with the refresh loop waiting, arg 0 without. The difference is the loop's
// cost in such a frame: the target is under 1 us.
static void BM_FrameWithRefreshLoop(benchmark::State& a_state) {
    ControllerWorld w(1000);
    if (a_state.range(0) == 1) {
        phone::LocationService& service = phone::LocationService::Of(w.engine());
        service.SetPosition(37.5, 127.0);
        service.ScriptStart(0.01, phone::LocationService::Status::Running);
        w.app->UpdateLocation();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!w.app->IsUpdatingLocation() && std::chrono::steady_clock::now() < deadline)
            w.world.engine.StepFrame();
        if (!w.app->IsUpdatingLocation()) {
            a_state.SkipWithError("the refresh loop never started");
            return;
        }
    }
    w.world.engine.te().SetFps(1000000);
    for (auto _ : a_state) w.world.engine.StepFrame();
    w.world.engine.te().SetFps(1000);
}
BENCHMARK(BM_FrameWithRefreshLoop)->Arg(0)->Arg(1)->Unit(benchmark::kNanosecond);
