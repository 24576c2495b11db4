/*
 * Checks which leftover temporary files a sweep deletes, using real leftovers from child processes
 * killed in the middle of a write. KilledWriter makes such a file, Leftover finds it again by the
 * dead process id in its name, and Put adds files of a chosen age. The first test runs the folder
 * and tree sweeps over a table of names, and the second reaches the same cleaning through start-up
 * and a download. Children must be forked and reaped before a sweep can take their writers for
 * dead.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>

#include "framework/core/resources/FileReplace.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/TempFileSweep.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using namespace std::chrono_literals;
using vesko::test::NetworkWorld;
using vesko::test::StartTask;
using vesko::test::TempDir;

namespace {

constexpr const char* kMd5 = "0123456789abcdef0123456789abcdef";

// A child process that starts replacing the target and is killed in the middle of writing, as a download is
// when the application is killed; its temporary file stays. The child's process id.
pid_t KilledWriter(const std::filesystem::path& a_target) {
    // The child never returns into the test: it either dies inside the callback or leaves through
    // _exit, which skips the exit handlers and stream flushing inherited from the parent.
    const pid_t child = ::fork();
    if (child == 0) {
        ReplaceFile(a_target, [](std::FILE* a_file) {
            std::fputs("partial body", a_file);
            // SIGKILL discards what stdio still buffers, so without the flush the partial body
            // would not reach the file.
            std::fflush(a_file);
            ::kill(::getpid(), SIGKILL);
            return true;
        });
        ::_exit(1);
    }
    // Waiting also reaps the child. Until then it would be a zombie, whose process id still counts
    // as existing.
    int status = 0;
    ::waitpid(child, &status, 0);
    return child;
}

// Writes a one-byte file, making its parent folders, and dates it a_age back.
std::filesystem::path Put(const std::filesystem::path& a_file, std::chrono::hours a_age = 0h) {
    std::filesystem::create_directories(a_file.parent_path());
    std::FILE* f = std::fopen(a_file.c_str(), "wb");
    std::fputs("x", f);
    std::fclose(f);
    // Set after the close, because the buffered byte is written there and would renew the
    // modification time.
    std::filesystem::last_write_time(a_file, std::filesystem::file_time_type::clock::now() - a_age);
    return a_file;
}

// Gives the name of a file in this folder that carries the process id, or an empty text if there
// is none. The dot and dash around the id keep 12 from matching 312 or 123.
std::string Leftover(const std::filesystem::path& a_folder, pid_t a_pid) {
    for (const auto& entry : std::filesystem::directory_iterator(a_folder)) {
        const std::string name = entry.path().filename().string();
        if (name.find("." + std::to_string(a_pid) + "-") != std::string::npos) return name;
    }
    return "";
}

}  // namespace

TEST(TempFileSweepTest, RemovesOnlyOurTemporaryFilesOfDeadWritersOrOlderThanADay) {
    const TempDir folder;
    const pid_t dead = KilledWriter(folder / "a.json");
    ASSERT_GT(dead, 0);
    const std::string killed = Leftover(folder.Path(), dead);
    ASSERT_TRUE(killed.starts_with(".a.json." + std::to_string(dead) + "-") && killed.ends_with(".tmp"))
        << "the fixture leaves what a kill leaves: " << killed;
    const std::string self = std::to_string(::getpid());
    const std::string gone = std::to_string(dead);
    struct Case {
        std::string name;
        std::chrono::hours age;
        bool removed;
    };
    // A name with a dead process id goes at age 0h. One with this process's id goes only once it
    // is over a day old, and so do the names of 32 hex digits, which carry no id. Each name after
    // the comment in the table breaks the pattern in one way, such as a missing leading dot, a
    // missing counter, an id that is no number or upper-case digits.
    const Case cases[] = {
        {killed, 0h, true},
        {".b.png." + gone + "-7.tmp", 0h, true},
        {"." + std::string(kMd5) + ".png_tmp." + gone + "-2.tmp", 0h, true},
        {".c.json." + self + "-1.tmp", 0h, false},  // a writer of this process, still at work
        {".c.json." + self + "-2.tmp", 25h, true},
        {std::string(kMd5) + ".png_tmp", 0h, false},  // the sprite loader's, maybe renamed in a moment
        {std::string(kMd5) + ".jpeg_tmp", 25h, true},
        {std::string(kMd5) + "_tmp", 25h, true},
        // Not ours, whatever their age.
        {"notes.tmp", 48h, false},
        {".d.json.tmp", 48h, false},
        {"e.json." + gone + "-1.tmp", 48h, false},
        {".f.json." + gone + ".tmp", 48h, false},
        {".g.json.x-1.tmp", 48h, false},
        {"photo_tmp", 48h, false},
        {"0123456789ABCDEF0123456789ABCDEF_tmp", 48h, false},
        {std::string(kMd5) + ".toolong_tmp", 48h, false},
        {"user.bytes-journal", 48h, false},
    };
    // This overwrites the killed child's file too; its name stays, and the sweep is to judge by
    // that.
    for (const auto& c : cases) Put(folder / c.name, c.age);
    const auto nested = Put(folder / "sub" / "deeper" / (".h.txt." + gone + "-1.tmp"));
    // The directory and the link bear names that would be removed from a regular file, so they
    // show that the kind of entry counts too.
    std::filesystem::create_directory(folder / (".i.dir." + gone + "-1.tmp"));
    std::filesystem::create_symlink(folder / "notes.tmp", folder / (".j.lnk." + gone + "-1.tmp"));

    TempFileSweep::SweepFolder(folder.Path());
    for (const auto& c : cases) EXPECT_EQ(std::filesystem::exists(folder / c.name), !c.removed) << c.name;
    EXPECT_TRUE(std::filesystem::exists(nested)) << "a folder sweep stays in its folder";
    EXPECT_TRUE(std::filesystem::is_directory(folder / (".i.dir." + gone + "-1.tmp")));
    EXPECT_TRUE(std::filesystem::is_symlink(folder / (".j.lnk." + gone + "-1.tmp")));

    // The folder sweep has already taken the rest, so the count of 1 is the nested file alone; the
    // directory and the link are not counted.
    EXPECT_EQ(TempFileSweep::SweepTree(folder.Path()), 1u);
    EXPECT_FALSE(std::filesystem::exists(nested));
}

// At start-up the whole data folder is swept; a download sweeps its target's folder the first time it
// writes there, which covers folders outside the data folder as well.
TEST(TempFileSweepTest, StartUpAndTheFirstDownloadIntoAFolderSweepKilledDownloads) {
    // The writers are killed before any thread of the world runs, so that each child forks a quiet process.
    const TempDir staging, downloads;
    const pid_t first = KilledWriter(staging / (std::string(kMd5) + ".png_tmp"));
    const pid_t second = KilledWriter(staging / "notes.json");
    const pid_t third = KilledWriter(downloads / "pic.png");
    ASSERT_FALSE(Leftover(downloads.Path(), third).empty());

    NetworkWorld world;
    world.server.Reply("/pic.png", {200, "PNGDATA"});
    const std::filesystem::path data = world.engine.te().dataFolder();
    const std::filesystem::path cache = data / ".Cache", nested = data / ".Home" / "x";
    std::filesystem::create_directories(cache);
    std::filesystem::create_directories(nested);
    // The data folder is known only once the world exists, so the leftovers are made in staging
    // and moved in here. Both Leftover calls are evaluated before the rename, while the file is
    // still in staging.
    std::filesystem::rename(staging / Leftover(staging.Path(), first),
                            cache / Leftover(staging.Path(), first));
    std::filesystem::rename(staging / Leftover(staging.Path(), second),
                            nested / Leftover(staging.Path(), second));
    const auto old = Put(cache / (std::string(kMd5) + ".jpg_tmp"), 30h);
    const auto fresh = Put(cache / (".live.json." + std::to_string(::getpid()) + "-9.tmp"));

    // The three are the two moved leftovers and the 30-hour-old file. The fresh one bears this
    // process's id and stays, and the third leftover lies outside the data folder.
    EXPECT_EQ(HResLoader::SweepStaleTempFiles(), 3u);
    EXPECT_EQ(Leftover(cache, first), "");
    EXPECT_EQ(Leftover(nested, second), "");
    EXPECT_FALSE(std::filesystem::exists(old));
    EXPECT_TRUE(std::filesystem::exists(fresh));

    auto run = StartTask(
        HResLoader::OnDownloadFileAsync(world.server.Url("/pic.png"), (downloads / "pic.png").string()));
    ASSERT_TRUE(world.StepUntilDone(run));
    EXPECT_TRUE(run->value);
    EXPECT_EQ(TempDir::Read(downloads / "pic.png"), "PNGDATA");
    EXPECT_EQ(Leftover(downloads.Path(), third), "");
}
