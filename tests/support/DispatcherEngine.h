#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "tests/support/TestEngine.h"

namespace vesko::test {

// A test engine whose dispatcher has started: every StepPasses(1) is one dispatcher pass. The dispatcher's
// process-wide lists start empty, and its workers are drained and joined before the object goes, so no worker
// outlives the test.
class DispatcherEngine {
public:
    explicit DispatcherEngine(int a_fps = 50);
    ~DispatcherEngine();
    DispatcherEngine(const DispatcherEngine&) = delete;
    DispatcherEngine& operator=(const DispatcherEngine&) = delete;

    TestEngine& te() { return *m_engine; }
    void StepFrame() { m_engine->StepFrame(); }
    void StepPasses(int a_n) { m_engine->StepFixedFrames(a_n); }
    // Steps frames, giving other threads time between them, until the condition holds; false once the
    // deadline (real time) has passed. For work that waits on the workers.
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = std::chrono::seconds(20));
    // Ends the engine now (the dispatcher drains and joins its workers).
    void Shutdown();

private:
    std::unique_ptr<TestEngine> m_engine;
};

// Waits, in real time and without stepping frames, until another thread has made the condition hold.
bool WaitForThreads(const std::function<bool()>& a_condition,
                    std::chrono::milliseconds a_deadline = std::chrono::seconds(20));

}  // namespace vesko::test
