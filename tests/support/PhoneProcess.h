#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "tests/support/RealTimeDeadline.h"

namespace vesko::test {

// One run of the phone edition as a new process would start it: every process-wide state of the application
// (controller flags, model, settings store, texts, locale, bridge, dispatcher) forgotten, and a headless
// engine on a virtual clock over a data folder the caller keeps, so that a second run sees what the first
// stored. The caller starts the application in engine(). At the default 1000 frames per second StepUntil
// sleeps 1 ms of real time per 1 ms frame, so virtual time never runs ahead of real time.
class PhoneProcess {
public:
    explicit PhoneProcess(const std::filesystem::path& a_dataFolder, int a_fps = 1000,
                          std::filesystem::path a_resourcesFolder = {});
    ~PhoneProcess();
    PhoneProcess(const PhoneProcess&) = delete;
    PhoneProcess& operator=(const PhoneProcess&) = delete;

    engine::Engine& engine() { return *m_engine; }
    void StepFrame() { m_host->StepFrame(); }
    void StepFrames(int a_n);
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline);

private:
    static void ForgetProcessState();

    engine::VirtualClock* m_clock = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::HeadlessHost> m_host;
};

}  // namespace vesko::test
