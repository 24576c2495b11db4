#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/resources/HResLoader.h"
#include "tests/support/NetworkWorld.h"

using namespace vesko;
using vesko::test::NetworkWorld;
using vesko::test::StartTask;

namespace {

std::optional<HKeyValueData> Load(NetworkWorld& a_world, const std::string& a_url) {
    auto result = StartTask(HKeyValueData::LoadJsonStringFromUrlAsync(a_url));
    EXPECT_TRUE(a_world.StepUntilDone(result)) << a_url;
    return result->value;
}

}  // namespace

TEST(HKeyValueDataUrlTest, DownloadsOnceThenReadsTheCache) {
    NetworkWorld world;
    world.server.Reply("/data/v1.json", {200, "{\"name\":\"열\",\"n\":36.0}"});
    const std::string url = world.server.Url("/data/v1.json");
    for (int i = 0; i < 2; ++i) {
        auto data = Load(world, url);
        ASSERT_TRUE(data) << i;
        EXPECT_EQ((*data)["name"].Value(), "열") << i;
        EXPECT_EQ((*data)["n"].Value(), "36") << i;
    }
    EXPECT_EQ(world.server.RequestCount(), 1u) << "a cached document makes no download";
    EXPECT_TRUE(std::filesystem::exists(HResLoader::GetHomeCachePath(url)));
}

TEST(HKeyValueDataUrlTest, NothingToDownloadAnswersNone) {
    NetworkWorld world;
    EXPECT_FALSE(Load(world, world.server.Url("/missing.json")));
    world.fake().offline.OFFLINE_MODE = true;
    EXPECT_FALSE(Load(world, world.server.Url("/missing.json")));
    EXPECT_EQ(world.server.RequestCount(), 1u);
}

// One bad reply must not empty the data set for ever: the next call downloads again.
TEST(HKeyValueDataUrlTest, ABadCachedDocumentIsDownloadedAgain) {
    struct Case {
        const char* name;
        std::string bad;
        bool none;  // none for the bad document; else an empty tree
    };
    const Case cases[] = {
        {"empty body", "", true},
        {"not JSON", "<html>\"proxy error</html>", false},
        {"cut off", "{\"name\":\"x", false},
    };
    for (const auto& c : cases) {
        NetworkWorld world;
        const std::string url = world.server.Url("/set.json");
        world.server.Reply("/set.json", {200, c.bad});
        auto bad = Load(world, url);
        EXPECT_EQ(!bad.has_value(), c.none) << c.name;
        if (bad) {
            EXPECT_EQ(bad->Count(), 0) << c.name;
        }
        EXPECT_FALSE(std::filesystem::exists(HResLoader::GetHomeCachePath(url))) << c.name;

        world.server.Reply("/set.json", {200, "{\"name\":\"good\"}"});
        auto good = Load(world, url);
        ASSERT_TRUE(good) << c.name;
        EXPECT_EQ((*good)["name"].Value(), "good") << c.name;
        EXPECT_EQ(world.server.RequestCount(), 2u) << c.name;
    }
}
