/*
 * Saves textures as JPEG or PNG and builds thumbnails through HResLoader, then checks the
 * resulting files and sprites. A test starts a task or a callback form, steps the engine in
 * NetworkWorld until the result is there, and reads the file back from disk. The texture cache is
 * reached through static calls and outlives a test, so SaveWorld empties it on both sides. Image
 * sources come from scripted server replies, and the server's request count tells a cached answer
 * from a second download.
 */
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>

#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/ImageCodec.h"
#include "tests/framework/core/resources/ImageTestUtil.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/ScopedFileSizeLimit.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using engine::SpriteHandle;
using vesko::test::FirstQuantStep;
using vesko::test::ImageReply;
using vesko::test::IsJpeg;
using vesko::test::IsPng;
using vesko::test::NetworkWorld;
using vesko::test::PatternTexture;
using vesko::test::PngBytes;
using vesko::test::StartTask;
using vesko::test::TempDir;
using Texture = HResLoader::Texture;

namespace {

// A texture left in the memory cache by an earlier test could answer a load here without a
// request, which would spoil the request and cache counts. The reset in the destructor spares the
// next test the same.
struct SaveWorld : NetworkWorld {
    SaveWorld() { HResLoader::ResetTextureCacheForTests(); }
    ~SaveWorld() { HResLoader::ResetTextureCacheForTests(); }

    // Runs one save to its end and returns what the task answers: the path written, or "" when
    // nothing was saved.
    std::string Save(Texture a_texture, const std::string& a_strPath,
                     HResLoader::TEXTURE_FILE_TYPE a_type = HResLoader::JPG,
                     float a_fQuality = HResLoader::JPEG_ENCODE_DEFAULT_QUALITY) {
        auto run = StartTask(
            HResLoader::SaveTextureToStorageAsync(std::move(a_texture), a_strPath, a_type, a_fQuality));
        // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and do not
        // compile in a function that returns a string.
        EXPECT_TRUE(StepUntilDone(run)) << a_strPath;
        return run->value;
    }
    std::string Path(const std::string& a_strName) const { return (folder / a_strName).string(); }

    // Hands the thumbnail sprite over and notes whether the thumbnail file was there at that moment.
    struct Thumb {
        bool called = false;
        SpriteHandle sprite;
        bool fileAtCallback = false;
    };
    // The file path is worked out before the load starts, so the callback can look for the file at
    // the very moment it runs. Width and height must be the ones given to LoadThumbnail, since
    // both are part of the name.
    std::shared_ptr<Thumb> Thumbnail(const std::string& a_strUrl, float a_fWidth = 256,
                                     float a_fHeight = 256) {
        // Shared with the callback, so the result stays alive if the wait gives up and the
        // callback comes later.
        auto out = std::make_shared<Thumb>();
        const std::string path = HResLoader::GetThumbnailPath(a_strUrl, a_fWidth, a_fHeight);
        HResLoader::LoadThumbnail(
            a_strUrl,
            [out, path](SpriteHandle a_sprite) {
                out->called = true;
                out->sprite = std::move(a_sprite);
                out->fileAtCallback = std::filesystem::exists(path);
            },
            a_fWidth, a_fHeight);
        EXPECT_TRUE(StepUntil([&] { return out->called; })) << a_strUrl;
        return out;
    }
    // Holds files the tests name themselves. Cache and home files go to the paths HResLoader
    // computes.
    TempDir folder;
};

using vesko::test::ScopedFileSizeLimit;

}  // namespace

TEST(HResLoaderImageTest, TheTypeDecidesTheEncodingNotTheName) {
    SaveWorld w;
    const Texture texture = PatternTexture(20, 10);
    // Name and type disagree on purpose, here and for the JPEG below, so an encoder picked by
    // extension would fail.
    const std::string png = w.Path("capture.jpg");
    EXPECT_EQ(w.Save(texture, png, HResLoader::PNG), png);
    const std::string pngBytes = TempDir::Read(png);
    EXPECT_TRUE(IsPng(pngBytes));
    const auto back = engine::ImageCodec::DecodeFile(png);
    ASSERT_TRUE(back);
    // PNG is lossless, so the colours must match exactly. In a 20 x 10 image, a mirrored copy
    // would answer this from (6, 7) or (13, 2) instead.
    EXPECT_EQ(back->GetPixel(13, 7), texture->GetPixel(13, 7)) << "PNG keeps the pixels";

    const std::string jpeg = w.Path("photo.png");
    EXPECT_EQ(w.Save(texture, jpeg, static_cast<HResLoader::TEXTURE_FILE_TYPE>(7)), jpeg);
    EXPECT_TRUE(IsJpeg(TempDir::Read(jpeg))) << "any type but PNG writes JPEG";
}

TEST(HResLoaderImageTest, JpegQualityDefaultsTo90AndIsClampedTo1To100) {
    SaveWorld w;
    const Texture texture = PatternTexture(64, 64);
    // With no quality the argument is left out, so the default in the declaration is what gets
    // tested and not a 90 passed by hand.
    const auto bytesAt = [&](const char* a_name, std::optional<float> a_quality) {
        const std::string path = w.Path(a_name);
        if (a_quality)
            w.Save(texture, path, HResLoader::JPG, *a_quality);
        else
            w.Save(texture, path);
        return TempDir::Read(path);
    };
    struct Case {
        const char* name;
        std::optional<float> quality;
        // Empty when the quantisation step alone is checked.
        std::optional<float> sameAs;
        int firstStep;  // the luminance DC step: 16 scaled by the quality, at least 1, at most 255
    };
    // The usual JPEG scaling is 200 - 2q from quality 50 up and 5000 / q below it, and the step is
    // (16 * scale + 50) / 100. So 90 gives scale 20 and step 3, 85 gives 30 and 5, 10 gives 500
    // and 80. Quality 1 gives 800, cut to 255, and 100 gives 0, raised to 1.
    const Case cases[] = {
        {"default", std::nullopt, 90.f, 3}, {"0 is 1", 0.f, 1.f, 255},     {"150 is 100", 150.f, 100.f, 1},
        {"50", 50.f, std::nullopt, 16},     {"85", 85.f, std::nullopt, 5}, {"10", 10.f, std::nullopt, 80},
    };
    for (const auto& c : cases) {
        const std::string bytes = bytesAt("a.jpg", c.quality);
        EXPECT_EQ(FirstQuantStep(bytes), c.firstStep) << c.name;
        if (c.sameAs) {
            // The first step cannot tell close qualities apart: 90 and 91 both give 3. Comparing
            // whole files can.
            EXPECT_EQ(bytes, bytesAt("b.jpg", c.sameAs)) << c.name;
        }
    }
}

TEST(HResLoaderImageTest, NoTextureOrAFailingWriteKeepsTheFileThatWasThere) {
    SaveWorld w;
    const std::string path = w.Path("kept.jpg");
    // The old content is no image, so a re-encoded or half-written file cannot be mistaken for it.
    w.folder.Write("kept.jpg", "previous");
    EXPECT_EQ(w.Save(nullptr, path), "");
    EXPECT_EQ(TempDir::Read(path), "previous");

    engine::LogCapture log;
    {
        // A JPEG's quantisation table and headers alone take more than 64 bytes, so this write
        // must fail partway. The block lifts the limit before the checks and the saves that
        // follow.
        ScopedFileSizeLimit full(64);
        EXPECT_EQ(w.Save(PatternTexture(64, 64), path), "");
    }
    EXPECT_EQ(TempDir::Read(path), "previous") << "never half a file";
    EXPECT_GE(log.Count(engine::LogLevel::Exception, path), 1);
    for (const auto& entry : std::filesystem::directory_iterator(w.folder.Path()))
        EXPECT_EQ(entry.path().filename(), "kept.jpg") << "no temporary file is left";

    // A missing parent folder is not created for the caller; the save answers "" just as it does
    // for an empty path.
    EXPECT_EQ(w.Save(PatternTexture(8, 8), w.Path("no/folder/x.jpg")), "");
    EXPECT_EQ(w.Save(PatternTexture(8, 8), ""), "");
}

TEST(HResLoaderImageTest, PixelsAreTakenWhenTheSaveStarts) {
    SaveWorld w;
    const Texture texture = PatternTexture(16, 16);
    // A copy of the colour, taken before the texture changes.
    const engine::Color before = texture->GetPixel(3, 3);
    const std::string path = w.Path("snap.png");
    auto run = StartTask(HResLoader::SaveTextureToStorageAsync(texture, path, HResLoader::PNG));
    // The change falls between the start of the save and the first engine step. A save that read
    // the texture later would write the new colour into the file. PNG is used so that the old
    // colour can be compared exactly.
    texture->SetPixel(3, 3, {1, 1, 1, 1});
    texture->Apply();
    ASSERT_TRUE(w.StepUntilDone(run));
    EXPECT_EQ(run->value, path);
    EXPECT_EQ(engine::ImageCodec::DecodeFile(path)->GetPixel(3, 3), before);
}

TEST(HResLoaderImageTest, CacheAndHomeFormsComputeThePathFirst) {
    SaveWorld w;
    const std::string name = "photo_20240101_120000.jpg";
    // Version 0 is what the save below uses when no version is given.
    const std::string expected = HResLoader::GetHomeCachePath(name, 0);
    EXPECT_EQ(std::filesystem::path(expected).extension(), ".jpg");
    // The first round writes a picture 8 wide and the second one 9 wide to the same path, so the
    // width shows whether the second save replaced the first.
    for (int i = 0; i < 2; ++i) {
        auto run = StartTask(HResLoader::SaveTextureToHomeCacheAsync(PatternTexture(8 + i, 8), name));
        ASSERT_TRUE(w.StepUntilDone(run));
        EXPECT_EQ(run->value, expected);
        EXPECT_EQ(engine::ImageCodec::DecodeFile(expected)->width(), 8 + i) << "replaced";
    }

    std::string got;
    bool called = false;
    HResLoader::SaveTextureToHomeDir(
        PatternTexture(4, 4), "shot.png", ".Capture",
        [&](std::string a_path) {
            called = true;
            got = std::move(a_path);
        },
        HResLoader::PNG);
    // Nothing has stepped the engine yet, so the callback cannot have run inside the call.
    EXPECT_FALSE(called);
    ASSERT_TRUE(w.StepUntil([&] { return called; }));
    EXPECT_EQ(got, HResLoader::GetHomeDirPath("shot.png", ".Capture"));
    EXPECT_TRUE(IsPng(TempDir::Read(got)));

    // Without a callback the save happens all the same.
    const std::string quiet = w.Path("quiet.jpg");
    HResLoader::SaveTextureToStorage(PatternTexture(4, 4), quiet);
    HResLoader::SaveTextureToHomeCache(PatternTexture(4, 4), "quiet.jpg", 3);
    // With no callback to wait for, the files themselves are the sign that both saves ran.
    ASSERT_TRUE(w.StepUntil([&] {
        return std::filesystem::exists(quiet) &&
               std::filesystem::exists(HResLoader::GetHomeCachePath("quiet.jpg", 3));
    }));
}

TEST(HResLoaderImageTest, ThumbnailPathsWriteTheSizesShortest) {
    SaveWorld w;
    const std::string url = "https://cdn.example.com/a.png";
    // The thumbnail's cache key is the address with one more path segment, and a whole number is
    // written as 256, not 256.000000. Changing this format would leave thumbnails already on disk
    // unfound.
    EXPECT_EQ(HResLoader::GetThumbnailPath(url, 256, 256),
              HResLoader::GetHomeCachePath(url + "/thumb_256_256_.jpg"));
    EXPECT_EQ(HResLoader::GetThumbnailPath(url, 0.5f, 120),
              HResLoader::GetHomeCachePath(url + "/thumb_0.5_120_.jpg"));
    // The extension comes from the added segment, not from the ".png" of the address.
    EXPECT_EQ(std::filesystem::path(HResLoader::GetThumbnailPath(url, 256, 256)).extension(), ".jpg");
}

TEST(HResLoaderImageTest, ImagesSmallerThanTheThumbnailOnEitherSideGiveTheirOwnSprite) {
    SaveWorld w;
    struct Case {
        const char* path;
        int width, height;
    };
    // Against the default 256 x 256, the first image is too small in width alone and the second in
    // height alone. Either is enough to get the image itself.
    for (const Case c : {Case{"/narrow.png", 200, 400}, Case{"/low.png", 300, 200}}) {
        w.server.Reply(c.path, ImageReply(PngBytes(c.width, c.height)));
        const std::string url = w.server.Url(c.path);
        // The second call shows that the answer stays the same once the image is cached.
        for (int call = 0; call < 2; ++call) {
            auto thumb = w.Thumbnail(url);
            ASSERT_TRUE(thumb->sprite) << c.path;
            EXPECT_EQ(thumb->sprite->width, c.width) << c.path;
            EXPECT_EQ(thumb->sprite->height, c.height) << c.path;
            EXPECT_FALSE(std::filesystem::exists(HResLoader::GetThumbnailPath(url, 256, 256))) << c.path;
        }
    }
    EXPECT_EQ(w.server.RequestCount(), 2u) << "the next call loads the image again, from the caches";
}

TEST(HResLoaderImageTest, ALargeImageGivesAScaledCopyAndItsFileAfterTheCallback) {
    SaveWorld w;
    w.server.Reply("/big.png", ImageReply(PngBytes(1024, 512)));
    const std::string url = w.server.Url("/big.png");
    const std::string thumbPath = HResLoader::GetThumbnailPath(url, 256, 256);

    auto thumb = w.Thumbnail(url);
    ASSERT_TRUE(thumb->sprite);
    // The image is fitted into the box with its proportions kept: the smaller of 256 / 1024 and
    // 256 / 512 is 0.25, which gives 256 x 128.
    EXPECT_EQ(thumb->sprite->width, 256);
    EXPECT_EQ(thumb->sprite->height, 128);
    EXPECT_FALSE(thumb->fileAtCallback) << "the callback runs before the file is written";
    ASSERT_TRUE(w.StepUntil([&] { return std::filesystem::exists(thumbPath); }));
    // Two more passes give the save room to finish after its file has appeared.
    w.engine.StepPasses(2);
    const std::string bytes = TempDir::Read(thumbPath);
    ASSERT_TRUE(IsJpeg(bytes));
    // The default quality of 90 would give 3 here.
    EXPECT_EQ(FirstQuantStep(bytes), 5) << "quality 85";

    // The memory cache keeps the full-size image for the address.
    const Texture cached = HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(url));
    ASSERT_TRUE(cached);
    EXPECT_EQ(cached->width(), 1024);
    auto full = StartTask(HResLoader::LoadSpriteAsync(url));
    // Checked without a step in between: a sprite that is ready at once came from memory.
    ASSERT_TRUE(full->done && full->value);
    EXPECT_EQ(full->value->width, 1024);

    // The next call loads the thumbnail file.
    std::filesystem::remove(HResLoader::GetHomeCachePath(url));
    HResLoader::ResetTextureCacheForTests();
    auto again = w.Thumbnail(url);
    ASSERT_TRUE(again->sprite);
    EXPECT_EQ(again->sprite->width, 256);
    EXPECT_EQ(again->sprite->height, 128);
    EXPECT_EQ(w.server.RequestCount(), 1u);
    EXPECT_EQ(HResLoader::TextureCacheCount(), 0) << "a thumbnail file is read as a local file";
}

TEST(HResLoaderImageTest, ThumbnailFailuresAndAbsentCallbacks) {
    SaveWorld w;
    w.server.Reply("/big.png", ImageReply(PngBytes(600, 600)));
    const std::string url = w.server.Url("/big.png");

    // The server has no reply for this address. The callback still runs, with an empty sprite.
    auto none = w.Thumbnail(w.server.Url("/missing.png"));
    EXPECT_FALSE(none->sprite);

    // With both sides 0 there is no size to scale to, so neither a sprite nor a file results.
    auto zero = w.Thumbnail(url, 0, 0);
    EXPECT_FALSE(zero->sprite);
    EXPECT_FALSE(std::filesystem::exists(HResLoader::GetThumbnailPath(url, 0, 0)));

    auto wide = w.Thumbnail(url, 300, 0);
    ASSERT_TRUE(wide->sprite);
    // The width alone sets the scale: 300 / 600 is 0.5, so the height becomes 300.
    EXPECT_EQ(wide->sprite->height, 300) << "0 leaves that side free";

    // Without a callback the needed file is written all the same.
    const std::string path = HResLoader::GetThumbnailPath(url, 100, 100);
    HResLoader::LoadThumbnail(url, {}, 100, 100);
    ASSERT_TRUE(w.StepUntil([&] { return std::filesystem::exists(path); }));
    EXPECT_EQ(engine::ImageCodec::DecodeFile(path)->width(), 100);
}
