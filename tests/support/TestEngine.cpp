/*
 * Joins a virtual clock, an engine and a headless host, and offers several ways to step frames
 * until a count, a condition or a stretch of virtual time is reached.
 */
#include "tests/support/TestEngine.h"

#include <thread>

#include "tests/support/PacedFrame.h"

namespace vesko::test {

std::filesystem::path TestEngine::SourceFolder() { return VESKO_SOURCE_DIR; }

TestEngine::TestEngine(int a_fps) {
    auto clock = std::make_unique<engine::VirtualClock>();
    // Taken before the clock moves into the options; the pointer is borrowed from then on.
    m_clock = clock.get();
    engine::EngineOptions options;
    options.clock = std::move(clock);
    options.dataFolder = m_dataFolder.Path();
    options.resourcesFolder = SourceFolder() / "resources";
    m_engine = std::make_unique<engine::Engine>(std::move(options));
    m_engine->SetTargetFrameRate(a_fps);
    m_host = std::make_unique<engine::HeadlessHost>(*m_engine, m_clock);
    PaceFramesWhileTransfersRun(*m_engine);
}

TestEngine::~TestEngine() {
    // The host was built on a reference to the engine, so it goes first.
    m_host.reset();
    m_engine.reset();
}

void TestEngine::StepFrames(int a_n) {
    for (int i = 0; i < a_n; ++i) StepFrame();
}

bool TestEngine::StepUntil(const std::function<bool()>& a_condition, std::chrono::milliseconds a_deadline) {
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    // The condition is tested before the deadline, so one that already holds steps no frame.
    while (!a_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

void TestEngine::StepSeconds(double a_seconds) {
    // Adding 0.5 rounds to the nearest nanosecond. At 50 frames per second, 0.05 s takes three
    // frames of 20 ms.
    const int64_t end = m_clock->MonotonicNs() + static_cast<int64_t>(a_seconds * 1e9 + 0.5);
    while (m_clock->MonotonicNs() < end) StepFrame();
}

void TestEngine::StepFixedFrames(int a_n) {
    const int64_t target = m_engine->framesWithFixedStep() + a_n;
    while (m_engine->framesWithFixedStep() < target) StepFrame();
}

}  // namespace vesko::test
