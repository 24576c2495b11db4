/*
 * Checks how HResLoader names cache files, creates its folders and moves bytes between memory and
 * disk. Reads and writes start as tasks or callback forms, do their work on a worker and finish
 * while DispatcherEngine is stepped, so a test starts a call, steps until it is done and then
 * looks at the disk. Some failures are known before a worker is needed, and those are checked with
 * no step in between. A save must leave either the full new content or the old file, with no
 * temporary file beside it.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <thread>

#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "tests/support/DispatcherEngine.h"
#include "tests/support/FakeAppHooks.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/StartTask.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using Bytes = HResLoader::Bytes;
using vesko::test::DispatcherEngine;
using vesko::test::StartTask;
using vesko::test::TempDir;

namespace {

// Takes a string_view, so a std::string with a zero byte inside is copied in full.
Bytes B(std::string_view a_text) { return Bytes(a_text.begin(), a_text.end()); }

using vesko::test::ScopedFileSizeLimit;

}  // namespace

// The names are pinned because files already in a cache folder are found by them: a change in the
// digest or the extension rule would orphan those files.
TEST(HResLoaderTest, CacheNamesAreTheDigestAndACleanExtension) {
    struct Case {
        const char* key;
        // Part of the digest but not of the extension: the same address at 0 and 1 gives two
        // unrelated names, both ending in ".png".
        int version;
        const char* name;
    };
    // The extension is what follows the last dot, with its case kept, so "a.tar.gz" gives ".gz"
    // and "photo.JPEG" gives ".JPEG". Six letters are too many and other scripts are not accepted;
    // such names are the bare digest.
    const Case cases[] = {
        {"a.png", 0, "91b4a23ded679e06e7368bee14da45c3.png"},
        {"https://cdn.example.com/img/a.png", 0, "e5e8a575c3e537b66d2eea90bc8bf45d.png"},
        {"https://cdn.example.com/img/a.png", 1, "e24d4fd694445724df8afef4a484a202.png"},
        {"a.png", -1, "730632adcef341052537243149e87fd3.png"},
        {"a.tar.gz", 0, "1e2aa73a82c9d767ff86268adce6f34b.gz"},
        {"photo.JPEG", 0, "c471ca459bdab5332e01a34a99c8316f.JPEG"},
        {"noext", 0, "71580b70e90ddb6c649ce8354da61473"},
        // Query and fragment stay in the digest but not in the extension.
        {"https://x.com/a.png?w=1", 0, "9037c00d92ea154af5528c35ea16c031.png"},
        {"https://x.com/a.png#frag", 0, "a5f0a40a70c9ebed2573df282528bd64.png"},
        // The last "." before the last "/" is no extension.
        {"https://x.com/path/file", 0, "407943c4c4be2034f54b5f6649ceb6de"},
        {"a.abcdef", 0, "c1d3831515f1750560f87e1511e13174"},
        {"a.한글", 0, "2565ded0620ca2cd89419fb151b5c41e"},
    };
    for (const auto& c : cases) EXPECT_EQ(HResLoader::UrlToFilename(c.key, c.version), c.name) << c.key;
    // Keys with awkward endings. Their digests are not pinned here, just the shape of the name.
    for (const char* key : {"a.", "a.p-g", "x/a.png/", "a.png?.exe", "a.png/..", "..", "a.png%2F..%2F"}) {
        const std::string name = HResLoader::UrlToFilename(key);
        // An ASSERT, because substr(32) below throws on a shorter string.
        ASSERT_GE(name.size(), 32u) << key;
        // A bare digest is hexadecimal to its end. In a longer name the first other character must
        // be the dot at index 32.
        EXPECT_EQ(name.find_first_not_of("0123456789abcdef"), name.size() == 32 ? std::string::npos : 32u)
            << name;
        const std::string extension = name.substr(32);
        // The size includes the dot, so five characters may follow it. The search starts at 1 to
        // skip that dot; a second dot or a slash would let the name mean something other than one
        // file in the cache folder.
        EXPECT_TRUE(extension.empty() || (extension.size() <= 6 && extension[0] == '.' &&
                                          extension.find_first_of("/?#%.", 1) == std::string::npos))
            << key << " -> " << name;
    }
}

TEST(HResLoaderTest, HomeFoldersAreCreatedUnderTheDataFolder) {
    DispatcherEngine engine;
    const auto data = engine.te().dataFolder();
    // An empty folder name stands for ".Home".
    EXPECT_EQ(HResLoader::GetHomeDirPath("a.txt", ""), data.string() + "/.Home/a.txt");
    // Asking for the path is what creates the folder, so this check has to follow the call.
    EXPECT_TRUE(std::filesystem::is_directory(data / ".Home"));
    EXPECT_EQ(HResLoader::GetHomeDirPath("x/b.txt", ".Capture"), data.string() + "/.Capture/x/b.txt");
    EXPECT_TRUE(std::filesystem::is_directory(data / ".Capture"));
    // The same name as in the table above for version 0, which is therefore the default version.
    EXPECT_EQ(HResLoader::GetHomeCachePath("https://x.com/path/file"),
              data.string() + "/.Cache/407943c4c4be2034f54b5f6649ceb6de");
    EXPECT_TRUE(std::filesystem::is_directory(data / ".Cache"));
}

TEST(HResLoaderTest, FilesRoundTripThroughTheWorkers) {
    DispatcherEngine engine;
    struct Case {
        const char* name;
        // Functions and not tasks, so that one row can start a fresh save and load for each
        // content.
        std::function<vesko::engine::Task<std::string>(Bytes)> save;
        std::function<vesko::engine::Task<std::optional<Bytes>>()> load;
        std::string path;
    };
    const auto data = engine.te().dataFolder().string();
    const Case cases[] = {
        {"full path",
         [&](Bytes b) { return HResLoader::SaveFileToStorageAsync(std::move(b), data + "/f.bin"); },
         [&] { return HResLoader::LoadFileFromStorageAsync(data + "/f.bin"); }, data + "/f.bin"},
        {"disk cache", [](Bytes b) { return HResLoader::SaveFileToHomeCacheAsync(std::move(b), "k.png", 3); },
         [] { return HResLoader::LoadFileFromHomeCacheAsync("k.png", 3); },
         data + "/.Cache/" + HResLoader::UrlToFilename("k.png", 3)},
        {"home folder",
         [](Bytes b) { return HResLoader::SaveFileToHomeDirAsync(std::move(b), "h.txt", ".Export"); },
         [] { return HResLoader::LoadFileFromHomeDirAsync("h.txt", ".Export"); }, data + "/.Export/h.txt"},
    };
    for (const auto& c : cases) {
        // The explicit length of 11 keeps the zero byte and what follows it. The second content is
        // shorter, so a tail left over from the first would show. The last one makes an empty
        // file.
        for (const std::string& content :
             {std::string("first\0bytes", 11), std::string("replaced"), std::string()}) {
            auto saved = StartTask(c.save(B(content)));
            EXPECT_FALSE(saved->done) << c.name << ": the write runs on a worker";
            ASSERT_TRUE(engine.StepUntil([&] { return saved->done; })) << c.name;
            EXPECT_EQ(saved->value, c.path) << c.name;
            EXPECT_EQ(TempDir::Read(c.path), content) << c.name;
            auto loaded = StartTask(c.load());
            ASSERT_TRUE(engine.StepUntil([&] { return loaded->done; })) << c.name;
            // An empty file is still a file: the optional must hold zero bytes, not be empty
            // itself.
            ASSERT_TRUE(loaded->value) << c.name;
            EXPECT_EQ(*loaded->value, B(content)) << c.name;
        }
        for (const auto& entry :
             std::filesystem::directory_iterator(std::filesystem::path(c.path).parent_path()))
            EXPECT_NE(entry.path().extension(), ".tmp") << "no temporary file is left: " << entry.path();
    }
}

TEST(HResLoaderTest, FailuresAnswerAtOnceOrKeepTheOldFile) {
    DispatcherEngine engine;
    const auto data = engine.te().dataFolder();
    const std::string existing = (data / "old.txt").string();
    {
        // Written with plain stdio, so the old file does not depend on the code under test.
        std::FILE* f = std::fopen(existing.c_str(), "wb");
        std::fputs("old content", f);
        std::fclose(f);
    }

    // No engine step lies between the start and the check, here and for the two refused saves
    // below.
    auto missing = StartTask(HResLoader::LoadFileFromStorageAsync((data / "missing.bin").string()));
    EXPECT_TRUE(missing->done && !missing->value) << "a missing file answers at once";
    auto noPath = StartTask(HResLoader::SaveFileToStorageAsync(B("x"), ""));
    EXPECT_TRUE(noPath->done && noPath->value.empty());
    auto noData = StartTask(HResLoader::SaveFileToStorageAsync(std::nullopt, existing));
    EXPECT_TRUE(noData->done && noData->value.empty());
    auto noFolder =
        StartTask(HResLoader::SaveFileToStorageAsync(B("x"), (data / "no/such/folder.bin").string()));
    // The missing folder makes the write itself fail, so this save is stepped to its end.
    ASSERT_TRUE(engine.StepUntil([&] { return noFolder->done; }));
    EXPECT_EQ(noFolder->value, "");

    {
        // Four bytes are far too few for the 1000 written. SaveTextToStorage is checked under the
        // same limit because it writes before it returns.
        ScopedFileSizeLimit limit(4);
        auto full = StartTask(HResLoader::SaveFileToStorageAsync(Bytes(1000, 'n'), existing));
        ASSERT_TRUE(engine.StepUntil([&] { return full->done; }));
        EXPECT_EQ(full->value, "") << "a write that fails answers \"\"";
        EXPECT_FALSE(HResLoader::SaveTextToStorage(std::string(1000, 't'), existing));
    }
    EXPECT_EQ(TempDir::Read(existing), "old content") << "a failed write keeps the old file";
    // The one entry is old.txt. This holds while the test sticks to full paths, as a home or cache
    // form would create its folder here.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(data), std::filesystem::directory_iterator()),
              1)
        << "no temporary file is left";

    // The escape ends at the "t", which is no hexadecimal digit; a letter from a to f there would
    // be read as part of it.
    EXPECT_TRUE(HResLoader::SaveTextToStorage("\xEF\xBB\xBFtext 한", existing));
    auto text = StartTask(HResLoader::LoadTextFromStorageAsync(existing));
    ASSERT_TRUE(engine.StepUntil([&] { return text->done; }));
    EXPECT_EQ(text->value, "\xEF\xBB\xBFtext 한") << "a byte-order mark stays in the text";
    auto noText = StartTask(HResLoader::LoadTextFromStorageAsync((data / "missing.txt").string()));
    EXPECT_TRUE(noText->done && !noText->value);
}

TEST(HResLoaderTest, PathsShorterThanSevenCharactersAreNeverRead) {
    DispatcherEngine engine;
    const auto cwd = std::filesystem::current_path();
    // A path this short has to be relative, so the test moves into the data folder. The working
    // directory belongs to the whole process and is put back at the end.
    std::filesystem::current_path(engine.te().dataFolder());
    // Every file exists, so a refused read is due to the length of its path.
    for (const char* name : {"abcdef", "abcdefg", "가나다라마바", "가나다라마바사"}) {
        std::FILE* f = std::fopen(name, "wb");
        std::fputs("x", f);
        std::fclose(f);
    }
    struct Case {
        const char* path;
        bool read;
    };
    // Characters count, not bytes: six Hangul syllables take 18 bytes in UTF-8 and are still too
    // short, while seven are read.
    const Case cases[] = {
        {"abcdef", false}, {"abcdefg", true}, {"가나다라마바", false}, {"가나다라마바사", true}};
    for (const auto& c : cases) {
        auto loaded = StartTask(HResLoader::LoadFileFromStorageAsync(c.path));
        ASSERT_TRUE(engine.StepUntil([&] { return loaded->done; })) << c.path;
        EXPECT_EQ(loaded->value.has_value(), c.read) << c.path;
    }
    std::filesystem::current_path(cwd);
}

TEST(HResLoaderTest, CallbackFormsAnswerOnTheMainThreadAtTheNextPassAtTheEarliest) {
    DispatcherEngine engine;
    const auto mainThread = std::this_thread::get_id();
    int saved = 0, loaded = 0, missing = 0;
    std::string savedPath;
    std::optional<Bytes> loadedBytes;
    // Callback forms may be called from any thread.
    std::thread worker([&] {
        HResLoader::SaveFileToHomeDir(B("cb"), "cb.bin", "", [&](std::string a_path) {
            EXPECT_EQ(std::this_thread::get_id(), mainThread);
            ++saved;
            savedPath = a_path;
        });
    });
    // Joined before the engine is stepped, so the request is queued and the counter can be read
    // without a race.
    worker.join();
    EXPECT_EQ(saved, 0);
    ASSERT_TRUE(engine.StepUntil([&] { return saved > 0; }));
    // The save passed "" as its folder, which must mean the same as leaving it out.
    EXPECT_EQ(savedPath, HResLoader::GetHomeDirPath("cb.bin"));

    HResLoader::LoadFileFromHomeDir("cb.bin", "", [&](std::optional<Bytes> a_bytes) {
        EXPECT_EQ(std::this_thread::get_id(), mainThread);
        ++loaded;
        loadedBytes = std::move(a_bytes);
    });
    // Adds 1 when the answer is empty. The task form knows this result at once, yet the callback
    // waits for the next pass.
    HResLoader::LoadFileFromStorage("/no/such/file",
                                    [&](std::optional<Bytes> a_bytes) { missing += !a_bytes; });
    EXPECT_EQ(loaded + missing, 0) << "never before the dispatcher's next pass";
    ASSERT_TRUE(engine.StepUntil([&] { return loaded > 0 && missing > 0; }));
    // Further passes would bring out a second call of a callback; one save, one load and one miss
    // make 3.
    engine.StepPasses(3);
    EXPECT_EQ(saved + loaded + missing, 3) << "each callback runs once";
    EXPECT_EQ(loadedBytes, B("cb"));

    // Without a callback a read form reads nothing, though its folder is made.
    HResLoader::LoadFileFromHomeDir("cb.bin", ".Nobody", {});
    // No work was queued for the read.
    EXPECT_EQ(HProcManager::PendingCount(), 0u);
    EXPECT_TRUE(std::filesystem::is_directory(engine.te().dataFolder() / ".Nobody"));
}
