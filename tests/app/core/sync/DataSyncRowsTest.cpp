#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "app/core/sync/DataSyncRows.h"
#include "framework/core/dispatch/HProcManager.h"
#include "tests/app/core/sync/DataSyncFixture.h"

using namespace vesko;

namespace {

using DataSyncRowsTest = test::DataSyncFixture;

TEST_F(DataSyncRowsTest, AReplysTreeHandedOverIsFreedOnAWorkerNotInTheCall) {
    HKeyValueData tree = DataSyncRows::Response(
        R"(<response>{"rc":"1","data_list":[{"_id":"1","memo":"a"},{"_id":"2","memo":"b"}]}</response>)");
    const std::weak_ptr<HKeyValueDataNode> row = tree["data_list"][1];
    ASSERT_FALSE(row.expired());
    // Every worker held, so a tree freed anywhere but on one is seen gone at once.
    auto held = std::make_shared<std::atomic<int>>(0);
    auto release = std::make_shared<std::atomic<bool>>(false);
    for (int w = 0; w < HProcManager::MAX_THREAD_COUNT; ++w)
        HProcManager::RunInThread(
            [held, release] {
                ++*held;
                while (!*release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            },
            0, 0, "hold", w);
    ASSERT_TRUE(world.StepUntil([&] { return *held == HProcManager::MAX_THREAD_COUNT; }));
    DataSyncRows::FreeOnWorker(std::move(tree));
    world.engine.StepFrame();
    EXPECT_FALSE(row.expired()) << "freed on the main thread";
    *release = true;
    EXPECT_TRUE(world.StepUntil([&] { return row.expired(); })) << "never freed";
}

}  // namespace
