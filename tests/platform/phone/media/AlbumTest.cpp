/*
 * Checks how the album saves a picture: which format and file name come out, what happens when the
 * name is taken, and that a refused or failed save leaves nothing behind. Each test points the
 * pictures folder at a temporary home, saves through the engine's album, and compares the returned
 * path with the files really found below that home. An empty result from Save means that no
 * picture was written.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/phone/media/Album.h"
#include "platform/phone/permissions/Permissions.h"
#include "tests/support/ScopedEnv.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestEngine.h"

using vesko::engine::Texture2D;
using vesko::engine::TextureFormat;
using vesko::phone::Album;
using vesko::phone::Permissions;
using vesko::test::ScopedEnv;
using vesko::test::TempDir;
using vesko::test::TestEngine;
namespace fs = std::filesystem;

namespace {

// An engine whose pictures folder is a temporary one.
struct AlbumWorld {
    TempDir home;
    ScopedEnv env;
    TestEngine te;
    // Width and height differ, so a picture saved with its sides swapped would not pass the size
    // checks.
    std::shared_ptr<Texture2D> image = Texture2D::Create(64, 48, TextureFormat::RGB24);
    AlbumWorld() { env.Set("XDG_PICTURES_DIR", (home / "Pictures").string()); }
    fs::path pictures() const { return home / "Pictures"; }
    Album& album() { return Album::Of(te.engine()); }
    // Every file below the home folder, relative to it.
    std::vector<std::string> Files() const {
        // Folders are left out, so one made before a save failed does not count as a leftover. The
        // list is sorted because a directory is walked in no fixed order.
        std::vector<std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(home.Path()))
            if (e.is_regular_file()) files.push_back(fs::relative(e.path(), home.Path()).string());
        std::sort(files.begin(), files.end());
        return files;
    }
};

bool StartsWith(const std::string& a_bytes, std::string_view a_head) { return a_bytes.rfind(a_head, 0) == 0; }

}  // namespace

TEST(AlbumTest, TheNameGivesTheFormatAndThePictureLandsInTheAlbumsFolder) {
    struct Case {
        const char* name;
        const char* album;
        std::string written;  // below the home folder
        bool png;
    };
    // The ending is matched whatever its case and kept as written. A name with no ending, or with
    // one that is neither JPEG nor PNG, is saved as JPEG with .jpg added: photo.gif becomes
    // photo.gif.jpg. An empty album name means the pictures folder itself.
    const Case cases[] = {
        {"20210305_140309.jpg", "Vesko", "Pictures/Vesko/20210305_140309.jpg", false},
        {"crop.JPEG", "Vesko", "Pictures/Vesko/crop.JPEG", false},
        {"shot.PNG", "Vesko", "Pictures/Vesko/shot.PNG", true},
        {"photo", "Vesko", "Pictures/Vesko/photo.jpg", false},
        {"photo.gif", "Vesko", "Pictures/Vesko/photo.gif.jpg", false},
        {"no album.jpg", "", "Pictures/no album.jpg", false},
    };
    for (const auto& c : cases) {
        AlbumWorld w;
        auto path = w.album().Save(*w.image, c.album, c.name);
        ASSERT_TRUE(path) << c.name;
        EXPECT_EQ(*path, w.home / c.written) << c.name;
        EXPECT_EQ(w.Files(), std::vector<std::string>{c.written}) << c.name << ": no temporary file is left";
        const std::string bytes = TempDir::Read(*path);
        EXPECT_TRUE(StartsWith(bytes, c.png ? "\x89PNG" : "\xFF\xD8\xFF")) << c.name;
        auto decoded = vesko::engine::ImageCodec::DecodeFile(*path);
        ASSERT_TRUE(decoded) << c.name;
        EXPECT_EQ(decoded->width(), 64) << c.name;
        EXPECT_EQ(decoded->height(), 48) << c.name;
    }
}

TEST(AlbumTest, ATakenNameGetsASuffixAndThePictureThereIsKept) {
    AlbumWorld w;
    auto first = w.album().Save(*w.image, "Vesko", "20210305_140309.jpg");
    ASSERT_TRUE(first);
    const std::string firstBytes = TempDir::Read(*first);
    // A picture of another size has other bytes, so the comparison at the end would show if a
    // later save had overwritten the first.
    auto other = Texture2D::Create(10, 10, TextureFormat::RGB24);
    auto second = w.album().Save(*other, "Vesko", "20210305_140309.jpg");
    auto third = w.album().Save(*other, "Vesko", "20210305_140309.jpg");
    ASSERT_TRUE(second && third);
    EXPECT_EQ(second->filename(), "20210305_140309_1.jpg");
    EXPECT_EQ(third->filename(), "20210305_140309_2.jpg");
    EXPECT_EQ(TempDir::Read(*first), firstBytes) << "the first picture is not replaced";
}

TEST(AlbumTest, RefusalsWriteNothing) {
    struct Case {
        const char* what;
        std::string album;
        // A std::string, not a char pointer, so that it can carry the name with a NUL: the length
        // 6 given below keeps all of it, where a plain literal would end after the a.
        std::string name;
        bool refusePermission;
    };
    const Case cases[] = {
        {"no storage permission", "Vesko", "a.jpg", true},
        {"a name with a folder", "Vesko", "../a.jpg", false},
        {"a name below a folder", "Vesko", "sub/a.jpg", false},
        {"an empty name", "Vesko", "", false},
        {"the parent as name", "Vesko", "..", false},
        {"a name with NUL", "Vesko", std::string("a\0.jpg", 6), false},
        {"an album out of the pictures folder", "..", "a.jpg", false},
        {"an album with a folder", "x/../../etc", "a.jpg", false},
    };
    for (const auto& c : cases) {
        AlbumWorld w;
        if (c.refusePermission) Permissions::Of(w.te.engine()).Refuse(Album::kPermission);
        EXPECT_FALSE(w.album().Save(*w.image, c.album, c.name)) << c.what;
        // The whole home is searched, not just the album's folder, so a file that got out would be
        // seen: album x/../../etc under Pictures leads to etc in the home folder.
        EXPECT_TRUE(w.Files().empty()) << c.what;
    }
}

TEST(AlbumTest, AFolderThatCannotBeMadeOrAFullDiskAnswersNoneAndLeavesNoFile) {
    AlbumWorld w;
    // A plain file takes the place of the pictures folder, so no album folder can be made below
    // it. It must still be there afterwards, as the only file.
    w.home.Write("Pictures", "a file where the folder should be");
    EXPECT_FALSE(w.album().Save(*w.image, "Vesko", "a.jpg"));
    EXPECT_EQ(w.Files(), std::vector<std::string>{"Pictures"});

    AlbumWorld full;
    auto big = Texture2D::Create(256, 256, TextureFormat::RGB24);
    {
        // The size limit makes the write fail as a full disk would. It lasts only for this block
        // and is lifted before the files are listed.
        vesko::test::ScopedFileSizeLimit limit(64);
        EXPECT_FALSE(full.album().Save(*big, "Vesko", "a.png"));
    }
    EXPECT_TRUE(full.Files().empty()) << "no partial picture and no temporary file";
}
