/*
 * Checks that log lines reach a subscriber on the thread that wrote them, and that a subscriber
 * may itself write. Each test mutes the console, opens a LogCapture, subscribes a lambda, writes,
 * unsubscribes and turns the console back on. The capture serves as a second witness beside the
 * lambda.
 */
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/engine/Log.h"

using namespace vesko::engine;

TEST(LogTest, SubscribersGetEveryLineFromFourThreadsOnTheWritingThread) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    std::mutex mutex;
    std::map<std::string, std::vector<std::thread::id>> seenOn;
    const int id = Log::Subscribe([&](LogLevel, const std::string& a_msg, const std::string&) {
        // Four writers can be inside this callback at once, so the map needs its own lock.
        std::lock_guard lock(mutex);
        seenOn[a_msg].push_back(std::this_thread::get_id());
    });
    constexpr int kPerThread = 2000;
    std::vector<std::thread> threads;
    // Sized up front, so each thread fills its own slot and nothing reallocates under the others.
    std::vector<std::thread::id> ids(4);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &ids] {
            ids[t] = std::this_thread::get_id();
            for (int i = 0; i < kPerThread; ++i) Log::Write(LogLevel::Error, "T" + std::to_string(t));
        });
    }
    for (auto& th : threads) th.join();
    Log::Unsubscribe(id);
    Log::SetConsoleEnabled(true);

    EXPECT_EQ(capture.Count(LogLevel::Error, "T"), 4 * kPerThread);
    for (int t = 0; t < 4; ++t) {
        const auto& on = seenOn["T" + std::to_string(t)];
        ASSERT_EQ(on.size(), static_cast<size_t>(kPerThread)) << "thread " << t;
        for (auto tid : on) ASSERT_EQ(tid, ids[t]) << "thread " << t;
    }
}

TEST(LogTest, SubscriberMayWriteAndUnsubscribedOneHearsNothing) {
    Log::SetConsoleEnabled(false);
    LogCapture capture;
    int calls = 0;
    const int id = Log::Subscribe([&](LogLevel a_level, const std::string& a_msg, const std::string&) {
        ++calls;
        // Only an Exception is echoed: "boom" makes call 1, its Info echo makes call 2, and there
        // the recursion ends.
        if (a_level == LogLevel::Exception) Log::Info("echo " + a_msg);
    });
    Log::Exception("boom", "stack text");
    Log::Unsubscribe(id);
    Log::Info("after");
    Log::SetConsoleEnabled(true);
    EXPECT_EQ(calls, 2);  // the exception and its echo
    const auto lines = capture.Lines();
    // The capture outlives the subscription, so it also holds the line the subscriber no longer
    // heard.
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0].stack, "stack text");
    EXPECT_EQ(lines[1].message, "echo boom");
    EXPECT_EQ(lines[2].message, "after");
}
