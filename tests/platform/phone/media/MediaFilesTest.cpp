/*
 * Checks which files a MIME type chooses and how a folder is searched and sorted. Matching is
 * tested on plain names without files on disk. Listing runs on a temporary folder whose file times
 * are set by hand, so the expected order does not depend on how fast the files were written.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/phone/media/MediaFiles.h"
#include "tests/support/TempDir.h"

using vesko::phone::MediaFile;
using vesko::phone::MediaFiles;
using vesko::test::TempDir;
namespace fs = std::filesystem;

namespace {

// Keeps the order of the list, so a comparison checks the sorting as well as the choice of files.
std::vector<std::string> Names(const std::vector<MediaFile>& a_files, const fs::path& a_root) {
    std::vector<std::string> names;
    for (const auto& f : a_files) names.push_back(fs::relative(f.path, a_root).string());
    return names;
}

// Writes a file whose time is that many minutes after a fixed moment.
void WriteAt(const TempDir& a_dir, const std::string& a_rel, int a_nMinutes) {
    // The write itself sets the current time, so the fixed time has to be set after it. The base
    // is the same for every file and only the minutes decide the order.
    const fs::path p = a_dir.Write(a_rel, "x");
    fs::last_write_time(
        p, fs::file_time_type(std::chrono::hours(24 * 365 * 50)) + std::chrono::minutes(a_nMinutes));
}

}  // namespace

TEST(MediaFilesTest, TheMimeTypeChoosesByExtensionInAnyCase) {
    struct Case {
        const char* type;
        const char* file;
        bool matches;
    };
    // The extension counts only behind a dot, so the bare name "jpg" does not match. A wildcard
    // works only behind a known kind: "text" with a star, a star on both sides and a bare "image/"
    // choose nothing.
    const Case cases[] = {
        {"image/*", "a.jpg", true},  {"image/*", "a.JPEG", true},  {"image/*", "a.Png", true},
        {"image/*", "a.gif", true},  {"image/*", "a.mp4", false},  {"image/*", "a", false},
        {"image/*", "jpg", false},   {"video/*", "a.mp4", true},   {"video/*", "a.MOV", true},
        {"video/*", "a.png", false}, {"image/png", "a.png", true}, {"image/png", "a.jpg", false},
        {"IMAGE/*", "a.jpg", true},  {"*/*", "a.jpg", false},      {"text/*", "a.txt", false},
        {"", "a.jpg", false},        {"image/", "a.jpg", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(MediaFiles::Matches(c.type, c.file), c.matches) << c.type << " " << c.file;
    EXPECT_TRUE(MediaFiles::IsKnownType("image/*"));
    EXPECT_TRUE(MediaFiles::IsKnownType("video/mp4"));
    EXPECT_FALSE(MediaFiles::IsKnownType("application/pdf"));
    EXPECT_FALSE(MediaFiles::IsKnownType(""));
}

TEST(MediaFilesTest, NewestFirstBelowTheFolderWithoutHiddenOrDeepOnes) {
    TempDir dir;
    WriteAt(dir, "old.jpg", 1);
    WriteAt(dir, "new.png", 30);
    WriteAt(dir, "Vesko/saved.jpg", 20);
    WriteAt(dir, "same-b.jpg", 10);
    // With equal times the path decides: same-a.jpg is listed before same-b.jpg although it is
    // written later.
    WriteAt(dir, "same-a.jpg", 10);
    WriteAt(dir, "film.mp4", 40);
    WriteAt(dir, "notes.txt", 50);
    WriteAt(dir, ".hidden.jpg", 60);
    WriteAt(dir, ".thumbnails/t.jpg", 60);
    // Three folders below the root is the deepest level listed. This file lies four below, and its
    // 70 minutes would put it first if it were found.
    WriteAt(dir, "a/b/c/d/four-levels.jpg", 70);
    WriteAt(dir, "a/b/c/three-levels.jpg", 5);
    // The link leads to a folder whose picture is already listed. Following it would add
    // link/saved.jpg to the result.
    fs::create_directory_symlink(dir.Path() / "Vesko", dir.Path() / "link");

    EXPECT_EQ(Names(MediaFiles::List(dir.Path(), "image/*"), dir.Path()),
              (std::vector<std::string>{"new.png", "Vesko/saved.jpg", "same-a.jpg", "same-b.jpg",
                                        "a/b/c/three-levels.jpg", "old.jpg"}));
    // The limit cuts after sorting: of the times 30, 20, 10, 10, 5 and 1 the first two stay.
    EXPECT_EQ(Names(MediaFiles::List(dir.Path(), "image/*", 2), dir.Path()),
              (std::vector<std::string>{"new.png", "Vesko/saved.jpg"}))
        << "only the newest are listed";
    EXPECT_EQ(Names(MediaFiles::List(dir.Path(), "video/*"), dir.Path()),
              std::vector<std::string>{"film.mp4"});
    EXPECT_TRUE(MediaFiles::List(dir / "missing", "image/*").empty());
}
