// Whole-file replacement: the old file or the new one, never a part, and synced to the disk in that order.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "framework/core/resources/FileReplace.h"
#include "framework/core/storage/SqliteDatabase.h"
#include "tests/support/TempDir.h"
#include "tests/support/framework/StorageFixtures.h"

using vesko::ReplaceFile;
using vesko::test::TempDir;

namespace fs = std::filesystem;

namespace {

// What the process asked of the file system while a test records: "fsync <path>" and "rename <from> <to>".
std::atomic<bool> s_recording{false};
// Record and Calls both take this lock, since the replaced fsync and rename below can be called
// from any thread of the process.
std::mutex s_mutex;
std::vector<std::string> s_calls;

void Record(std::string a_call) {
    std::lock_guard lock(s_mutex);
    s_calls.push_back(std::move(a_call));
}

// Turns a descriptor back into a path by reading its link under /proc/self/fd, so that a noted
// fsync can be compared with a file name. readlink adds no terminating zero, so the string is
// built from the returned length. A failed read gives "?".
std::string PathOf(int a_fd) {
    char buffer[4096];
    const ssize_t n = ::readlink(("/proc/self/fd/" + std::to_string(a_fd)).c_str(), buffer, sizeof buffer);
    return n > 0 ? std::string(buffer, static_cast<size_t>(n)) : "?";
}

// Notes calls for as long as it lives. Declare it after the set-up of a test, or the files written
// there could be noted too.
struct Recording {
    Recording() {
        s_calls.clear();
        s_recording = true;
    }
    ~Recording() { s_recording = false; }
    std::vector<std::string> Calls() {
        std::lock_guard lock(s_mutex);
        return s_calls;
    }
};

}  // namespace

// The test program's own fsync and rename stand in front of the C library's for every library of the process;
// they pass each call on, and note it while a test records.
extern "C" int fsync(int a_fd) {
    // RTLD_NEXT looks past this program for the next definition; a plain lookup would find this
    // function again and recurse without end.
    static const auto real = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    // Noted before the real call runs, so a temporary file is still listed under the name it has
    // before its rename.
    if (s_recording) Record("fsync " + PathOf(a_fd));
    return real(a_fd);
}

// The noexcept repeats the C library's own declaration of rename, which a definition in C++ has to
// match.
extern "C" int rename(const char* a_from, const char* a_to) noexcept {
    static const auto real =
        reinterpret_cast<int (*)(const char*, const char*)>(::dlsym(RTLD_NEXT, "rename"));
    if (s_recording) Record(std::string("rename ") + a_from + " " + a_to);
    return real(a_from, a_to);
}

TEST(FileReplaceTest, SyncsTheNewFileBeforeTheRenameAndTheFolderAfterIt) {
    TempDir dir;
    // The link under /proc holds the resolved path, so the expected one must be resolved as well.
    const fs::path folder = fs::canonical(dir.Path());
    const fs::path target = folder / "t.txt";
    TempDir::Read(dir.Write("t.txt", "old"));
    Recording recording;
    ASSERT_TRUE(ReplaceFile(target, [](std::FILE* a_file) { return std::fputs("new", a_file) >= 0; }));
    const auto calls = recording.Calls();
    ASSERT_EQ(calls.size(), 3u) << testing::PrintToString(calls);
    const std::string prefix = "fsync " + (folder / ".t.txt.").string();
    ASSERT_EQ(calls[0].rfind(prefix, 0), 0u) << calls[0];
    // Drops the six characters of "fsync " and keeps the temporary file's path, whose random part
    // the test can't know beforehand.
    const std::string temp = calls[0].substr(6);
    EXPECT_EQ(calls[1], "rename " + temp + " " + target.string());
    EXPECT_EQ(calls[2], "fsync " + folder.string());
    EXPECT_EQ(TempDir::Read(target), "new");
}

TEST(FileReplaceTest, AFailedWriteKeepsTheOldFileAndLeavesNothingBehind) {
    TempDir dir;
    const fs::path target = dir.Write("t.txt", "old");
    Recording recording;
    EXPECT_FALSE(ReplaceFile(target, [](std::FILE* a_file) {
        std::fputs("half", a_file);
        return false;
    }));
    EXPECT_TRUE(recording.Calls().empty()) << "nothing to sync, nothing renamed";
    EXPECT_EQ(TempDir::Read(target), "old");
    // Joining with "" leaves a trailing slash, so the path has no file name.
    EXPECT_FALSE(ReplaceFile(dir.Path() / "", [](std::FILE*) { return true; })) << "a folder is no file";
    EXPECT_FALSE(ReplaceFile("", [](std::FILE*) { return true; }));
    EXPECT_FALSE(ReplaceFile(dir.Path() / "no/such/folder.txt", [](std::FILE*) { return true; }));
    // The full listing is compared, so a temporary file left by one of the four failed calls would
    // show up as a second entry.
    std::vector<fs::path> left;
    for (const auto& entry : fs::directory_iterator(dir.Path())) left.push_back(entry.path().filename());
    EXPECT_EQ(left, std::vector<fs::path>{"t.txt"});
}

TEST(FileReplaceTest, InstallingATemplateDatabaseIsASyncedReplace) {
    vesko::test::TemplateFolders f;
    const fs::path data = fs::canonical(f.data());
    Recording recording;
    vesko::SqliteDatabase db("user1.bytes", "dataTest.bytes", {data, f.assets()});
    ASSERT_TRUE(db.CanExQuery());
    const auto calls = recording.Calls();
    const std::string renamed = " " + (data / "user1.bytes").string();
    // Opening the database may sync files for reasons of its own, so the test looks for the rename
    // onto user1.bytes and checks its two neighbours instead of a fixed list.
    size_t at = 0;
    while (at < calls.size() && !(calls[at].rfind("rename ", 0) == 0 && calls[at].ends_with(renamed))) ++at;
    ASSERT_LT(at, calls.size()) << testing::PrintToString(calls);
    ASSERT_GE(at, 1u);
    ASSERT_LT(at + 1, calls.size());
    // Cuts "rename " from the front and the target with its space from the end: "rename /d/.u
    // /d/user1.bytes" has 27 characters, less 7 and 15 leaves "/d/.u".
    const std::string temp = calls[at].substr(7, calls[at].size() - 7 - renamed.size());
    EXPECT_EQ(calls[at - 1], "fsync " + temp);
    EXPECT_EQ(calls[at + 1], "fsync " + data.string());
}
