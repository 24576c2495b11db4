#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "framework/core/dispatch/HProcManager.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;
using test::DispatcherEngine;

// A wait that times out drains the workers before it answers, so a test that then returns (a failed ASSERT)
// leaves no work running against its locals; the dispatcher runs worker work again afterwards.
TEST(DispatcherEngineTest, ATimedOutWaitAnswersOnlyOnceTheWorkersAreDone) {
    struct State {
        std::atomic<bool> done{false};
        std::atomic<bool> passRan{false};
    };
    struct Case {
        const char* name;
        int worker;
        bool waitsForPass;
    };
    const Case cases[] = {
        {"work on any worker", -1, false},
        {"work pinned to worker 2", 2, false},
        {"work that waits for a pass", -1, true},
    };
    for (const auto& c : cases) {
        DispatcherEngine de;
        // Shared with the work, so that a wait that did not drain shows as a failure rather than a crash.
        auto state = std::make_shared<State>();
        HProcManager::RunInThread(
            [state, waitsForPass = c.waitsForPass] {
                if (waitsForPass) {
                    HProcManager::RunOnMainThread([state] { state->passRan = true; });
                    while (!state->passRan) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                } else {
                    std::this_thread::sleep_for(std::chrono::milliseconds(300));
                }
                state->done = true;
            },
            0, 0, "slow", c.worker);
        EXPECT_FALSE(de.StepUntil([] { return false; }, std::chrono::milliseconds(1))) << c.name;
        EXPECT_TRUE(state->done) << c.name << ": answered while the work still ran";

        auto again = std::make_shared<std::atomic<bool>>(false);
        HProcManager::RunInThread([again] { *again = true; });
        EXPECT_TRUE(de.StepUntil([&] { return again->load(); })) << c.name << ": no worker after the drain";
    }
}
