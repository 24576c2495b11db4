/*
 * Checks how downloads share a transfer, how they fail and what they answer, using a server that
 * counts the requests it gets. A test starts its calls, steps the world until their done flags are
 * set, and only then reads their values. The request count tells a shared transfer from a repeated
 * one and shows that offline calls send nothing. Files are compared as well as results, because a
 * failed download must leave the target as it was.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "framework/core/resources/HResLoader.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using vesko::test::NetworkWorld;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;
using vesko::test::TempDir;

namespace {

std::string Target(NetworkWorld& a_world, const char* a_name) {
    return (a_world.engine.te().dataFolder() / a_name).string();
}

// A held reply keeps its transfer open until the test calls Release, which gives a second caller a
// running download to join.
ScriptedReply Held(std::string a_body, int a_status = 200) {
    ScriptedReply reply{a_status, std::move(a_body)};
    reply.hold = true;
    return reply;
}

}  // namespace

// The waiting request completes with the running one's outcome, in its frame or the next.
TEST(HResLoaderDownloadTest, OneTargetInOneFrameIsOneTransfer) {
    struct Case {
        int status;
        bool success;
    };
    // Runs once with success and once with failure, because the waiting caller must get either
    // outcome.
    for (const Case c : {Case{200, true}, Case{404, false}}) {
        NetworkWorld world;
        world.server.Reply("/pic.png", Held("PNGDATA", c.status));
        const std::string target = Target(world, "pic.png");
        auto first = StartTask(HResLoader::OnDownloadFileAsync(world.server.Url("/pic.png"), target));
        // Uses the other entry point on purpose: sharing goes by the target, whichever of the two
        // calls asked for it.
        auto second = StartTask(HResLoader::DownloadFileToStorageAsync(world.server.Url("/pic.png"), target));
        EXPECT_EQ(HResLoader::DownloadingCount(), 1u);
        // The request has to reach the server first. The five frames after this then show that
        // neither caller finishes while the reply is held.
        ASSERT_TRUE(world.StepUntil([&] { return world.server.HeldCount() == 1; }));
        world.engine.te().StepFrames(5);
        EXPECT_FALSE(first->done || second->done);
        world.server.Release();
        ASSERT_TRUE(world.StepUntil([&] { return first->done && second->done; })) << c.status;
        EXPECT_EQ(first->value, c.success) << c.status;
        EXPECT_EQ(second->value, c.success) << c.status;
        EXPECT_LE(std::abs(first->frame - second->frame), 1) << c.status;
        EXPECT_EQ(world.server.RequestCount("/pic.png"), 1u) << c.status;
        // The target must be released after a failure too, or later downloads to it would have
        // nothing running to wait for.
        EXPECT_EQ(HResLoader::DownloadingCount(), 0u) << c.status;
        EXPECT_EQ(std::filesystem::exists(target), c.success) << c.status;
        if (c.success) {
            EXPECT_EQ(TempDir::Read(target), "PNGDATA");
        }
        for (const auto& entry : std::filesystem::directory_iterator(world.engine.te().dataFolder()))
            EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
    }
}

TEST(HResLoaderDownloadTest, EachFinishedDownloadIsDoneAgainAndDifferentTargetsRunApart) {
    NetworkWorld world;
    world.server.Reply("/a.json", {200, "{\"v\":1}"});
    const std::string url = world.server.Url("/a.json");
    // Only running downloads are shared. The second round starts after the first has ended, so the
    // server's count goes from 1 to 2.
    for (int i = 1; i <= 2; ++i) {
        auto run = StartTask(HResLoader::OnDownloadFileAsync(url, Target(world, "a.json")));
        ASSERT_TRUE(world.StepUntilDone(run));
        EXPECT_TRUE(run->value);
        EXPECT_EQ(world.server.RequestCount(), static_cast<size_t>(i));
    }
    auto x = StartTask(HResLoader::OnDownloadFileAsync(url, Target(world, "x.json")));
    // Same address but another target, so nothing is shared: two transfers run at once and the
    // total rises from 2 to 4.
    auto y = StartTask(HResLoader::OnDownloadFileAsync(url, Target(world, "y.json")));
    EXPECT_EQ(HResLoader::DownloadingCount(), 2u);
    ASSERT_TRUE(world.StepUntil([&] { return x->done && y->done; }));
    EXPECT_EQ(world.server.RequestCount(), 4u);
}

TEST(HResLoaderDownloadTest, FailuresLeaveNoPartialFileAndKeepAnOlderOne) {
    NetworkWorld world;
    ScriptedReply drop{200, "partial"};
    drop.drop = true;
    world.server.Reply("/drop", drop);
    struct Case {
        const char* name;
        std::string url;
        std::string target;
        bool before;  // a file was at the target before
    };
    // The rows fail at different points: the server's status, the middle of the body, the local
    // folder and the scheme. No reply is scripted for /missing.
    const Case cases[] = {
        {"not found", world.server.Url("/missing"), Target(world, "missing.bin"), false},
        {"connection dropped", world.server.Url("/drop"), Target(world, "drop.bin"), false},
        {"over an older file", world.server.Url("/missing"), Target(world, "older.bin"), true},
        {"no such folder", world.server.Url("/drop"), Target(world, "no/folder.bin"), false},
        {"unsupported protocol", "ftp://127.0.0.1/x", Target(world, "ftp.bin"), false},
    };
    for (const auto& c : cases) {
        if (c.before) {
            std::FILE* f = std::fopen(c.target.c_str(), "wb");
            std::fputs("older", f);
            std::fclose(f);
        }
        auto run = StartTask(HResLoader::OnDownloadFileAsync(c.url, c.target));
        ASSERT_TRUE(world.StepUntilDone(run)) << c.name;
        EXPECT_FALSE(run->value) << c.name;
        // The target exists afterwards exactly when it did before, so a partial body never takes
        // its place.
        EXPECT_EQ(std::filesystem::exists(c.target), c.before) << c.name;
        if (c.before) {
            EXPECT_EQ(TempDir::Read(c.target), "older") << c.name;
        }
    }
    for (const auto& entry : std::filesystem::directory_iterator(world.engine.te().dataFolder()))
        EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
}

TEST(HResLoaderDownloadTest, OfflineRuleLooksAtWebAddressesInAnyLetterCase) {
    NetworkWorld world;
    world.server.Reply("/f", {200, "fetched"});
    world.fake().offline.OFFLINE_MODE = true;
    const std::string local = Target(world, "local.txt");
    {
        // The inner block closes the file before the loader reads it; until then the text may
        // still sit in the stream's buffer.
        std::FILE* f = std::fopen(local.c_str(), "wb");
        std::fputs("from disk", f);
        std::fclose(f);
    }

    // Nothing steps the world between the start and the check, so the call must finish inside
    // StartTask itself.
    auto web = StartTask(HResLoader::OnDownloadFileAsync(world.server.Url("/f"), Target(world, "web.txt")));
    EXPECT_TRUE(web->done) << "answers at once";
    EXPECT_FALSE(web->value);
    EXPECT_EQ(HResLoader::DownloadingCount(), 0u);

    std::string upper = world.server.Url("/f");
    // Swaps the first four characters, "http", and leaves the host, port and path alone, so only
    // the letter case of the scheme differs.
    upper.replace(0, 4, "HTTP");
    auto capitals = StartTask(HResLoader::OnDownloadFileAsync(upper, Target(world, "upper.txt")));
    EXPECT_TRUE(capitals->done) << "a scheme in capitals is a web address too";
    EXPECT_FALSE(capitals->value);
    auto file =
        StartTask(HResLoader::OnDownloadFileAsync("file://" + local, Target(world, "file.txt"), true));
    // Unlike the refused calls, the copy may take some frames, so the world has to be stepped.
    ASSERT_TRUE(world.StepUntil([&] { return file->done; }));
    EXPECT_TRUE(file->value) << "a file address is no web address";
    EXPECT_EQ(TempDir::Read(Target(world, "file.txt")), "from disk");
    // Covers all three calls: the two web addresses were stopped before sending, and the copy
    // needs no server.
    EXPECT_EQ(world.server.RequestCount(), 0u);
}

TEST(HResLoaderDownloadTest, DownloadToHomeCacheAnswersTheCachePath) {
    NetworkWorld world;
    world.server.Reply("/img/a.png", {200, "png"});
    const std::string url = world.server.Url("/img/a.png");
    // The 2 is part of what decides the path, so the same number goes to GetHomeCachePath below.
    auto ok = StartTask(HResLoader::DownloadFileToHomeCache(url, 2));
    auto failed = StartTask(HResLoader::DownloadFileToHomeCache(world.server.Url("/img/none.png")));
    ASSERT_TRUE(world.StepUntil([&] { return ok->done && failed->done; }));
    EXPECT_EQ(ok->value, HResLoader::GetHomeCachePath(url, 2));
    EXPECT_EQ(TempDir::Read(ok->value), "png");
    // Failure is told by an empty path, so a caller must test for "" before opening the result.
    EXPECT_EQ(failed->value, "");
}
