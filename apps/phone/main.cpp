// The phone edition: opens the data folder, runs the start scene in a window when there is a display and
// headless otherwise, and writes the last frame of a fixed headless run when asked.
//
// Exit codes: 0 a run that ended normally, 1 a data folder that cannot be used or a capture that cannot be
// written, 2 bad options (a missing --nfc-message file among them), 3 a start scene that cannot be built from
// the resources.
#include <algorithm>
#include <csignal>
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "apps/phone/PhoneStart.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "framework/ui/screens/TemplateInstance.h"
#include "platform/engine/Clock.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "platform/engine/Log.h"
#include "platform/engine/Resources.h"
#include "platform/engine/host/WindowHost.h"
#include "platform/engine/render/ReadPixels.h"
#include "platform/phone/location/LocationService.h"
#include "platform/phone/native/NativeSide.h"
#include "platform/phone/nfc/NfcReader.h"

namespace {

constexpr int kExitDataFolder = 1;
constexpr int kExitOptions = 2;
constexpr int kExitStart = 3;

vesko::engine::Engine* g_engine = nullptr;

void OnSignal(int) {
    if (g_engine) g_engine->RequestQuit();
}

// Opens the screen or popup named on the command line (--open) once the start scene's loader has made the
// navigation, so that a screen can be looked at without the road to it; an unknown name ends the run.
class OpenOnStart : public vesko::engine::Component {
public:
    std::string name;
    bool failed = false;

    void Start() override { StartFrameTask(Open()); }

private:
    vesko::engine::FrameTask Open() {
        while (!vesko::Navigation::current()) co_await vesko::engine::NextFrame{};
        // Over the start screen the loader pushes once the controller is up, not under it; a navigation that
        // pushes nothing is waited for a few seconds at most.
        for (int frame = 0; frame < 300 && !vesko::Navigation::current()->GetCurView(); ++frame)
            co_await vesko::engine::NextFrame{};
        co_await vesko::engine::NextFrame{};
        if (!vesko::Navigation::current()) co_return;
        vesko::Navigation& navigation = *vesko::Navigation::current();
        auto named = [&](const auto& a_templates) {
            return std::any_of(a_templates.begin(), a_templates.end(),
                               [&](const auto& a_t) { return vesko::TemplateRootName(a_t) == name; });
        };
        if (named(navigation.ChildViews)) {
            navigation.PushView(name);
        } else if (named(navigation.ChildPopups)) {
            navigation.PushPopup(name);
        } else {
            std::fprintf(stderr, "vesko: no screen or popup is named '%s' in the navigation\n", name.c_str());
            failed = true;
            if (g_engine) g_engine->RequestQuit();
        }
    }
};

// A missing configuration or string table does not stop the start (every key then reads empty), but it is
// said once, here, rather than never.
void ReportMissingTexts(const vesko::engine::Resources& a_resources) {
    using vesko::engine::Log;
    const std::string in = " in " + a_resources.Root().string();
    if (!a_resources.Exists("String/config"))
        Log::Error("no configuration String/config" + in + "; every configuration key reads empty");
    std::string missing;
    for (const char* language : vesko::Language::LANGUAGE_PREFIXS) {
        for (const char* locale : {"kr", "us"}) {
            const std::string table = std::string("String/") + language + "_" + locale + "_strings";
            if (!a_resources.Exists(table)) missing += (missing.empty() ? "" : ", ") + table;
        }
    }
    if (!missing.empty()) Log::Error("no string table " + missing + in + "; their texts read empty");
}

std::filesystem::path ResourcesFolder(const vesko::engine::HostOptions& a_options) {
    if (!a_options.resourcesFolder.empty()) return a_options.resourcesFolder;
    return vesko::engine::FindResourcesFolder(vesko::engine::ExecutableFolder(), VESKO_INSTALLED_RESOURCES,
                                              VESKO_RESOURCES_DIR);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace vesko::engine;
    std::string error;
    auto options = ParseHostOptions(argc, argv, error);
    if (!options) {
        std::fprintf(stderr, "vesko: %s\n%s", error.c_str(), HostUsage("vesko").c_str());
        return kExitOptions;
    }
    if (options->help) {
        std::fputs(HostUsage("vesko").c_str(), stdout);
        return 0;
    }
    vesko::phone::LaunchIntent::SetIntExtras(options->intentExtras);
    EngineOptions engineOptions;
    VirtualClock* virtualClock = nullptr;
    if (options->frames > 0) {
        auto clock = std::make_unique<VirtualClock>();
        virtualClock = clock.get();
        engineOptions.clock = std::move(clock);
    }
    engineOptions.dataFolder = options->dataFolder.empty() ? DefaultDataFolder("vesko") : options->dataFolder;
    engineOptions.resourcesFolder = ResourcesFolder(*options);
    if (!EnsurePrivateFolder(engineOptions.dataFolder, error)) {
        std::fprintf(stderr, "vesko: the data folder cannot be used: %s\n", error.c_str());
        return kExitDataFolder;
    }
    std::error_code ec;
    if (!std::filesystem::is_directory(engineOptions.resourcesFolder, ec)) {
        std::fprintf(stderr, "vesko: the start scene cannot be built: the resources folder '%s' %s\n",
                     engineOptions.resourcesFolder.string().c_str(),
                     std::filesystem::exists(engineOptions.resourcesFolder, ec) ? "is not a folder"
                                                                                : "does not exist");
        return kExitStart;
    }

    Engine engine(std::move(engineOptions));
    g_engine = &engine;
    vesko::HResLoader::SweepStaleTempFiles();  // what killed writers of earlier runs left
    std::signal(SIGINT, OnSignal);
    std::signal(SIGTERM, OnSignal);
    vesko::phone::LocationService::Of(engine).UseHostLocation(options->location);
    for (const auto& file : options->nfcMessages) vesko::phone::NfcReader::Of(engine).AddMessageFile(file);
    const bool started = vesko::StartPhoneEdition(engine);
    if (!started) {
        std::fprintf(stderr, "vesko: the start scene cannot be built from '%s': %s\n",
                     engine.resourcesFolder().string().c_str(), vesko::StartSceneProblem().c_str());
        engine.NotifyQuit();
        g_engine = nullptr;
        return kExitStart;
    }
    ReportMissingTexts(engine.resources());
    OpenOnStart* opener = nullptr;
    if (!options->open.empty()) {
        opener = Object::Create("OpenOnStart")->AddComponent<OpenOnStart>();
        opener->name = options->open;
    }

    int result = 0;
    if (options->frames > 0) {
        HeadlessHost host(engine, virtualClock);
        host.RunFrames(options->frames);
        if (opener && opener->failed) {
            // Nothing asked for was shown: no capture.
        } else if (!options->capture.empty() && !SaveScreenPng(options->capture)) {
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
    if (opener && opener->failed) result = kExitOptions;
    engine.NotifyQuit();
    g_engine = nullptr;
    return result;
}
