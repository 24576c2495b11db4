/*
 * Checks that a parsed reply handed over for freeing is released on a worker thread and does not
 * hold up the main thread.
 */
#include <gtest/gtest.h>

#include <memory>

#include "app/core/sync/DataSyncRows.h"
#include "tests/app/core/sync/DataSyncFixture.h"
#include "tests/support/HeldWorkers.h"

using namespace vesko;

namespace {

using DataSyncRowsTest = test::DataSyncFixture;

TEST_F(DataSyncRowsTest, AReplysTreeHandedOverIsFreedOnAWorkerNotInTheCall) {
    HKeyValueData tree = DataSyncRows::Response(
        R"(<response>{"rc":"1","data_list":[{"_id":"1","memo":"a"},{"_id":"2","memo":"b"}]}</response>)");
    // A weak pointer watches one row without keeping it alive, so it expires exactly when the tree
    // lets the row go.
    const std::weak_ptr<HKeyValueDataNode> row = tree["data_list"][1];
    ASSERT_FALSE(row.expired());
    // Every worker held, so a tree freed anywhere but on one is seen gone at once.
    test::HeldWorkers workers;
    ASSERT_TRUE(world.StepUntil([&] { return workers.held(); }));
    DataSyncRows::FreeOnWorker(std::move(tree));
    world.engine.StepFrame();
    EXPECT_FALSE(row.expired()) << "freed on the main thread";
    workers.Release();
    EXPECT_TRUE(world.StepUntil([&] { return row.expired(); })) << "never freed";
}

}  // namespace
