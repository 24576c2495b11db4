// Names and sub-folders of the home-folder calls come from callers and data: none may reach outside.
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Log.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using Bytes = HResLoader::Bytes;
using engine::LogCapture;
using engine::LogLevel;
using vesko::test::DispatcherEngine;
using vesko::test::StartTask;
using vesko::test::TempDir;

namespace fs = std::filesystem;

// Tries each bad pair on GetHomeDirPath and then on seven calls that read, write or download, two
// of them with callbacks. A new call that takes a name and a sub-folder belongs in this loop.
TEST(HResLoaderHomeNamesTest, NamesLeadingOutOfTheirFolderAreRefusedByEveryCall) {
    DispatcherEngine engine;
    TempDir outside;
    const fs::path data = engine.te().dataFolder();
    // Where an escape would land: beside the data folder, or in the folder outside.
    const std::string beside = data.filename().string() + "-escaped";
    // Joining a folder with an absolute path drops the folder: "/data/.Home" / "/tmp/abs" is
    // "/tmp/abs". An absolute name therefore escapes without a single "..".
    const fs::path absolute = outside / "abs";
    struct Case {
        std::string name, subFolder;
        fs::path wouldReach;  // checked to stay absent
    };
    // The bound is the sub-folder, not just the data folder: "../N" in .Home resolves to data/N,
    // which is still inside the data folder and is refused all the same. The sub-folder must in
    // turn lie strictly below the data folder, so "." and "a/.." fail. The last name is given its
    // length, 14, because a plain literal would end at the zero byte; five characters, the zero
    // and eight more make up the 14.
    const std::vector<Case> cases = {
        {"../" + beside, ".Home", data / beside},
        {"a/../../" + beside, ".Home", data / beside},
        {"../../" + beside, ".Capture", data.parent_path() / beside},
        {absolute.string(), ".Home", absolute},
        {"x.txt", absolute.string(), absolute},
        {"x.txt", "../" + beside, data.parent_path() / beside},
        {"x.txt", "a/../../" + beside, data.parent_path() / beside},
        {"x.txt", ".", data / "x.txt"},  // the data folder itself, where the databases live
        {"x.txt", "a/..", data / "x.txt"},
        {std::string("x.txt\0/../../y", 14), ".Home", data / "y"},
    };
    auto texture = engine::Texture2D::Create2x2({1, 0, 0, 1});
    for (const auto& c : cases) {
        const std::string what = "\"" + c.name + "\" in \"" + c.subFolder + "\"";
        LogCapture log;
        EXPECT_EQ(HResLoader::GetHomeDirPath(c.name, c.subFolder), "") << what;
        // Counted before the other calls start, so exactly one error line belongs to
        // GetHomeDirPath.
        EXPECT_EQ(log.Count(LogLevel::Error, "HResLoader.GetHomeDirPath: refused"), 1) << what;

        auto save = StartTask(HResLoader::SaveFileToHomeDirAsync(Bytes{'x'}, c.name, c.subFolder));
        auto load = StartTask(HResLoader::LoadFileFromHomeDirAsync(c.name, c.subFolder));
        auto saveTexture = StartTask(HResLoader::SaveTextureToHomeDirAsync(texture, c.name, c.subFolder));
        auto loadTexture = StartTask(HResLoader::LoadTextureFromHomeDirAsync(c.name, c.subFolder));
        // Nothing listens on the discard port: a refused name must not even try the transfer.
        auto download =
            StartTask(HResLoader::DownloadFileToHomeDir("http://127.0.0.1:9/a.png", c.name, c.subFolder));
        // Empty until the callback has run, which separates "not answered yet" from an answer of
        // "".
        std::optional<std::string> saved;
        // The outer optional tells whether the callback ran, the inner one whether it brought any
        // bytes.
        std::optional<std::optional<Bytes>> loaded;
        HResLoader::SaveFileToHomeDir(Bytes{'x'}, c.name, c.subFolder,
                                      [&](std::string a_path) { saved = a_path; });
        HResLoader::LoadFileFromHomeDir(c.name, c.subFolder,
                                        [&](std::optional<Bytes> a_bytes) { loaded = std::move(a_bytes); });
        // Refused calls must still finish and still run their callbacks, or a waiting caller would
        // hang. Both callbacks write to locals by reference, so the wait includes them.
        ASSERT_TRUE(engine.StepUntil([&] {
            return save->done && load->done && saveTexture->done && loadTexture->done && download->done &&
                   saved && loaded;
        })) << what;
        EXPECT_EQ(save->value, "") << what;
        EXPECT_FALSE(load->value) << what;
        EXPECT_EQ(saveTexture->value, "") << what;
        EXPECT_FALSE(loadTexture->value) << what;
        EXPECT_EQ(download->value, "") << what;
        EXPECT_EQ(*saved, "") << what;
        EXPECT_FALSE(*loaded) << what;
        EXPECT_FALSE(fs::exists(c.wouldReach)) << what << " reached " << c.wouldReach;
    }
    // Catches a file that escaped under some name other than the expected one.
    EXPECT_TRUE(fs::is_empty(outside.Path()));
    // Cache names are digests, whatever the key.
    EXPECT_EQ(fs::path(HResLoader::GetHomeCachePath("../../x")).parent_path(), data / ".Cache");
}

// The counterpart to the refusals: these pairs look unusual but stay inside, so a stricter check
// on the text, such as banning every "..", would break them.
TEST(HResLoaderHomeNamesTest, NestedNamesAndSubFoldersStillWork) {
    DispatcherEngine engine;
    const std::string data = engine.te().dataFolder().string();
    struct Case {
        const char* name;
        const char* subFolder;
        std::string path;
    };
    // An empty sub-folder means .Home. The paths come back as they were joined, with any ".."
    // still in them, although the check goes by the resolved form.
    const Case cases[] = {
        {"a.txt", "", data + "/.Home/a.txt"},
        {"x/b.txt", ".Capture", data + "/.Capture/x/b.txt"},
        {"c.txt", "Photos/2024/05", data + "/Photos/2024/05/c.txt"},
        {"a/../d.txt", ".Home", data + "/.Home/a/../d.txt"},  // stays inside once resolved
        {"e.txt", "Photos/../.Export", data + "/Photos/../.Export/e.txt"},
        {"..f.txt", "..g", data + "/..g/..f.txt"},  // dots in a name are no folder step
    };
    for (const auto& c : cases) {
        EXPECT_EQ(HResLoader::GetHomeDirPath(c.name, c.subFolder), c.path) << c.name;
        auto save = StartTask(HResLoader::SaveFileToHomeDirAsync(Bytes{'o', 'k'}, c.name, c.subFolder));
        ASSERT_TRUE(engine.StepUntil([&] { return save->done; })) << c.name;
        // The call makes the sub-folder, not the folders inside the file name.
        if (std::string_view(c.name).find('/') == std::string_view::npos) {
            // A name with a slash may need a folder that nobody made, "x" for x/b.txt, so for
            // those only the path and the end of the call are checked.
            EXPECT_EQ(save->value, c.path) << c.name;
        }
    }
    EXPECT_EQ(TempDir::Read(data + "/Photos/2024/05/c.txt"), "ok");
    // Read through the short spelling, which shows that "Photos/../.Export" ended up in .Export
    // and not below Photos.
    EXPECT_EQ(TempDir::Read(data + "/.Export/e.txt"), "ok");
    // "" names the folder itself, for callers that list it.
    EXPECT_EQ(HResLoader::GetHomeDirPath("", ".Capture"), data + "/.Capture/");
}
