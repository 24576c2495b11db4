// The textures and sprites of HResLoader: the texture request, the memory cache, the sprite loader through
// both caches, textures of stored files and downloads that end in a texture.
#include <algorithm>
#include <atomic>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "framework/core/data/HParams.h"
#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/resources/LoaderCallbacks.h"
#include "framework/core/resources/TempFileSweep.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Url.h"
#include "platform/engine/media/ImageCodec.h"
#include "platform/engine/render/SpriteRenderer.h"
#include "platform/engine/ui/Image.h"

namespace vesko {

using engine::Log;
using Texture = HResLoader::Texture;

namespace {

// What a texture request came back with.
struct TextureReply {
    // Null whenever error is set or undecodable is true.
    Texture texture;
    std::string error;         // the request failed: transport, HTTP status or an unreadable file
    bool undecodable = false;  // a body came, but it is no PNG or JPEG image
    int width = 0;             // the image's own size, which a scaled decode gives less of; 0: the texture's
    int height = 0;
};

// Decides between libcurl and a direct file read: "/data/a.png" has no "://" and is opened as a
// path.
bool HasScheme(std::string_view a_strUrl) { return a_strUrl.find("://") != std::string_view::npos; }

// A picture whose header declares more than a_nMaxPixels (above 0) is refused before it is decoded. It is
// not broken, so it is no "undecodable" reply.
TextureReply DecodeWithin(std::span<const uint8_t> a_bytes, int64_t a_nMaxPixels, int a_nFitWidth) {
    TextureReply reply;
    // Read from the header even without a pixel limit, because the reply also reports the
    // picture's own size.
    const auto size = engine::ImageCodec::DeclaredSize(a_bytes);
    if (a_nMaxPixels > 0) {
        // With a limit of 10000000, a picture of 4000 x 3000 declares 12000000 pixels and is
        // refused, while one of exactly 10000000 passes. If no size can be read, the decoder
        // decides.
        if (size && size->first * size->second > a_nMaxPixels) {
            reply.error = "The picture of " + std::to_string(size->first) + " x " +
                          std::to_string(size->second) + " is more than the " + std::to_string(a_nMaxPixels) +
                          " pixels left for it";
            return reply;
        }
    }
    // A fit width of 0 asks for the full size. A null texture from here means the bytes are no
    // usable image, which LoadCachedTextureAsync takes as the reason to delete its cache file.
    reply.texture = engine::ImageCodec::Decode(a_bytes, a_nFitWidth);
    reply.undecodable = !reply.texture;
    // Without a declared size both numbers stay 0, which readers take as "use the texture's own".
    if (reply.texture && size) {
        reply.width = static_cast<int>(size->first);
        reply.height = static_cast<int>(size->second);
    }
    return reply;
}

// Blocking: runs on a worker. Addresses with a scheme go through libcurl (http and https, the decoded body
// capped at a_nLimit bytes); anything else is a path on this device, read directly.
TextureReply FetchAndDecode(const std::string& a_strUrl, int64_t a_nLimit, int64_t a_nMaxPixels,
                            int a_nFitWidth) {
    TextureReply reply;
    if (!HasScheme(a_strUrl)) {
        std::error_code ec;
        std::optional<std::vector<uint8_t>> bytes;
        // A folder, a missing file and a failed read all leave bytes empty and end in the same
        // error.
        if (std::filesystem::is_regular_file(a_strUrl, ec)) bytes = engine::ImageCodec::ReadFile(a_strUrl);
        if (!bytes) {
            reply.error = "Cannot read file";
            return reply;
        }
        return DecodeWithin(*bytes, a_nMaxPixels, a_nFitWidth);
    }
    // Declared before the handle and therefore destroyed after it, as the handle is given this
    // buffer for its error text.
    char error[CURL_ERROR_SIZE];
    http::EasyHandle handle = http::MakeEasy(http::Purpose::Download, error);
    if (!handle) {
        reply.error = "Cannot start the request";
        return reply;
    }
    std::string body;
    http::BodySink sink;
    sink.limit = a_nLimit;
    sink.text = &body;
    http::SetAddress(handle.get(), a_strUrl);
    curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
    sink.Attach(handle.get());
    const CURLcode code = curl_easy_perform(handle.get());
    if (code != CURLE_OK) {
        // A failed transfer sets error and not undecodable, so it is never taken for a broken
        // image.
        reply.error = sink.ErrorText(code, error);
        return reply;
    }
    // Only a view of the body, without a copy; it is valid because decoding finishes before body
    // leaves scope.
    return DecodeWithin(std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(body.data()), body.size()),
                        a_nMaxPixels, a_nFitWidth);
}

// The texture request: the work runs on a worker while the main thread tests a flag once per frame.
engine::Task<TextureReply> RequestTextureAsync(std::string a_strUrl, int64_t a_nMaxPixels = 0,
                                               int a_nFitWidth = 0) {
    // Shared by worker and coroutine, so that the worker still has a place to write if the
    // coroutine is destroyed during the wait.
    struct Pending {
        std::atomic<bool> done{false};
        TextureReply reply;
    };
    auto pending = std::make_shared<Pending>();
    HProcManager::RunInThread([pending, url = a_strUrl, limit = http::BodyLimit(http::Purpose::Download),
                               a_nMaxPixels, a_nFitWidth] {
        // A throw may leave the reply unassigned, so a whole new one with an error text takes its
        // place. Done is then set on both ways, or the awaiter would never resume.
        if (!detail::CallGuarded("HResLoader texture request", [&] {
                pending->reply = FetchAndDecode(url, limit, a_nMaxPixels, a_nFitWidth);
            }))
            pending->reply = TextureReply{nullptr, "The request failed", false};
        // Must follow the last write to reply: after it the main thread reads and moves the reply
        // without a lock.
        pending->done.store(true, std::memory_order_release);
    });
    auto wait = engine::WaitFlag(pending->done);
    co_await wait;
    // Logged after the wait, by the coroutine. An undecodable body has no error text and is not
    // logged here; the caller decides what it means.
    if (!pending->reply.error.empty())
        Log::Error(pending->reply.error + ", URL:" + http::AddressForLog(a_strUrl));
    co_return std::move(pending->reply);
}

bool FileExists(const std::string& a_strPath) {
    std::error_code ec;
    return !a_strPath.empty() && std::filesystem::is_regular_file(a_strPath, ec);
}

// The loader's m_fileCache: disk cache path to texture, oldest first. Main thread only.
HParams& FileCache() {
    // Created on first use, which avoids any dependence on the order in which static objects are
    // initialised.
    static HParams cache;
    return cache;
}

}  // namespace

engine::Task<Texture> HResLoader::OnLoadTextureAsync(std::string a_strUrl) {
    // An empty address is answered with null without starting a worker or logging an error.
    if (a_strUrl.empty()) co_return nullptr;
    auto request = RequestTextureAsync(std::move(a_strUrl));
    TextureReply reply = co_await std::move(request);
    co_return std::move(reply.texture);
}

// Room is made before the insert by dropping the entry at index 0, the oldest by insertion. A
// lookup doesn't move an entry, so a texture in frequent use ages like the others. Main thread
// only.
void HResLoader::AddTextureToCache(const std::string& a_strKey, Texture a_texture) {
    HParams& cache = FileCache();
    if (cache.Count() > IMAGE_CACHE_LIMIT_COUNT) cache.RemoveAt(0);
    cache.Set(a_strKey, std::move(a_texture));
}

Texture HResLoader::GetTextureFromCache(std::string_view a_strKey) {
    const Texture* texture = FileCache().TryGet<Texture>(a_strKey);
    // Hands out a shared handle, so the caller's texture stays valid after the cache has dropped
    // its entry.
    return texture ? *texture : nullptr;
}

int HResLoader::TextureCacheCount() { return FileCache().Count(); }

void HResLoader::ResetTextureCacheForTests() { FileCache() = HParams(); }

// Looks in memory, then on disk, then on the web, and each web image passes through its cache file
// before it is decoded. Null stands for every failure. a_ownSize receives the picture's declared
// size when this call decoded it, and is left alone otherwise, as on a memory hit.
engine::Task<Texture> HResLoader::LoadCachedTextureAsync(std::string a_strUrl, bool a_bUseCache,
                                                         bool a_bKeepInMemory, int64_t a_nMaxPixels,
                                                         int a_nFitWidth,
                                                         std::shared_ptr<std::pair<int, int>> a_ownSize) {
    if (a_strUrl.empty()) co_return nullptr;
    // A path on this device needs no cache file, so it is read and decoded directly, as is a web
    // address when the caller turns the caches off.
    if (!a_bUseCache || !engine::IsWebAddress(a_strUrl)) {
        auto loading = OnLoadTextureAsync(std::move(a_strUrl));
        co_return co_await std::move(loading);
    }
    const std::string cachePath = GetHomeCachePath(a_strUrl);
    if (cachePath.empty()) co_return nullptr;
    // The memory cache holds full-size textures only, so a hit may be larger than a_nFitWidth asks
    // for.
    if (Texture hit = GetTextureFromCache(cachePath)) {
        if (DEBUG_MODE)
            Log::Info("image cache loaded from memory => " + http::AddressForLog(a_strUrl) + " / " +
                      cachePath);
        co_return hit;
    }
    const bool fromDisk = FileExists(cachePath);
    if (!fromDisk) {
        // The download goes to a neighbouring name and is renamed when complete, so cachePath
        // never shows a half-written image. Loads of the same address get the same temporary path,
        // which lets OnDownloadFileAsync join them into one transfer.
        const std::string tmpPath = cachePath + std::string(TempFileSweep::kDownloadSuffix);
        auto downloading = OnDownloadFileAsync(a_strUrl, tmpPath);
        if (!co_await std::move(downloading)) co_return nullptr;
        // A load that waited on another one's download finds the file moved already.
        if (FileExists(tmpPath)) {
            std::error_code ec;
            // A failed move is only logged here; the read of cachePath below then finds no file
            // and the load ends with null.
            std::filesystem::rename(tmpPath, cachePath, ec);
            if (ec)
                Log::Exception("HResLoader: moving " + tmpPath + " to " + cachePath + ": " + ec.message());
        }
    }
    // Reads the cache file and not the address, so fresh and stored images take the same way
    // through the decoder.
    auto request = RequestTextureAsync(cachePath, a_nMaxPixels, a_nFitWidth);
    TextureReply reply = co_await std::move(request);
    if (!reply.texture) {
        // Kept, a broken reply would stand for the image on every later load.
        if (reply.undecodable) {
            std::error_code ec;
            // Only undecodable files are removed. One refused for its pixel count stays, since a
            // later load with a higher limit can use it without another download.
            std::filesystem::remove(cachePath, ec);
            Log::Warning("HResLoader: the cache file of " + http::AddressForLog(a_strUrl) +
                         " is no image and was removed");
        }
        co_return nullptr;
    }
    // Width 0 means the header gave no size, and the caller's values are then left as they were.
    if (a_ownSize && reply.width > 0) *a_ownSize = {reply.width, reply.height};
    // A scaled one is not the whole picture other users of the cache expect.
    if (a_bKeepInMemory && a_nFitWidth == 0) AddTextureToCache(cachePath, reply.texture);
    if (DEBUG_MODE)
        Log::Info((fromDisk ? "image cache loaded from disk => " : "image cache saved => ") +
                  http::AddressForLog(a_strUrl) + " / " + cachePath);
    co_return std::move(reply.texture);
}

// A failed load gives a null sprite; the cause has been logged on the way where there was one to
// report.
engine::Task<engine::SpriteHandle> HResLoader::LoadSpriteAsync(std::string a_strUrl, bool a_bUseCache) {
    auto loading = LoadCachedTextureAsync(std::move(a_strUrl), a_bUseCache);
    Texture texture = co_await std::move(loading);
    co_return texture ? HUtil::Texture2DToSprite(texture) : nullptr;
}

// For pictures that should not stay in the memory cache: the disk cache is used, the decoded
// texture is not kept. A picture scaled down while decoding still reports its original size, so
// layout based on the sprite's size doesn't change.
engine::Task<engine::SpriteHandle> HResLoader::LoadSpriteNotKeptAsync(std::string a_strUrl,
                                                                      int64_t a_nMaxPixels, int a_nFitWidth) {
    // Starts at 0, 0, which the test below reads as "no size reported", and the sprite is then
    // returned unchanged.
    auto own = std::make_shared<std::pair<int, int>>(0, 0);
    // In the callee a limit of 0 means no limit, so a used-up budget of 0 or less is raised to 1.
    // A picture of 2 x 1 pixels is then already refused, instead of every size being let through.
    auto loading = LoadCachedTextureAsync(std::move(a_strUrl), true, false,
                                          std::max<int64_t>(a_nMaxPixels, 1), a_nFitWidth, own);
    Texture texture = co_await std::move(loading);
    engine::SpriteHandle sprite = texture ? HUtil::Texture2DToSprite(texture) : nullptr;
    // A picture 4000 x 3000 decoded to a width of 1000 gives a sprite 1000 wide; 4000 is more, so
    // the copy below reports 4000 x 3000. At equal widths nothing was scaled and the sprite goes
    // out as it is.
    if (!sprite || own->first <= sprite->width) co_return sprite;
    // The size is changed on a copy, so the sprite object that Texture2DToSprite returned stays as
    // it was.
    auto sized = std::make_shared<engine::Sprite>(*sprite);
    sized->width = own->first;
    sized->height = own->second;
    co_return sized;
}

void HResLoader::LoadSprite(std::string a_strUrl, SpriteCallback a_cb, bool a_bUseCache) {
    // Without a callback nobody would receive the sprite, so no load is started, not even to fill
    // the caches.
    if (!a_cb) return;
    detail::StartAndCallBack<engine::SpriteHandle>(
        "HResLoader.LoadSprite callback",
        [url = std::move(a_strUrl), a_bUseCache] { return LoadSpriteAsync(url, a_bUseCache); },
        std::move(a_cb));
}

namespace {

// The widget and renderer forms: the sprite goes to the target when it still exists.
template <class Target>
void LoadSpriteInto(std::string a_strUrl, Target* a_target, bool a_bUseCache) {
    // The load can outlast the widget, so the callback keeps this reference and asks for the
    // object again on arrival, instead of holding the raw pointer.
    engine::Ref<Target> target(a_target);
    detail::StartAndCallBack<engine::SpriteHandle>(
        "HResLoader.LoadSprite",
        [url = std::move(a_strUrl), a_bUseCache] { return HResLoader::LoadSpriteAsync(url, a_bUseCache); },
        HResLoader::SpriteCallback([target](engine::SpriteHandle a_sprite) {
            // A failed load arrives as null and is set like any other sprite, so the target
            // doesn't keep its previous picture.
            if (Target* alive = target.Get()) alive->SetSprite(std::move(a_sprite));
        }));
}

}  // namespace

void HResLoader::LoadSprite(std::string a_strUrl, engine::Image* a_imageLoadAfterSet, bool a_bUseCache) {
    LoadSpriteInto(std::move(a_strUrl), a_imageLoadAfterSet, a_bUseCache);
}

void HResLoader::LoadSprite(std::string a_strUrl, engine::SpriteRenderer* a_sprRenLoadAfterSet,
                            bool a_bUseCache) {
    LoadSpriteInto(std::move(a_strUrl), a_sprRenLoadAfterSet, a_bUseCache);
}

engine::Task<Texture> HResLoader::LoadTextureFromStorageAsync(std::string a_strFilePath) {
    // A missing file is an ordinary answer here: checking first returns null without a worker and
    // without the error that RequestTextureAsync would log.
    if (!FileExists(a_strFilePath)) co_return nullptr;
    auto loading = OnLoadTextureAsync(std::move(a_strFilePath));
    co_return co_await std::move(loading);
}

engine::Task<Texture> HResLoader::LoadTextureFromHomeCacheAsync(std::string a_strFileName,
                                                                int32_t a_nFileVersion) {
    // The version goes into the path, so it must be the one the file was stored with, or the
    // lookup may miss it.
    return LoadTextureFromStorageAsync(GetHomeCachePath(a_strFileName, a_nFileVersion));
}

engine::Task<Texture> HResLoader::LoadTextureFromHomeDirAsync(std::string a_strFileName,
                                                              std::string a_strSubDirName) {
    return LoadTextureFromStorageAsync(GetHomeDirPath(a_strFileName, a_strSubDirName));
}

void HResLoader::LoadTextureFromStorage(std::string a_strFilePath, TextureCallback a_cb) {
    // Without a receiver the file isn't read at all.
    if (!a_cb) return;
    detail::StartAndCallBack<Texture>(
        "HResLoader.LoadTextureFromStorage callback",
        [path = std::move(a_strFilePath)] { return LoadTextureFromStorageAsync(path); }, std::move(a_cb));
}

void HResLoader::LoadTextureFromHomeCache(std::string a_strFileName, int32_t a_nFileVersion,
                                          TextureCallback a_cb) {
    LoadTextureFromStorage(GetHomeCachePath(a_strFileName, a_nFileVersion), std::move(a_cb));
}

void HResLoader::LoadTextureFromHomeDir(std::string a_strFileName, std::string a_strSubDirName,
                                        TextureCallback a_cb) {
    LoadTextureFromStorage(GetHomeDirPath(a_strFileName, a_strSubDirName), std::move(a_cb));
}

// The download's result is not examined: the load that follows decides, and its texture is
// whatever image then stands at a_strFilePath. Null therefore means that no readable image is
// there, and the load logs an unreadable file.
engine::Task<Texture> HResLoader::DownloadTextureToStorageAsync(std::string a_strUrl,
                                                                std::string a_strFilePath) {
    // The path is copied, not moved, because the load after the download needs it again.
    auto downloading = OnDownloadFileAsync(std::move(a_strUrl), a_strFilePath);
    co_await std::move(downloading);
    auto loading = OnLoadTextureAsync(std::move(a_strFilePath));
    co_return co_await std::move(loading);
}

void HResLoader::DownloadTextureToStorage(std::string a_strUrl, std::string a_strFilePath,
                                          TextureCallback a_cb) {
    // The lambda keeps its own strings and passes copies on, so the task doesn't depend on the
    // caller's arguments.
    detail::StartAndCallBack<Texture>(
        "HResLoader.DownloadTextureToStorage callback",
        [url = std::move(a_strUrl), path = std::move(a_strFilePath)] {
            return DownloadTextureToStorageAsync(url, path);
        },
        std::move(a_cb));
}

engine::Task<Texture> HResLoader::DownloadTextureToHomeCache(std::string a_strUrl, int32_t a_nFileVersion) {
    // The path is made in a statement of its own because the address is moved in the next one;
    // within a single call the order of evaluating the arguments isn't fixed.
    std::string path = GetHomeCachePath(a_strUrl, a_nFileVersion);
    return DownloadTextureToStorageAsync(std::move(a_strUrl), std::move(path));
}

void HResLoader::DownloadTextureToHomeCache(std::string a_strUrl, int32_t a_nFileVersion,
                                            TextureCallback a_cb) {
    std::string path = GetHomeCachePath(a_strUrl, a_nFileVersion);
    DownloadTextureToStorage(std::move(a_strUrl), std::move(path), std::move(a_cb));
}

engine::Task<Texture> HResLoader::DownloadTextureToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                                           std::string a_strSubDirName) {
    // Here the name on disk comes from the caller and not from the address, so different addresses
    // given the same file and folder names share one target.
    std::string path = GetHomeDirPath(a_strFileName, a_strSubDirName);
    return DownloadTextureToStorageAsync(std::move(a_strUrl), std::move(path));
}

void HResLoader::DownloadTextureToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                          std::string a_strSubDirName, TextureCallback a_cb) {
    std::string path = GetHomeDirPath(a_strFileName, a_strSubDirName);
    DownloadTextureToStorage(std::move(a_strUrl), std::move(path), std::move(a_cb));
}

// Goes through the texture download, so success means that the stored file decoded as an image.
// For other content the result is an empty string, even when the bytes reached the disk.
engine::Task<std::string> HResLoader::DownloadFileToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                                            std::string a_strSubDirName) {
    std::string path = GetHomeDirPath(a_strFileName, a_strSubDirName);
    auto downloading = DownloadTextureToStorageAsync(std::move(a_strUrl), path);
    Texture texture = co_await std::move(downloading);
    // The texture serves only as proof and is released when the coroutine ends; the caller gets
    // the path.
    co_return texture ? path : std::string();
}

}  // namespace vesko
