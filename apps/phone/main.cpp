// The phone edition: picks a host, opens the data folder and runs the start scene.
#include <csignal>
#include <cstdio>
#include <string>

#include "platform/engine/Clock.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"

namespace {

vesko::engine::Engine* g_engine = nullptr;

void OnSignal(int) {
    if (g_engine) g_engine->RequestQuit();
}

void BuildStartScene(vesko::engine::Engine&) {
    // The start screens register themselves here as they are built.
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vesko::engine;
    std::string error;
    auto options = ParseHostOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vesko: %s\n%s", error.c_str(), HostUsage("vesko").c_str());
        return 2;
    }
    if (options->help) {
        std::fputs(HostUsage("vesko").c_str(), stdout);
        return 0;
    }
    EngineOptions engineOptions;
    VirtualClock* virtualClock = nullptr;
    if (options->frames > 0) {
        auto clock = std::make_unique<VirtualClock>();
        virtualClock = clock.get();
        engineOptions.clock = std::move(clock);
    }
    engineOptions.dataFolder = options->dataFolder.empty() ? DefaultDataFolder("vesko") : options->dataFolder;
    engineOptions.resourcesFolder =
        options->resourcesFolder.empty() ? std::filesystem::path(VESKO_RESOURCES_DIR) : options->resourcesFolder;
    if (!EnsureFolder(engineOptions.dataFolder)) {
        std::fprintf(stderr, "vesko: cannot create the data folder %s\n", engineOptions.dataFolder.string().c_str());
        return 1;
    }

    Engine engine(std::move(engineOptions));
    g_engine = &engine;
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    engine.RegisterScene("Start", BuildStartScene);
    engine.LoadSceneNow("Start");

    HeadlessHost host(engine, virtualClock);
    if (options->frames > 0) {
        host.RunFrames(options->frames);
    } else {
        if (!options->headless) Log::Warning("no window host in this build; running headless until interrupted");
        host.RunUntilQuit();
    }
    engine.NotifyQuit();
    g_engine = nullptr;
    return 0;
}
