/*
 * Loads textures and sprites from a scripted server, the disk cache, local files and the home
 * folders, and checks which source answered. A web address is looked up in the memory cache by its
 * cache path, then in its cache file, then on the server, while a local path is read afresh.
 * Request counts, differing image sizes and deleted files tell these sources apart. The memory
 * cache is static state shared by the tests, so ImageWorld empties it at both ends; a test that
 * goes offline must first put its cache files in place.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Log.h"
#include "platform/engine/Object.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Image.h"
#include "tests/framework/core/resources/ImageTestUtil.h"
#include "tests/support/NetworkWorld.h"
#include "tests/support/TempDir.h"

using namespace vesko;
using engine::LogCapture;
using engine::LogLevel;
using engine::SpriteHandle;
using vesko::test::ImageReply;
using vesko::test::JpegBytes;
using vesko::test::NetworkWorld;
using vesko::test::PngBytes;
using vesko::test::ScriptedReply;
using vesko::test::StartTask;
using vesko::test::TempDir;
using Texture = HResLoader::Texture;

namespace {

// A network world whose memory cache starts empty.
struct ImageWorld : NetworkWorld {
    ImageWorld() { HResLoader::ResetTextureCacheForTests(); }
    // Emptied again so that no texture reaches the next test.
    ~ImageWorld() { HResLoader::ResetTextureCacheForTests(); }

    // Runs one load to its end. A failed load gives an empty handle, which the caller has to
    // check. With a_bUseCache false both the memory and the disk cache are left out.
    SpriteHandle Load(const std::string& a_strUrl, bool a_bUseCache = true) {
        auto run = StartTask(HResLoader::LoadSpriteAsync(a_strUrl, a_bUseCache));
        EXPECT_TRUE(StepUntilDone(run)) << a_strUrl;
        return run->value;
    }
    // Writes a file and returns its full path. Using the same name again replaces the content,
    // which the reload test relies on.
    std::string Local(const std::string& a_strName, const std::string& a_strBytes) {
        return folder.Write(a_strName, a_strBytes).string();
    }
    TempDir folder;
};

bool Exists(const std::string& a_strPath) { return std::filesystem::exists(a_strPath); }

}  // namespace

TEST(HResLoaderTextureTest, TheTextureRequestDecodesPngAndJpegByContent) {
    ImageWorld w;
    // Extension and content type both contradict the bytes, so a decoder chosen by either would
    // fail.
    w.server.Reply("/a.jpg", ImageReply(PngBytes(3, 2), "image/jpeg"));
    w.server.Reply("/b.png", ImageReply(JpegBytes(16, 8), "image/png"));
    struct Case {
        const char* name;
        std::string url;
        int width, height;
    };
    // Web addresses and local paths go through the same call. The two local files are written
    // while the table is being built.
    const Case cases[] = {
        {"PNG body under .jpg", w.server.Url("/a.jpg"), 3, 2},
        {"JPEG body under .png", w.server.Url("/b.png"), 16, 8},
        {"local PNG file", w.Local("p.png", PngBytes(5, 4)), 5, 4},
        {"local JPEG file without extension", w.Local("noext", JpegBytes(8, 8)), 8, 8},
    };
    Texture first;
    for (const auto& c : cases) {
        auto run = StartTask(HResLoader::OnLoadTextureAsync(c.url));
        ASSERT_TRUE(w.StepUntilDone(run)) << c.name;
        ASSERT_TRUE(run->value) << c.name;
        EXPECT_EQ(run->value->width(), c.width) << c.name;
        EXPECT_EQ(run->value->height(), c.height) << c.name;
        // Keeps the texture of the first row to compare with a second load of the same address.
        if (!first) first = run->value;
    }
    auto again = StartTask(HResLoader::OnLoadTextureAsync(cases[0].url));
    ASSERT_TRUE(w.StepUntilDone(again));
    EXPECT_NE(again->value, first) << "a new texture on every call";
    // The last pixel of the 3 x 2 image: reading it shows that the pixels were kept in memory and
    // decoded alike both times.
    EXPECT_EQ(again->value->GetPixel(2, 1), first->GetPixel(2, 1)) << "pixels stay readable";
}

TEST(HResLoaderTextureTest, FailedRequestsLogTheAddressAndBadBodiesGiveNone) {
    ImageWorld w;
    // The request itself succeeds with status 200, so the failure to decode writes no request
    // error.
    w.server.Reply("/text", {200, "not an image"});
    struct Case {
        const char* name;
        std::string url;
        bool logged;  // an error line ending in ", URL:" and the address
    };
    const Case cases[] = {
        {"empty address", "", false},
        {"HTTP error status", w.server.Url("/missing.png"), true},
        {"no server", "http://127.0.0.1:1/x.png", true},
        {"missing local file", (w.folder.Path() / "none.png").string(), true},
        {"body that does not decode", w.server.Url("/text"), false},
    };
    for (const auto& c : cases) {
        // A capture for each row, so one row's lines do not count for the next.
        LogCapture log;
        auto run = StartTask(HResLoader::OnLoadTextureAsync(c.url));
        ASSERT_TRUE(w.StepUntilDone(run)) << c.name;
        EXPECT_FALSE(run->value) << c.name;
        // For the empty address the text searched for is just ", URL:", so the 0 there rules out
        // such a line for any address.
        EXPECT_EQ(log.Count(LogLevel::Error, ", URL:" + c.url), c.logged ? 1 : 0) << c.name;
    }
}

// The second load needs no request and no file: the cache file can be gone and the sprite is there at once.
TEST(HResLoaderTextureTest, TheSecondLoadIsAMemoryHit) {
    ImageWorld w;
    w.server.Reply("/pic.png", ImageReply(PngBytes(4, 3)));
    const std::string url = w.server.Url("/pic.png");
    const SpriteHandle first = w.Load(url);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 4);
    EXPECT_EQ(first->pivot.x, 0.5f);
    const std::string cachePath = HResLoader::GetHomeCachePath(url);
    ASSERT_TRUE(Exists(cachePath));
    // No temporary file is left beside the finished one.
    EXPECT_FALSE(Exists(cachePath + "_tmp"));
    const Texture cached = HResLoader::GetTextureFromCache(cachePath);
    ASSERT_TRUE(cached);

    // Without its file, the image can come from memory or from the server, and the request count
    // below excludes the server.
    std::filesystem::remove(cachePath);
    auto second = StartTask(HResLoader::LoadSpriteAsync(url));
    ASSERT_TRUE(second->done) << "no worker, no frame";
    ASSERT_TRUE(second->value);
    EXPECT_NE(second->value, first) << "a new sprite";
    // Two sprite objects share one set of pixels, so a repeated load does not decode or copy the
    // image.
    EXPECT_EQ(second->value->pixels, first->pixels) << "over the same texture";
    EXPECT_EQ(HResLoader::GetTextureFromCache(cachePath), cached);
    EXPECT_EQ(w.server.RequestCount(), 1u);
    // A memory hit does not write the file back.
    EXPECT_FALSE(Exists(cachePath));
}

TEST(HResLoaderTextureTest, TheMemoryCacheKeeps51AndDropsTheOldestStored) {
    ImageWorld w;
    std::vector<std::string> urls;
    // One image more than the cache holds.
    for (int i = 0; i < 52; ++i) {
        const std::string path = "/img" + std::to_string(i) + ".png";
        w.server.Reply(path, ImageReply(PngBytes(2, 2, uint8_t(i))));
        urls.push_back(w.server.Url(path));
    }
    // After this loop images 0 to 50 are stored, and image 0 has been read after each of them. A
    // cache that dropped the least recently used entry would now give up image 1; this one goes by
    // the order of storing.
    for (int i = 0; i < 51; ++i) {
        ASSERT_TRUE(w.Load(urls[i])) << i;
        // Reading the first often does not keep it.
        ASSERT_TRUE(w.Load(urls[0]));
    }
    EXPECT_EQ(HResLoader::TextureCacheCount(), 51);
    // The 52nd image pushes out image 0, the first one stored.
    ASSERT_TRUE(w.Load(urls[51]));
    EXPECT_EQ(HResLoader::TextureCacheCount(), 51);
    EXPECT_FALSE(HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(urls[0])));
    EXPECT_TRUE(HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(urls[1])));

    // Loaded again, it comes from its cache file and takes the place of the next oldest.
    const size_t requests = w.server.RequestCount();
    // Image 0 is now the newest entry and image 1 the oldest, so image 1 makes room and the count
    // stays at 51.
    ASSERT_TRUE(w.Load(urls[0]));
    EXPECT_EQ(w.server.RequestCount(), requests);
    EXPECT_TRUE(HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(urls[0])));
    EXPECT_FALSE(HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(urls[1])));
    EXPECT_EQ(HResLoader::TextureCacheCount(), 51);
}

TEST(HResLoaderTextureTest, StoringAPresentKeyReplacesInPlace) {
    ImageWorld w;
    // Three separate objects of the same size: the checks compare the handles, not the pixels.
    const Texture a = vesko::test::PatternTexture(1, 1);
    const Texture b = vesko::test::PatternTexture(1, 1);
    const Texture c = vesko::test::PatternTexture(1, 1);
    // Fifty entries, k0 to k49, one short of a full cache, so that replacing k0 drops nothing.
    for (int i = 0; i < 50; ++i) HResLoader::AddTextureToCache("k" + std::to_string(i), a);
    HResLoader::AddTextureToCache("k0", b);
    EXPECT_EQ(HResLoader::TextureCacheCount(), 50);
    EXPECT_EQ(HResLoader::GetTextureFromCache("k0"), b);
    // Fills the last free place without pushing anything out.
    HResLoader::AddTextureToCache("k50", a);
    EXPECT_EQ(HResLoader::TextureCacheCount(), 51);
    // The first key beyond 51. Had the replacement moved k0 to the end, k1 would be the one to go.
    HResLoader::AddTextureToCache("k51", c);
    EXPECT_FALSE(HResLoader::GetTextureFromCache("k0")) << "the replaced entry kept its place as the oldest";
    EXPECT_TRUE(HResLoader::GetTextureFromCache("k1"));
    EXPECT_EQ(HResLoader::GetTextureFromCache("k51"), c);
}

TEST(HResLoaderTextureTest, TwoLoadsInOneFrameMakeOneTransfer) {
    ImageWorld w;
    ScriptedReply held = ImageReply(PngBytes(6, 6));
    // The server keeps the reply back until Release, so the second load surely starts while the
    // first is still under way.
    held.hold = true;
    w.server.Reply("/same.png", held);
    const std::string url = w.server.Url("/same.png");
    auto a = StartTask(HResLoader::LoadSpriteAsync(url));
    auto b = StartTask(HResLoader::LoadSpriteAsync(url));
    // One held request while two loads wait: the second has joined the first transfer.
    ASSERT_TRUE(w.StepUntil([&] { return w.server.HeldCount() == 1; }));
    w.server.Release();
    ASSERT_TRUE(w.StepUntil([&] { return a->done && b->done; }));
    ASSERT_TRUE(a->value && b->value);
    EXPECT_EQ(w.server.RequestCount(), 1u);
    // Both loads end in the same cache key, so there is one entry.
    EXPECT_EQ(HResLoader::TextureCacheCount(), 1);
    EXPECT_TRUE(Exists(HResLoader::GetHomeCachePath(url)));
    EXPECT_FALSE(Exists(HResLoader::GetHomeCachePath(url) + "_tmp"));
}

TEST(HResLoaderTextureTest, OfflineTheCacheFileIsTheOnlySource) {
    ImageWorld w;
    w.server.Reply("/kept.png", ImageReply(PngBytes(2, 2)));
    w.server.Reply("/never.png", ImageReply(PngBytes(2, 2)));
    const std::string kept = w.server.Url("/kept.png"), never = w.server.Url("/never.png");
    // Asking for the path also creates the cache folder, which copy_file needs.
    std::filesystem::path cacheFile = HResLoader::GetHomeCachePath(kept);
    // The cache file is 7 x 3 and the server's image 2 x 2, so the width tells which one was
    // loaded.
    w.folder.Write("kept.png", PngBytes(7, 3));
    std::filesystem::copy_file(w.folder / "kept.png", cacheFile);
    // Set after the cache file is in place and before the first load.
    w.fake().offline.OFFLINE_MODE = true;

    LogCapture log;
    const SpriteHandle fromFile = w.Load(kept);
    ASSERT_TRUE(fromFile);
    EXPECT_EQ(fromFile->width, 7) << "the cache file, not the server's image";
    EXPECT_FALSE(w.Load(never));
    EXPECT_EQ(w.server.RequestCount(), 0u);
    EXPECT_EQ(log.Count(LogLevel::Error), 0) << "an offline miss is not an error";
}

TEST(HResLoaderTextureTest, SchemesInCapitalsAreWebAddresses) {
    ImageWorld w;
    w.server.Reply("/cap.png", ImageReply(PngBytes(3, 3)));
    // Put together by hand to get the scheme in capitals. The address goes into the digest as
    // written.
    const std::string url = "HTTP://127.0.0.1:" + std::to_string(w.server.port()) + "/cap.png";
    ASSERT_TRUE(w.Load(url));
    // A cache file and a memory entry are made for web addresses and not for local paths, so they
    // prove how the address was taken.
    EXPECT_TRUE(Exists(HResLoader::GetHomeCachePath(url)));
    EXPECT_TRUE(HResLoader::GetTextureFromCache(HResLoader::GetHomeCachePath(url)));

    // Offline, an HTTPS address with a cache file loads from it: the loader took it for a web address.
    const std::string secure = "HTTPS://images.invalid/photo.jpg";
    std::filesystem::copy_file(w.Local("photo.jpg", JpegBytes(8, 16)), HResLoader::GetHomeCachePath(secure));
    w.fake().offline.OFFLINE_MODE = true;
    const SpriteHandle sprite = w.Load(secure);
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->height, 16);
}

TEST(HResLoaderTextureTest, LocalPathsAndTheCacheOffAreLoadedEveryTime) {
    ImageWorld w;
    w.server.Reply("/fresh.png", ImageReply(PngBytes(2, 5)));
    const std::string web = w.server.Url("/fresh.png");
    for (int i = 1; i <= 2; ++i) {
        ASSERT_TRUE(w.Load(web, false));
        // The request count rises with the round: neither memory nor disk answered the second
        // load.
        EXPECT_EQ(w.server.RequestCount(), static_cast<size_t>(i));
    }
    EXPECT_FALSE(Exists(HResLoader::GetHomeCachePath(web))) << "nothing on disk with the cache off";

    const std::string photo = w.Local("picked.png", PngBytes(4, 4));
    ASSERT_EQ(w.Load(photo)->width, 4);
    // Same path, new content. A texture remembered under the path would still be 4 wide.
    w.Local("picked.png", PngBytes(9, 4));
    ASSERT_EQ(w.Load(photo)->width, 9) << "read again";
    EXPECT_FALSE(Exists(HResLoader::GetHomeCachePath(photo)));
    // Covers the web loads with the cache off as well as the local ones.
    EXPECT_EQ(HResLoader::TextureCacheCount(), 0);
    EXPECT_FALSE(w.Load(""));
}

// One bad reply must not stand for the image for ever; files the caller names are never deleted.
TEST(HResLoaderTextureTest, ACacheFileThatDoesNotDecodeIsDeletedOnTheWebRoadOnly) {
    ImageWorld w;
    // The status is 200, so the download counts as a success and its body reaches the cache file.
    // The decoder is the first to find it is no image.
    w.server.Reply("/flaky.png", {200, "<html>proxy error</html>", "text/html"});
    const std::string url = w.server.Url("/flaky.png");
    EXPECT_FALSE(w.Load(url));
    EXPECT_FALSE(Exists(HResLoader::GetHomeCachePath(url)));
    // Had the bad file stayed, the next load would have read it and not asked the server for this
    // good image.
    w.server.Reply("/flaky.png", ImageReply(PngBytes(5, 5)));
    ASSERT_TRUE(w.Load(url));
    // One request for the bad reply and one for the good.
    EXPECT_EQ(w.server.RequestCount(), 2u);

    const std::string stored = w.Local("broken.png", "broken");
    // The broken file is loaded both as a texture and as a sprite, and must survive both.
    auto byPath = StartTask(HResLoader::LoadTextureFromStorageAsync(stored));
    ASSERT_TRUE(w.StepUntilDone(byPath));
    EXPECT_FALSE(byPath->value);
    EXPECT_FALSE(w.Load(stored));
    EXPECT_TRUE(Exists(stored));

    w.server.Reply("/junk.png", {200, "junk"});
    auto toHome = StartTask(HResLoader::DownloadFileToHomeDir(w.server.Url("/junk.png"), "junk.png"));
    ASSERT_TRUE(w.StepUntilDone(toHome));
    // The answer is "" because the body does not decode, although the file has been stored and
    // stays.
    EXPECT_EQ(toHome->value, "");
    EXPECT_TRUE(Exists(HResLoader::GetHomeDirPath("junk.png")));
    auto fromHome = StartTask(HResLoader::LoadTextureFromHomeDirAsync("junk.png"));
    ASSERT_TRUE(w.StepUntilDone(fromHome));
    EXPECT_FALSE(fromHome->value);
    EXPECT_TRUE(Exists(HResLoader::GetHomeDirPath("junk.png")));
}

TEST(HResLoaderTextureTest, CallbackFormsRunAtTheNextPass) {
    ImageWorld w;
    w.server.Reply("/cb.png", ImageReply(PngBytes(3, 1)));
    const std::string url = w.server.Url("/cb.png");

    // The callback type is spelled out because a bare {} could also stand for a null Image or
    // SpriteRenderer pointer and leave the overload ambiguous.
    HResLoader::LoadSprite(url, HResLoader::SpriteCallback{});
    // Gives a request made by mistake the time to reach the server before the count is read.
    w.engine.StepPasses(3);
    EXPECT_EQ(w.server.RequestCount(), 0u) << "no callback, nothing loaded";

    SpriteHandle got;
    bool called = false;
    HResLoader::LoadSprite(url, [&](SpriteHandle a_sprite) {
        called = true;
        got = std::move(a_sprite);
    });
    EXPECT_FALSE(called);
    ASSERT_TRUE(w.StepUntil([&] { return called; }));
    ASSERT_TRUE(got);
    EXPECT_EQ(got->width, 3);

    engine::Object* holder = engine::Object::Create("Photo");
    auto* image = holder->AddComponent<engine::Image>();
    // The widget form has no callback, so the test watches the widget's sprite.
    HResLoader::LoadSprite(url, image);
    ASSERT_TRUE(w.StepUntil([&] { return image->sprite() != nullptr; }));
    EXPECT_EQ(image->sprite()->width, 3);
    // The image holds a sprite at this point, so an empty one can only come from this failed load.
    HResLoader::LoadSprite(w.server.Url("/gone.png"), image);
    ASSERT_TRUE(w.StepUntil([&] { return image->sprite() == nullptr; })) << "a failure clears the picture";

    auto* renderer = engine::Object::Create("Badge")->AddComponent<engine::SpriteRenderer>();
    HResLoader::LoadSprite(url, renderer);
    ASSERT_TRUE(w.StepUntil([&] { return renderer->sprite() != nullptr; }));
    EXPECT_EQ(renderer->sprite()->width, 3);

    auto* doomed = engine::Object::Create("Doomed")->AddComponent<engine::Image>();
    HResLoader::LoadSprite(url, doomed);
    // Destroyed after the load was asked for and before the next pass, while the load still refers
    // to the widget.
    engine::Object::Destroy(&doomed->object());
    w.engine.StepPasses(5);  // the load finds the widget gone and leaves it alone

    Texture texture;
    // Cleared because the first callback left it true, which would end the wait below at once.
    called = false;
    HResLoader::LoadTextureFromStorage(w.Local("t.png", PngBytes(6, 2)), [&](Texture a_texture) {
        called = true;
        texture = std::move(a_texture);
    });
    ASSERT_TRUE(w.StepUntil([&] { return called; }));
    ASSERT_TRUE(texture);
    EXPECT_EQ(texture->width(), 6);
}

TEST(HResLoaderTextureTest, StoredFileTexturesNeedAFile) {
    ImageWorld w;
    auto missing = StartTask(HResLoader::LoadTextureFromStorageAsync((w.folder / "none.png").string()));
    EXPECT_TRUE(missing->done) << "none at once, without a request";
    EXPECT_FALSE(missing->value);

    // The version is part of the cache name, so the file has to be stored and loaded with the same
    // 4.
    std::filesystem::copy_file(w.Local("c.png", PngBytes(2, 3)), HResLoader::GetHomeCachePath("c.png", 4));
    auto cached = StartTask(HResLoader::LoadTextureFromHomeCacheAsync("c.png", 4));
    ASSERT_TRUE(w.StepUntilDone(cached));
    ASSERT_TRUE(cached->value);
    EXPECT_EQ(cached->value->height(), 3);

    // The path call creates the ".Capture" folder before the copy needs it.
    std::filesystem::copy_file(w.Local("h.jpg", JpegBytes(8, 8)),
                               HResLoader::GetHomeDirPath("h.jpg", ".Capture"));
    Texture home;
    bool called = false;
    HResLoader::LoadTextureFromHomeDir("h.jpg", ".Capture", [&](Texture a_texture) {
        called = true;
        home = std::move(a_texture);
    });
    ASSERT_TRUE(w.StepUntil([&] { return called; }));
    ASSERT_TRUE(home);
    EXPECT_EQ(home->width(), 8);
}

TEST(HResLoaderTextureTest, TextureDownloadsLoadWhatThePathHolds) {
    ImageWorld w;
    w.server.Reply("/d.png", ImageReply(PngBytes(4, 2)));
    const std::string url = w.server.Url("/d.png");

    const std::string target = (w.folder / "d.png").string();
    // Stores the file at the given path and then loads the texture from it.
    auto toPath = StartTask(HResLoader::DownloadTextureToStorageAsync(url, target));
    ASSERT_TRUE(w.StepUntilDone(toPath));
    ASSERT_TRUE(toPath->value);
    EXPECT_TRUE(Exists(target));

    // Version 2 gives the address a cache file of its own, apart from the one for version 3 used
    // below.
    auto toCache = StartTask(HResLoader::DownloadTextureToHomeCache(url, 2));
    ASSERT_TRUE(w.StepUntilDone(toCache));
    ASSERT_TRUE(toCache->value);
    EXPECT_TRUE(Exists(HResLoader::GetHomeCachePath(url, 2)));

    auto toHome = StartTask(HResLoader::DownloadFileToHomeDir(url, "d.png", ".Export"));
    ASSERT_TRUE(w.StepUntilDone(toHome));
    EXPECT_EQ(toHome->value, HResLoader::GetHomeDirPath("d.png", ".Export"));

    // Offline the stored file is loaded; a download that fails leaves none and logs the request's error.
    w.fake().offline.OFFLINE_MODE = true;
    // The target still holds the 4 x 2 image from the first download, and that is what is loaded.
    auto offline = StartTask(HResLoader::DownloadTextureToStorageAsync(url, target));
    ASSERT_TRUE(w.StepUntilDone(offline));
    ASSERT_TRUE(offline->value);
    EXPECT_EQ(offline->value->width(), 4);
    // Back online, so the failure below comes from the server's answer and not from being offline.
    w.fake().offline.OFFLINE_MODE = false;
    // Starts here so that the count covers the failing download alone.
    LogCapture log;
    auto failed = StartTask(HResLoader::DownloadTextureToHomeDir(w.server.Url("/none.png"), "none.png"));
    ASSERT_TRUE(w.StepUntilDone(failed));
    EXPECT_FALSE(failed->value);
    EXPECT_EQ(log.Count(LogLevel::Error, ", URL:"), 1);

    int calls = 0;
    Texture last;
    HResLoader::DownloadTextureToHomeCache(url, 3, [&](Texture a_texture) {
        ++calls;
        last = std::move(a_texture);
    });
    // Without a callback the download still happens; the file is the sign that it did.
    HResLoader::DownloadTextureToStorage(url, (w.folder / "quiet.png").string(), {});
    ASSERT_TRUE(w.StepUntil([&] { return calls == 1 && Exists((w.folder / "quiet.png").string()); }));
    ASSERT_TRUE(last);
    EXPECT_EQ(last->width(), 4);
}

// A web page's picture whose header declares more pixels than the page has left is refused before it is
// decoded; its cache file is no broken image and stays for a page with room for it.
TEST(HResLoaderTextureTest, APictureOverThePixelsLeftIsRefusedByItsHeaderAndItsFileKept) {
    ImageWorld w;
    w.server.Reply("/big.png", ImageReply(PngBytes(30, 20)));
    w.server.Reply("/big.jpg", ImageReply(JpegBytes(32, 16)));
    struct Case {
        const char* path;
        int w, h;
    };
    // PNG and JPEG state their size in different parts of the file, so the header check is tried
    // on both: 600 pixels and 512.
    for (const Case& c : {Case{"/big.png", 30, 20}, Case{"/big.jpg", 32, 16}}) {
        SCOPED_TRACE(c.path);
        const std::string url = w.server.Url(c.path);
        // Widened before the multiplication, so the product is computed in 64 bits.
        const int64_t pixels = int64_t{c.w} * c.h;
        // One pixel too few, then none left.
        for (int64_t left : {pixels - 1, int64_t{0}}) {
            LogCapture log;
            auto run = StartTask(HResLoader::LoadSpriteNotKeptAsync(url, left));
            ASSERT_TRUE(w.StepUntilDone(run));
            EXPECT_FALSE(run->value) << left;
            // Nothing left is logged as 1. For the PNG the two lines end in "30 x 20 is more than
            // the 599 pixels left" and "30 x 20 is more than the 1 pixels left".
            EXPECT_EQ(log.Count(LogLevel::Error,
                                std::to_string(c.w) + " x " + std::to_string(c.h) + " is more than the " +
                                    std::to_string(std::max<int64_t>(left, 1)) + " pixels left"),
                      1)
                << left;
            EXPECT_TRUE(Exists(HResLoader::GetHomeCachePath(url))) << "kept";
        }
        // An exact fit is accepted, so the limit is inclusive. The picture comes from the file the
        // refused loads left behind.
        auto run = StartTask(HResLoader::LoadSpriteNotKeptAsync(url, pixels));
        ASSERT_TRUE(w.StepUntilDone(run));
        ASSERT_TRUE(run->value);
        EXPECT_EQ(run->value->width, c.w);
    }
    // Six loads for two addresses: the refused ones filled the cache files and the others used
    // them.
    EXPECT_EQ(w.server.RequestCount(), 2u) << "each downloaded once";
}

// A web page's JPEG is decoded scaled down towards the page's width; the sprite keeps the picture's own size.
TEST(HResLoaderTextureTest, AWebPicturesJpegIsDecodedScaledAndKeepsItsOwnSize) {
    ImageWorld w;
    w.server.Reply("/wide.jpg", ImageReply(JpegBytes(64, 32)));
    w.server.Reply("/wide.png", ImageReply(PngBytes(64, 32)));
    // The largest budget the decoder allows, so the pixel limit plays no part here.
    const int64_t all = engine::ImageCodec::kMaxDecodePixels;
    for (const char* path : {"/wide.jpg", "/wide.png"}) {
        SCOPED_TRACE(path);
        const bool jpeg = std::string(path).ends_with(".jpg");
        // The last argument is the page's width: 16 for a picture 64 wide.
        auto run = StartTask(HResLoader::LoadSpriteNotKeptAsync(w.server.Url(path), all, 16));
        ASSERT_TRUE(w.StepUntilDone(run));
        ASSERT_TRUE(run->value);
        ASSERT_TRUE(run->value->pixels);
        // The sprite reports the picture's own size whatever was decoded, so a layout built on it
        // does not change with the scaling.
        EXPECT_EQ(std::pair(run->value->width, run->value->height), std::pair(64, 32));
        // 64 / 16 is 4, so the JPEG is decoded at a quarter, 16 x 8. The PNG is decoded at its
        // full 64 x 32.
        EXPECT_EQ(run->value->pixels->width, jpeg ? 16 : 64);
        EXPECT_EQ(run->value->pixels->height, jpeg ? 8 : 32);
    }
}
