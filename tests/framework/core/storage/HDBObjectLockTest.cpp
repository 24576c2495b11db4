#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "framework/core/data/HString.h"
#include "framework/core/storage/HDBObject.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/framework/StorageFixtures.h"

using namespace vesko;
using vesko::test::WaitForThreads;

namespace {

using Db = vesko::test::TestDb;

}  // namespace

TEST(HDBObjectLockTest, AReadAndTheWriteDecidedFromItAreOneStepForEveryThread) {
    Db d;
    constexpr int kThreads = 4;
    constexpr int kSteps = 60;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&d] {
            for (int i = 0; i < kSteps; ++i) {
                ASSERT_TRUE(d.db.RunLocked([&d] {
                    const int32_t n = d.db.GetInt("counter", 0);
                    d.db.SetInt("counter", n + 1);
                }));
            }
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(d.db.GetInt("counter"), kThreads * kSteps) << "no increment was computed from a stale read";
}

TEST(HDBObjectLockTest, AnotherThreadsStatementWaitsUntilTheWorkEnds) {
    Db d;
    ASSERT_TRUE(d.db.SetString("k", "before"));
    std::atomic<bool> inside{false};
    std::atomic<bool> release{false};
    std::atomic<bool> written{false};
    std::thread holder([&] {
        d.db.RunLocked([&] {
            inside = true;
            while (!release) std::this_thread::yield();
            EXPECT_EQ(d.db.GetString("k"), "before") << "the other thread's write came in between";
        });
    });
    ASSERT_TRUE(WaitForThreads([&] { return inside.load(); }));
    std::thread writer([&] {
        d.db.SetString("k", "after");
        written = true;
    });
    // The writer cannot finish while the work holds the lock; give it every chance to.
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    EXPECT_FALSE(written.load());
    release = true;
    holder.join();
    writer.join();
    EXPECT_EQ(d.db.GetString("k"), "after");
}

TEST(HDBObjectLockTest, NothingRunsBeforeInit) {
    HDBObject db;
    bool ran = false;
    EXPECT_FALSE(db.RunLocked([&] { ran = true; }));
    EXPECT_FALSE(ran);
}
