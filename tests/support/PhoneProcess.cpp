/*
 * Stands up and tears down one simulated run of the application inside the test process. The
 * constructor clears the process-wide state before it builds the engine, and the destructor clears
 * it again once the engine is gone, so neither run sees the other's leftovers in memory. All
 * stepping goes through StepFrame, which also times the frame.
 */
#include "tests/support/PhoneProcess.h"

#include <chrono>
#include <thread>
#include <utility>

#include "app/core/controller/AppManager.h"
#include "app/core/hooks/DeviceHooks.h"
#include "app/core/model/AppData.h"
#include "app/core/server/ApiManager.h"
#include "app/core/settings/DataManager.h"
#include "app/core/sync/DataSyncManager.h"
#include "app/device/native/NativeManager.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/text/Arrays.h"
#include "framework/core/text/Colors.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/core/text/Locale.h"
#include "tests/support/PacedFrame.h"
#include "tests/support/TestEngine.h"

namespace vesko::test {

PhoneProcess::PhoneProcess(const std::filesystem::path& a_dataFolder, int a_fps,
                           std::filesystem::path a_resourcesFolder) {
    ForgetProcessState();
    auto clock = std::make_unique<engine::VirtualClock>();
    // The raw pointer is taken before ownership moves into the options, because the headless host
    // below needs the same clock the engine runs on.
    m_clock = clock.get();
    engine::EngineOptions options;
    options.clock = std::move(clock);
    options.dataFolder = a_dataFolder;
    options.resourcesFolder =
        a_resourcesFolder.empty() ? TestEngine::SourceFolder() / "resources" : std::move(a_resourcesFolder);
    m_engine = std::make_unique<engine::Engine>(std::move(options));
    m_engine->SetTargetFrameRate(a_fps);
    m_host = std::make_unique<engine::HeadlessHost>(*m_engine, m_clock);
    PaceFramesWhileTransfersRun(*m_engine);
    Config::Init();
}

PhoneProcess::~PhoneProcess() {
    // The host was built on a reference to the engine, so it goes first. The engine is told of the
    // quit while it still exists.
    m_host.reset();
    m_engine->NotifyQuit();
    m_engine.reset();  // the controller puts the hooks back as it goes
    // This has to follow the engine's destruction, during which the controller puts hooks back;
    // clearing them earlier would leave those installed for the next run.
    DeviceHooks::Install(nullptr);
    ForgetProcessState();
}

void PhoneProcess::ForgetProcessState() {
    HProcManager::ResetForTests();
    AppManager::ResetForTests();
    AppData::ResetForTests();
    // The statistics queue and the sync hold the previous run's diary and waits.
    ApiManager::current().ResetStatisticsForTests();
    DataSyncManager::ResetForTests();
    NativeManager::ResetForTests();
    DataManager::ResetForTests();
    Language::ResetForTests();
    Locale::ResetForTests();
    Colors::ResetForTests();
    Arrays::ResetForTests();
}

void PhoneProcess::StepFrame() {
    const auto start = std::chrono::steady_clock::now();
    m_host->StepFrame();
    // The pacing sleep happens inside the host's frame, so it is taken off here: a frame of 12 ms
    // that slept 9 ms counts as 3 ms.
    m_dLastFrameMs =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count() -
        LastPacingWaitMs();
}

void PhoneProcess::StepFrames(int a_n) {
    for (int i = 0; i < a_n; ++i) StepFrame();
}

bool PhoneProcess::StepUntil(const std::function<bool()>& a_condition, std::chrono::milliseconds a_deadline) {
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    // The condition is tested before the deadline, so one that already holds returns true without
    // a frame, and one met by the last frame still counts even if time ran out during it.
    while (!a_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        StepFrame();
        // This sleep lies outside StepFrame and so does not enter LastFrameMs. It gives other
        // threads real time to make progress between frames.
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vesko::test
