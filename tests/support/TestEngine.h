#pragma once

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>

#include "platform/engine/Clock.h"
#include "platform/engine/Engine.h"
#include "platform/engine/HeadlessHost.h"
#include "tests/support/RealTimeDeadline.h"
#include "tests/support/TempDir.h"

namespace vesko::test {

// A headless engine on a virtual clock with its own temporary data folder. Time moves only when the test
// steps it; every frame lasts 1 / target frame rate.
class TestEngine {
public:
    explicit TestEngine(int a_fps = 50);
    ~TestEngine();
    TestEngine(const TestEngine&) = delete;
    TestEngine& operator=(const TestEngine&) = delete;

    engine::Engine& engine() { return *m_engine; }
    engine::VirtualClock& clock() { return *m_clock; }
    const std::filesystem::path& dataFolder() const { return m_dataFolder.Path(); }
    static std::filesystem::path SourceFolder();

    void SetFps(int a_fps) { m_engine->SetTargetFrameRate(a_fps); }
    void StepFrame() { m_host->StepFrame(); }
    void StepFrames(int a_n);
    // Steps frames, giving other threads time between them, until the condition holds; false once the
    // real-time deadline has passed.
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline);
    // Steps whole frames until at least this much virtual time has passed.
    void StepSeconds(double a_seconds);
    // Steps until this many more frames have had a fixed step (the frames in which the dispatcher runs a
    // pass).
    void StepFixedFrames(int a_n);
    int64_t framesWithFixedStep() const { return m_engine->framesWithFixedStep(); }

private:
    TempDir m_dataFolder;
    engine::VirtualClock* m_clock = nullptr;
    std::unique_ptr<engine::Engine> m_engine;
    std::unique_ptr<engine::HeadlessHost> m_host;
};

}  // namespace vesko::test
