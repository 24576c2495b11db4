#pragma once

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/core/dispatch/HProcManager.h"

namespace vesko::test {

// Every worker of HProcManager kept busy until Release (or the end of its life), so that work queued
// meanwhile is seen still waiting. Held once the engine has stepped until held() is true.
class HeldWorkers {
public:
    HeldWorkers() {
        for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w)
            HProcManager::RunInThread(
                [held = m_held, release = m_release] {
                    ++*held;
                    while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                },
                0, 0, "hold", w);
    }
    ~HeldWorkers() { Release(); }
    HeldWorkers(const HeldWorkers&) = delete;
    HeldWorkers& operator=(const HeldWorkers&) = delete;

    bool held() const { return *m_held == HProcManager::MAX_THREAD_COUNT; }
    void Release() { *m_release = true; }

private:
    std::shared_ptr<std::atomic<int>> m_held = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::atomic<bool>> m_release = std::make_shared<std::atomic<bool>>(false);
};

}  // namespace vesko::test
