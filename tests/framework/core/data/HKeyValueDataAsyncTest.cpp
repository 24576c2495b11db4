/*
 * Checks that asynchronous JSON parsing reports back for good and malformed text alike. A
 * coroutine is spawned for each text, the engine is stepped until the callback has run, and the
 * tree and the logged errors are compared.
 */
#include <gtest/gtest.h>

#include <optional>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Log.h"
#include "platform/engine/Task.h"
#include "tests/support/DispatcherEngine.h"

using namespace vesko;

TEST(HKeyValueDataAsyncTest, ParsesOnAWorkerAndAlwaysCompletes) {
    struct Case {
        const char* name;
        const char* text;
        const char* json;  // the tree written back; "" for an empty tree
        // Malformed text still completes, with an empty tree and one logged exception.
        int workerLogs;
    };
    const Case cases[] = {
        {"object", R"({"a":1,"b":[true,"x"]})", R"({"a":"1","b":["True","x"]})", 0},
        {"lenient", "{name: kim // comment\n}", R"({"name":"kim"})", 0},
        {"malformed", R"({"a":)", "", 1},
    };
    for (const auto& c : cases) {
        test::DispatcherEngine de;
        engine::LogCapture capture;
        // Keeps the expected error off the console; the capture still counts it.
        engine::Log::SetConsoleEnabled(false);
        std::optional<HKeyValueData> result;
        engine::Spawn(HKeyValueData::FromJsonStringAsync(c.text),
                      std::function<void(HKeyValueData)>([&](HKeyValueData a_d) { result = a_d; }));
        EXPECT_TRUE(de.StepUntil([&] { return result.has_value(); })) << c.name;
        engine::Log::SetConsoleEnabled(true);
        // Stops before the result is dereferenced if the callback did not run in time.
        ASSERT_TRUE(result) << c.name;
        const std::string json = result->ToJsonString();
        if (*c.json) {
            EXPECT_EQ(json, c.json) << c.name;
        } else {
            EXPECT_EQ(result->ToKeyValueDataNode()->Count(), 0) << c.name;
        }
        EXPECT_EQ(capture.Count("exception : "), c.workerLogs) << c.name;
    }
}
