#include "apps/common/EditionMain.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/net/HttpTransfer.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/media/AudioDevice.h"
#include "platform/engine/media/SdlAudioDevice.h"
#include "platform/engine/render/ReadPixels.h"

namespace vesko {

namespace {

constexpr int kExitDataFolder = 1;
constexpr int kExitOptions = 2;
constexpr int kExitStart = 3;

engine::Engine* g_engine = nullptr;

void OnSignal(int) {
    if (g_engine) g_engine->RequestQuit();
}

// A fixed run on the virtual clock. The navigation lowers the frame rate when the screens are idle, so one
// frame can last tens of milliseconds of virtual time: while an HTTP transfer is in flight every frame sleeps
// as long as it lasted (0.1 s at most), so that a reply's time-out cannot fire before a server had the real
// time to answer.
void RunFixedFrames(engine::Engine& a_engine, engine::HeadlessHost& a_host, int a_nFrames) {
    for (int i = 0; i < a_nFrames && !a_engine.quitRequested(); ++i) {
        const double before = a_engine.time();
        a_host.StepFrame();
        if (http::HttpTransfer::ActiveCount() == 0) continue;
        const double lasted = std::min(a_engine.time() - before, 0.1);
        if (lasted > 0) std::this_thread::sleep_for(std::chrono::duration<double>(lasted));
    }
}

// Pushes the packaged screen (the popup, for a name starting with "Popup") named on the command line (--open)
// once the start screen has routed, so that a screen can be looked at without the road to it; the start
// screen's routing empties the stack, so an earlier push would be lost. An unknown name ends the run.
class OpenOnStart : public engine::Component {
public:
    std::string program;
    std::string name;
    std::function<bool()> startScreenUp;
    bool failed = false;
    static constexpr int kRouteFrames = 600;

    void Start() override { StartFrameTask(Open()); }

private:
    engine::FrameTask Open() {
        while (!Navigation::current()) co_await engine::NextFrame{};
        // A start that never routes (a forced update) gets the screen on top after a while all the same.
        for (int frame = 0; frame < kRouteFrames; ++frame) {
            Navigation* nav = Navigation::current();
            if (nav && nav->GetCurView() && !(startScreenUp && startScreenUp())) break;
            co_await engine::NextFrame{};
        }
        co_await engine::NextFrame{};
        if (!Navigation::current()) co_return;
        Navigation& navigation = *Navigation::current();
        auto named = [&](const auto& a_templates) {
            return std::any_of(a_templates.begin(), a_templates.end(),
                               [&](const auto& a_t) { return TemplateRootName(a_t) == name; });
        };
        const bool popup = name.rfind("Popup", 0) == 0;
        if (!popup && named(navigation.ChildViews)) {
            navigation.PushView(name);
        } else if (popup && named(navigation.ChildPopups)) {
            navigation.PushPopup(name);
        } else {
            std::fprintf(stderr, "%s: no screen or popup is named '%s' in the navigation\n", program.c_str(),
                         name.c_str());
            failed = true;
            if (g_engine) g_engine->RequestQuit();
        }
    }
};

// A missing configuration or string table does not stop the start (every key then reads empty), but it is
// said once, here, rather than never.
void ReportMissingTexts(const engine::Resources& a_resources) {
    using engine::Log;
    const std::string in = " in " + a_resources.Root().string();
    if (!a_resources.Exists("String/config"))
        Log::Error("no configuration String/config" + in + "; every configuration key reads empty");
    std::string missing;
    for (const char* language : Language::LANGUAGE_PREFIXS) {
        for (const char* locale : {"kr", "us"}) {
            const std::string table = std::string("String/") + language + "_" + locale + "_strings";
            if (!a_resources.Exists(table)) missing += (missing.empty() ? "" : ", ") + table;
        }
    }
    if (!missing.empty()) Log::Error("no string table " + missing + in + "; their texts read empty");
}

}  // namespace

int RunEdition(int a_argc, char** a_argv, const EditionProgram& a_program) {
    using namespace engine;
    const char* program = a_program.name.c_str();
    std::string error;
    auto options = ParseHostOptions(a_argc, a_argv, error);
    if (!options) {
        std::fprintf(stderr, "%s: %s\n%s", program, error.c_str(), HostUsage(a_program.name).c_str());
        return kExitOptions;
    }
    if (options->help) {
        std::fputs(HostUsage(a_program.name).c_str(), stdout);
        return 0;
    }
    EngineOptions engineOptions;
    VirtualClock* virtualClock = nullptr;
    if (options->frames > 0) {
        auto clock = std::make_unique<VirtualClock>();
        virtualClock = clock.get();
        engineOptions.clock = std::move(clock);
    }
    engineOptions.dataFolder =
        options->dataFolder.empty() ? DefaultDataFolder(a_program.dataFolderName) : options->dataFolder;
    engineOptions.resourcesFolder =
        !options->resourcesFolder.empty()
            ? options->resourcesFolder
            : FindResourcesFolder(ExecutableFolder(), a_program.installedResources, a_program.resourcesDir);
    if (!EnsurePrivateFolder(engineOptions.dataFolder, error)) {
        std::fprintf(stderr, "%s: the data folder cannot be used: %s\n", program, error.c_str());
        return kExitDataFolder;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(engineOptions.resourcesFolder, ec)) {
        std::fprintf(stderr, "%s: the start scene cannot be built: the resources folder '%s' %s\n", program,
                     engineOptions.resourcesFolder.string().c_str(),
                     std::filesystem::exists(engineOptions.resourcesFolder, ec) ? "is not a folder"
                                                                                : "does not exist");
        return kExitStart;
    }

    Engine engine(std::move(engineOptions));
    g_engine = &engine;
    HResLoader::SweepStaleTempFiles();  // what killed writers of earlier runs left
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    if (a_program.beforeStart) a_program.beforeStart(engine, *options);
    const bool started = a_program.start(engine);
    if (!started) {
        std::fprintf(stderr, "%s: the start scene cannot be built from '%s': %s\n", program,
                     engine.resourcesFolder().string().c_str(), a_program.startProblem().c_str());
        engine.NotifyQuit();
        g_engine = nullptr;
        return kExitStart;
    }
    ReportMissingTexts(engine.resources());
    OpenOnStart* opener = nullptr;
    if (!options->open.empty()) {
        opener = Object::Create("OpenOnStart")->AddComponent<OpenOnStart>();
        opener->program = a_program.name;
        opener->name = options->open;
        opener->startScreenUp = a_program.startScreenUp;
    }

    int result = 0;
    if (options->frames > 0) {
        HeadlessHost host(engine, virtualClock);
        RunFixedFrames(engine, host, options->frames);
        if (opener && opener->failed) {
            // Nothing asked for was shown: no capture.
        } else if (!options->capture.empty() && !SaveScreenPng(options->capture)) {
            std::fprintf(stderr, "%s: cannot write the capture %s\n", program,
                         options->capture.string().c_str());
            result = 1;
        }
    } else {
        bool windowed = false;
        if (!options->headless && WindowHost::DisplayAvailable()) {
            WindowHost window(engine, nullptr, a_program.window);
            if (window.Open()) {
                windowed = true;
                // Sound only with a window: without an output the device says so once and stays silent.
                vesko::engine::AudioDevice::SetCurrent(std::make_shared<vesko::engine::SdlAudioDevice>());
                window.RunUntilQuit();
                vesko::engine::AudioDevice::SetCurrent(nullptr);
            }
        }
        if (!windowed) {
            if (!options->headless)
                Log::Warning("no window can be opened; running headless until interrupted");
            HeadlessHost host(engine, nullptr);
            host.RunUntilQuit();
        }
    }
    if (opener && opener->failed) result = kExitOptions;
    engine.NotifyQuit();
    g_engine = nullptr;
    return result;
}

}  // namespace vesko

// In a sanitizer build LeakSanitizer reads this at exit. Fontconfig, Pango and D-Bus keep their caches for
// the whole process and free them never; the tests' suppression file names the same libraries.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\nleak:libpango\nleak:libdbus-1.so\n";
}
