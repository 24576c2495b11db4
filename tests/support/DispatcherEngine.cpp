#include "tests/support/DispatcherEngine.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <thread>

#include "framework/core/dispatch/HProcManager.h"

namespace vesko::test {

DispatcherEngine::DispatcherEngine(int a_fps) {
    HProcManager::ResetForTests();
    m_engine = std::make_unique<TestEngine>(a_fps);
    HProcManager::Init();
    m_engine->StepFrame();  // the dispatcher starts: its first pass comes with the next fixed step
}

DispatcherEngine::~DispatcherEngine() { Shutdown(); }

void DispatcherEngine::Shutdown() {
    m_engine.reset();
    HProcManager::ResetForTests();
}

bool DispatcherEngine::StepUntil(const std::function<bool()>& a_condition,
                                 std::chrono::milliseconds a_deadline) {
    if (m_engine->StepUntil(a_condition, a_deadline)) return true;
    DrainWorkers();
    return false;
}

void DispatcherEngine::DrainWorkers(std::chrono::milliseconds a_deadline) {
    if (!m_engine) return;
    if (!HProcManager::current()) {
        HProcManager::StopThread();  // no pass will come: the dispatcher, gone, has stopped its workers
        return;
    }
    // One marker pinned to each worker. A worker takes the first item it may run, so once every worker has
    // run its marker, every item queued before the markers has been taken and finished. Frames go on
    // meanwhile, for work that waits for a pass.
    auto ran = std::make_shared<std::atomic<int>>(0);
    for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w)
        HProcManager::RunInThread([ran] { ++*ran; }, 0, 0, "drain", w);
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    while (*ran < HProcManager::MAX_THREAD_COUNT) {
        if (std::chrono::steady_clock::now() > end) {
            std::fprintf(stderr,
                         "DispatcherEngine: the workers are still busy %lld ms after a time-out; ending "
                         "the process before the test frees what they use\n",
                         static_cast<long long>(a_deadline.count()));
            std::abort();
        }
        m_engine->StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    HProcManager::StopThread();  // joins them; what fell due meanwhile runs first
}

bool WaitForThreads(const std::function<bool()>& a_condition, std::chrono::milliseconds a_deadline) {
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    while (!a_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

}  // namespace vesko::test
