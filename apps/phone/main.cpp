// The phone edition: opens the data folder, runs the start scene in a window when there is a display and
// headless otherwise, and writes the last frame of a fixed headless run when asked.
#include <csignal>
#include <cstdio>
#include <string>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/ui/navigation/HViewLoader.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"
#include "platform/engine/host/WindowHost.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/engine/render/RenderSystem.h"
#include "platform/engine/render/Sprites.h"

namespace {

vesko::engine::Engine* g_engine = nullptr;

void OnSignal(int) {
    if (g_engine) g_engine->RequestQuit();
}

// The loader of the start scene makes the navigation (with its overlays) and opens the first screens once the
// application controller has started; the screens are set in the scene's template.
void BuildStartScene(vesko::engine::Engine&) {
    // The dispatcher lives from start-up to quit; the application controller will make it here once it
    // exists.
    vesko::HProcManager::Init();
    if (!vesko::InstantiateTemplate<vesko::HViewLoader>(vesko::engine::TemplateRef{"Start/StartScene"},
                                                        nullptr))
        vesko::engine::Log::Error("the start scene has no view loader");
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
    engineOptions.resourcesFolder = options->resourcesFolder.empty()
                                        ? std::filesystem::path(VESKO_RESOURCES_DIR)
                                        : options->resourcesFolder;
    if (!EnsureFolder(engineOptions.dataFolder)) {
        std::fprintf(stderr, "vesko: cannot create the data folder %s\n",
                     engineOptions.dataFolder.string().c_str());
        return 1;
    }

    Engine engine(std::move(engineOptions));
    g_engine = &engine;
    vesko::HResLoader::SweepStaleTempFiles();  // what killed writers of earlier runs left
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    engine.Extension<RenderSystem>();  // every host draws, so that a capture has a frame to write
    InstallPackagedSpriteLoader(engine);
    engine.RegisterScene("Start", BuildStartScene);
    engine.LoadSceneNow("Start");

    int result = 0;
    if (options->frames > 0) {
        HeadlessHost host(engine, virtualClock);
        host.RunFrames(options->frames);
        if (!options->capture.empty() && !SaveScreenPng(options->capture)) {
            std::fprintf(stderr, "vesko: cannot write the capture %s\n", options->capture.string().c_str());
            result = 1;
        }
    } else {
        bool windowed = false;
        if (!options->headless && WindowHost::DisplayAvailable()) {
            WindowHost window(engine);
            if (window.Open()) {
                windowed = true;
                window.RunUntilQuit();
            }
        }
        if (!windowed) {
            if (!options->headless)
                Log::Warning("no window can be opened; running headless until interrupted");
            HeadlessHost host(engine, nullptr);
            host.RunUntilQuit();
        }
    }
    engine.NotifyQuit();
    g_engine = nullptr;
    return result;
}
