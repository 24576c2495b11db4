/*
 * Runs the loader's downloads against a scripted server and local files, and checks which sources
 * are refused and what is on the disk afterwards. Both tests walk a table: a row gets a target of
 * its own, starts one download, steps the world until it is done, and then compares the result
 * with the target file. The first table varies the place and spelling of a file address and the
 * caller's permission; the second varies the size of the body and whether an older file is in the
 * way. Each test ends with a texture request that must come back empty.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>

#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/ScopedConfig.h"

using namespace vesko;
using vesko::engine::LogCapture;
using vesko::test::NetworkWorld;
using vesko::test::StartTask;
using vesko::test::TempDir;

namespace {

std::filesystem::path Data(NetworkWorld& a_world) { return a_world.engine.te().dataFolder(); }

// Makes the parent folders first, since fopen creates none. A failed ASSERT_TRUE here leaves only
// this function; the calling test is marked as failed but runs on.
void WriteFile(const std::filesystem::path& a_file, const std::string& a_text) {
    std::filesystem::create_directories(a_file.parent_path());
    std::FILE* f = std::fopen(a_file.c_str(), "wb");
    ASSERT_TRUE(f) << a_file;
    std::fwrite(a_text.data(), 1, a_text.size(), f);
    std::fclose(f);
}

// Searches sub-folders too, because targets may lie below the data folder. Both endings count as
// temporary, and the label tells which row left the file.
void ExpectNoTemporaryFiles(const std::filesystem::path& a_folder, const std::string& a_label) {
    for (const auto& entry : std::filesystem::recursive_directory_iterator(a_folder)) {
        const std::string name = entry.path().filename().string();
        EXPECT_FALSE(name.ends_with(".tmp") || name.ends_with("_tmp")) << a_label << ": " << entry.path();
    }
}

}  // namespace

// A "file:" address copies a file of this device: only a caller that asks for it may, and only from the
// application's own folders. An address that came as data (a list item, a server reply) never reads one.
TEST(HResLoaderDownloadSafetyTest, FileAddressesOnlyWhereAskedAndInsideOurFolders) {
    NetworkWorld world;
    const TempDir outside;
    const std::filesystem::path secret = outside.Write("secret.txt", "system file");
    const std::filesystem::path own = Data(world) / ".Home" / "own.txt";
    WriteFile(own, "our file");
    // The link's own path lies in the data folder and only its destination is outside, so
    // comparing the text of the address is not enough to refuse it.
    std::filesystem::create_symlink(secret, Data(world) / "link.txt");
    const std::filesystem::path packaged =
        engine::Engine::current()->resourcesFolder() / "String" / "config.json";
    // The secret file as seen from the data folder's parent: both are temporary folders side by side.
    const std::string besideData = secret.lexically_relative(Data(world).parent_path()).string();
    // Without this check the climbing rows could pass for the wrong reason: a path that leads
    // nowhere yields no copy either.
    ASSERT_TRUE(std::filesystem::exists(Data(world).parent_path() / besideData));
    struct Case {
        const char* name;
        std::string url;
        bool allow;
        std::string copied;  // "" when refused
    };
    // With the data folder at /tmp/d and the secret at /tmp/s/secret.txt, besideData is
    // "s/secret.txt". The climb /tmp/d/.Home/../../s/secret.txt then resolves to the secret,
    // though its text begins with the data folder. In the escaped row %2E%2E stands for "..", so
    // the steps show only after decoding.
    const Case cases[] = {
        {"a system file, asked", "file://" + secret.string(), true, ""},
        {"a system file, as data", "file://" + secret.string(), false, ""},
        {"our file, as data", "file://" + own.string(), false, ""},
        {"our file in capitals, as data", "FILE://" + own.string(), false, ""},
        {"our file, asked", "file://" + own.string(), true, "our file"},
        {"our file on localhost, asked", "file://localhost" + own.string(), true, "our file"},
        {"a packaged file, asked", "file://" + packaged.string(), true, TempDir::Read(packaged)},
        {"a link out of our folder", "file://" + (Data(world) / "link.txt").string(), true, ""},
        {"a climb out of our folder", "file://" + Data(world).string() + "/.Home/../../" + besideData, true,
         ""},
        {"an escaped climb", "file://" + Data(world).string() + "/%2E%2E/" + besideData, true, ""},
        {"a folder", "file://" + Data(world).string(), true, ""},
    };
    int n = 0;
    for (const auto& c : cases) {
        // A new capture for each row keeps the count of refusals below from including earlier
        // rows.
        LogCapture log;
        const std::string target = (Data(world) / ("copy" + std::to_string(++n) + ".txt")).string();
        auto run = StartTask(HResLoader::DownloadFileToStorageAsync(c.url, target, c.allow));
        ASSERT_TRUE(world.StepUntilDone(run)) << c.name;
        EXPECT_EQ(run->value, !c.copied.empty()) << c.name;
        EXPECT_EQ(std::filesystem::exists(target), !c.copied.empty()) << c.name;
        if (!c.copied.empty()) {
            EXPECT_EQ(TempDir::Read(target), c.copied) << c.name;
        } else {
            // The one error line tells a refusal by rule from a copy that merely failed.
            EXPECT_EQ(log.Count(engine::LogLevel::Error, "is refused"), 1) << c.name;
        }
    }
    // A texture request reads plain local paths; a file address is no web address and fetches nothing.
    auto texture = StartTask(HResLoader::OnLoadTextureAsync("file://" + own.string()));
    ASSERT_TRUE(world.StepUntilDone(texture));
    EXPECT_FALSE(texture->value);
    EXPECT_EQ(world.server.RequestCount(), 0u);
}

// The limit counts decoded bytes: the loopback server gzips the megabyte of text to about a kilobyte.
TEST(HResLoaderDownloadSafetyTest, BodiesPastTheDownloadLimitLeaveNoFile) {
    // Declared before the world, so the limit is set before the world is built and is still in
    // place while it is torn down.
    const vesko::test::ScopedConfig config("\"DOWNLOAD_LIMIT_BYTES\": 65536");
    NetworkWorld world;
    // 1 << 20 is 1048576 bytes, sixteen times the limit, yet the compressed body is far below it.
    // Counting the bytes on the wire would let this reply through.
    world.server.Reply("/huge.json", {200, std::string(1 << 20, ' ')});
    // Exactly 65536 bytes must still succeed: the limit itself is allowed.
    world.server.Reply("/at-limit.json", {200, std::string(65536, ' ')});
    const std::filesystem::path big = Data(world) / ".Home" / "big.bin";
    WriteFile(big, std::string(70000, 'b'));
    struct Case {
        const char* name;
        std::string url;
        bool ok;
        bool before;  // a file was at the target before
    };
    const Case cases[] = {
        {"gzip past the limit", world.server.Url("/huge.json"), false, false},
        {"past the limit over an older file", world.server.Url("/huge.json"), false, true},
        {"at the limit", world.server.Url("/at-limit.json"), true, false},
        {"a local file past the limit", "file://" + big.string(), false, false},
    };
    int n = 0;
    for (const auto& c : cases) {
        const std::string target = (Data(world) / ".Cache" / ("t" + std::to_string(++n) + ".json")).string();
        std::filesystem::create_directories(Data(world) / ".Cache");
        if (c.before) WriteFile(target, "older");
        // The last argument permits file addresses. Without it the local row would be refused for
        // its scheme and never reach the size limit.
        auto run = StartTask(HResLoader::OnDownloadFileAsync(c.url, target, true));
        ASSERT_TRUE(world.StepUntilDone(run)) << c.name;
        EXPECT_EQ(run->value, c.ok) << c.name;
        // A failed download neither creates the target nor removes one that was there.
        EXPECT_EQ(std::filesystem::exists(target), c.ok || c.before) << c.name;
        if (c.ok) {
            EXPECT_EQ(std::filesystem::file_size(target), 65536u) << c.name;
        } else if (c.before) {
            EXPECT_EQ(TempDir::Read(target), "older") << c.name;
        }
        ExpectNoTemporaryFiles(Data(world), c.name);
    }

    // The sprite loader's fetch of the same reply is cut short as well.
    LogCapture log;
    auto texture = StartTask(HResLoader::OnLoadTextureAsync(world.server.Url("/huge.json")));
    ASSERT_TRUE(world.StepUntilDone(texture));
    EXPECT_FALSE(texture->value);
    // The message proves that the size ended the fetch and not, say, a body that is no picture.
    EXPECT_TRUE(log.Contains("larger than 65536 bytes"));
}
