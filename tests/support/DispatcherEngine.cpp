#include "tests/support/DispatcherEngine.h"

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
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    while (!a_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        m_engine->StepFrame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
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
