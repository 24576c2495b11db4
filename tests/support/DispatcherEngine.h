#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "platform/engine/Task.h"
#include "tests/support/RealTimeDeadline.h"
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
    // Steps frames, giving other threads time between them, until the condition holds. For work that waits
    // on the workers. Once the deadline (real time) has passed it drains the workers (DrainWorkers) and
    // answers false, so a test that then returns leaves no work running that holds its locals.
    bool StepUntil(const std::function<bool()>& a_condition,
                   std::chrono::milliseconds a_deadline = kRealTimeDeadline);
    // Runs the awaitable from the main thread and steps frames until it completes (a failed expectation when
    // it never does). The answer goes to a shared slot: one that comes after a time-out finds it still there.
    template <class T>
    T Await(engine::Task<T> a_task) {
        auto result = std::make_shared<std::optional<T>>();
        engine::Spawn(std::move(a_task),
                      std::function<void(T)>([result](T a_value) { *result = std::move(a_value); }));
        const bool done = StepUntil([&] { return result->has_value(); });
        if (!done) ADD_FAILURE() << "the awaitable never completed";
        return *result ? std::move(**result) : T{};
    }
    // Steps frames until every worker item that is due now has finished, then joins the workers; a later item
    // starts them again. Ends the process with a message when the work does not finish within the deadline,
    // since returning would leave it running against whatever the test frees next.
    void DrainWorkers(std::chrono::milliseconds a_deadline = kRealTimeDeadline);
    // Ends the engine now (the dispatcher drains and joins its workers).
    void Shutdown();

private:
    std::unique_ptr<TestEngine> m_engine;
};

// Waits, in real time and without stepping frames, until another thread has made the condition hold. It
// cannot stop those threads: what they use must outlive a false answer.
bool WaitForThreads(const std::function<bool()>& a_condition,
                    std::chrono::milliseconds a_deadline = kRealTimeDeadline);

}  // namespace vesko::test
