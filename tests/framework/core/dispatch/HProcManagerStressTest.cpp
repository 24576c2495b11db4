/*
 * Puts the static queuing calls under load from several threads while the main thread consumes the
 * items. Each item has its own number and its own counter slot, and adds to a common total when it
 * runs. The main thread steps frames until the queuing threads are done, joins them, and goes on
 * until the total is complete. A few more passes then give a repeated item the chance to show
 * before the slots are read.
 */
#include <gtest/gtest.h>

#include <any>
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "framework/core/dispatch/HProcManager.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;
using test::DispatcherEngine;

// Four threads queue 100,000 items of every kind while the main thread runs passes; each item runs exactly
// once, main-thread items on the main thread. Run under ThreadSanitizer too (the tsan preset).
TEST(HProcManagerStressTest, FourThreadsQueueing100000ItemsWhilePassesRunLoseNone) {
    DispatcherEngine de;
    constexpr int kThreads = 4;
    constexpr int kPerThread = 25'000;
    constexpr int kTotal = kThreads * kPerThread;
    // Each thread queues 25,000 / 250 = 100 worker items, 400 in all. Four workers at about 50 a
    // second need some two seconds for them; a smaller step would make the worker items dominate
    // the running time.
    constexpr int kEveryWorkerItem = 250;  // workers start about 50 items a second each
    std::vector<std::atomic<int>> runs(kTotal);
    std::atomic<int> total{0};
    std::atomic<int> wrongThread{0};
    const auto mainThread = std::this_thread::get_id();
    std::atomic<int> queuersDone{0};

    auto onMain = [&](int a_id) {
        if (std::this_thread::get_id() != mainThread) ++wrongThread;
        ++runs[a_id];
        // Raised last, so once the total is complete the slots and the wrong-thread count are
        // complete too.
        ++total;
    };
    std::vector<std::thread> queuers;
    for (int t = 0; t < kThreads; ++t) {
        queuers.emplace_back([&, t] {
            for (int i = 0; i < kPerThread; ++i) {
                // Gives each thread its own range of slots: thread 2 with i = 5 has id 50,005.
                const int id = t * kPerThread + i;
                const std::string tag = "q" + std::to_string(t);
                if (i % kEveryWorkerItem == 0) {
                    HProcManager::RunInThread(
                        [&, id] {
                            if (HProcManager::CurrentWorkerIndex() < 0) ++wrongThread;
                            ++runs[id];
                            ++total;
                        },
                        0, i % 3, tag);
                    continue;
                }
                switch (i % 4) {
                    case 0:
                        HProcManager::RunOnMainThread([&, id] { onMain(id); }, 0, i % 3, tag);
                        break;
                    case 1:
                        HProcManager::RunNextFrameOnMainThread([&, id] { onMain(id); }, i % 3, tag);
                        break;
                    case 2:
                        // The id travels as the queued argument here, not in the capture, so a
                        // mixed-up argument would show as one missing and one repeated slot.
                        HProcManager::RunOnMainThread([&](std::any a) { onMain(std::any_cast<int>(a)); }, id,
                                                      0.01);
                        break;
                    case 3:
                        // The first flag puts the timer on the main thread and the second keeps it
                        // from repeating; a repeating one would raise its slot more than once.
                        HProcManager::RunTimer([&, id] { onMain(id); }, 0.03, true, false, tag);
                        break;
                }
                if (i % 1000 == 0) {
                    HProcManager::IsExistTagFuncInQueue(tag);
                    HProcManager::ClearProc("no item has this tag");
                }
            }
            ++queuersDone;
        });
    }
    // Passes run while the items arrive.
    while (queuersDone < kThreads) de.StepFrame();
    // Joined before the ASSERT below, because returning with a joinable std::thread would end the
    // process.
    for (auto& q : queuers) q.join();
    ASSERT_TRUE(de.StepUntil([&] { return total == kTotal; }, std::chrono::seconds(120))) << total << " ran";
    // The wait above stops as soon as the total is right, so an item that runs a second time needs
    // these passes to be seen.
    de.StepPasses(5);
    int missing = 0;
    int repeated = 0;
    for (const auto& r : runs) {
        if (r == 0) ++missing;
        if (r > 1) ++repeated;
    }
    EXPECT_EQ(missing, 0);
    EXPECT_EQ(repeated, 0);
    EXPECT_EQ(total, kTotal);
    EXPECT_EQ(wrongThread, 0);
    EXPECT_EQ(HProcManager::PendingCount(), 0u);
}
