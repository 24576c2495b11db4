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
// stored. The caller starts the application in engine(). The navigation lowers the frame rate when the
// screens are idle, so one frame can last tens of milliseconds of virtual time: while an HTTP transfer is in
// flight every frame sleeps as long as it lasted, so that a reply time-out cannot fire merely because the
// machine is slow; otherwise StepUntil sleeps 1 ms a frame.
class PhoneProcess {
public:
    explicit PhoneProcess(const std::filesystem::path& a_dataFolder, int a_fps = 1000,
                          std::filesystem::path a_resourcesFolder = {});
    ~PhoneProcess();
    PhoneProcess(const PhoneProcess&) = delete;
    PhoneProcess& operator=(const PhoneProcess&) = delete;

    engine::Engine& engine() { return *m_engine; }
    void StepFrame();
    // How long the last StepFrame's frame itself took in milliseconds, without the sleep after it: what a
    // frame benchmark measures.
    double LastFrameMs() const { return m_dLastFrameMs; }
    void StepFrames(int a_n);
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline);

private:
    static void ForgetProcessState();

    engine::VirtualClock* m_clock = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::HeadlessHost> m_host;
    double m_dLastFrameMs = 0;
};

}  // namespace vesko::test
