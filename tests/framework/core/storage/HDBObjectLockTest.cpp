/*
 * Checks how HDBObject groups several statements into one step: RunLocked keeps other threads out
 * while the work runs, and RunInTransaction also undoes the work's writes when it answers false.
 * The work is a callback that uses the same database object, so the lock has to let its own thread
 * in again. Both calls refuse to run the work before Init.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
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
                // Read and write are two statements. Locked one by one, two threads could both
                // read 5 and both write 6, losing an increment; under one lock the second reads 6
                // and writes 7.
                ASSERT_TRUE(d.db.RunLocked([&d] {
                    const int32_t n = d.db.GetInt("counter", 0);
                    d.db.SetInt("counter", n + 1);
                }));
            }
        });
    }
    // The total is read only after all threads have ended: 4 * 60 = 240.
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
    // The writer may start only once the holder is inside its work; otherwise "after" could be
    // stored first and the holder's check would fail for the wrong reason.
    ASSERT_TRUE(WaitForThreads([&] { return inside.load(); }));
    std::thread writer([&] {
        d.db.SetString("k", "after");
        written = true;
    });
    // The writer cannot finish while the work holds the lock; give it every chance to.
    for (int i = 0; i < 50; ++i) std::this_thread::yield();
    // The flag is set after SetString returns, so false means that the write has not completed.
    EXPECT_FALSE(written.load());
    // Must come before the joins: the holder spins until it sees this flag.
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

TEST(HDBObjectLockTest, ATransactionsWritesTakeEffectTogetherOrNotAtAll) {
    struct Row {
        const char* what;
        std::function<bool(HDBObject&)> work;
        bool answer;
        const char* a;  // the values after it, "" for none
        const char* b;
    };
    const Row rows[] = {
        {"the work answers true",
         [](HDBObject& db) { return db.SetString("a", "1") && db.SetString("b", "2"); }, true, "1", "2"},
        {"the work answers false after a write",
         [](HDBObject& db) { return db.SetString("a", "1") && db.SetString("b", "2") && false; }, false, "",
         ""},
        {"a statement fails after a write",
         [](HDBObject& db) {
             // The unknown column makes the delete fail; its false ends the chain, so the earlier
             // write of "a" has to be undone.
             return db.SetString("a", "1") && db.DeleteQuery("no_such_column=1", "KeyValueData");
         },
         false, "", ""},
        {"an inner transaction that fails leaves the outer one's writes",
         [](HDBObject& db) {
             // The inner failure takes back only "b". The negation turns it into true, so the
             // outer transaction keeps "a".
             return db.SetString("a", "1") &&
                    !db.RunInTransaction([&db] { return db.SetString("b", "2") && false; });
         },
         true, "1", ""},
        {"an inner transaction that holds is undone with the outer one",
         [](HDBObject& db) {
             // Success of the inner transaction is not final: "b" goes when the outer work answers
             // false.
             return db.RunInTransaction([&db] { return db.SetString("b", "2"); }) && db.SetString("a", "1") &&
                    false;
         },
         false, "", ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // A new database per row keeps the values of one case out of the next.
        Db d;
        EXPECT_EQ(d.db.RunInTransaction([&] { return row.work(d.db); }), row.answer);
        EXPECT_EQ(d.db.GetString("a"), row.a);
        EXPECT_EQ(d.db.GetString("b"), row.b);
        EXPECT_TRUE(d.db.SetString("c", "3")) << "statements after it run as before";
        EXPECT_EQ(d.db.GetString("c"), "3");
    }
}

TEST(HDBObjectLockTest, NoTransactionRunsBeforeInit) {
    HDBObject db;
    bool ran = false;
    // The work would answer true, so the false can only mean that it was not run.
    EXPECT_FALSE(db.RunInTransaction([&] { return ran = true; }));
    EXPECT_FALSE(ran);
}
