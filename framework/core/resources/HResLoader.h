#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/engine/Task.h"
#include "platform/engine/media/Texture2D.h"
#include "platform/engine/ui/Sprite.h"

namespace vesko::engine {
class Image;
class SpriteRenderer;
}  // namespace vesko::engine

namespace vesko {

// The framework's entry point for files in the application's data folder: home folders, the disk cache and
// its file names, whole-file reading and writing off the main thread, downloads with at most one transfer
// per target file, textures and sprites through a memory cache and the disk cache, image saving and
// thumbnails. Class-wide state only; it lives for the whole process.
//
// Awaitables start and complete on the main thread; their work runs on a dispatcher worker while the main
// thread tests a done flag once per frame. Callback forms may be called from any thread and call back on the
// main thread, at the dispatcher's next pass at the earliest.
class HResLoader {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};

    // Before a texture is stored, the memory cache drops its oldest entry when it holds more than this many:
    // it therefore holds at most one more.
    static constexpr int IMAGE_CACHE_LIMIT_COUNT = 50;
    static constexpr float JPEG_ENCODE_DEFAULT_QUALITY = 90.f;
    // Any value other than PNG writes JPEG.
    enum TEXTURE_FILE_TYPE : int32_t { JPG = 0, PNG = 1 };

    using Bytes = std::vector<uint8_t>;
    using Texture = std::shared_ptr<engine::Texture2D>;
    // Callbacks get the result or the failure value: none for bytes, textures and sprites, "" for texts.
    using BytesCallback = std::function<void(std::optional<Bytes> a_bytes)>;
    using StringCallback = std::function<void(std::string a_string)>;
    using TextureCallback = std::function<void(Texture a_texture)>;
    using SpriteCallback = std::function<void(engine::SpriteHandle a_sprite)>;

    // The home folder of the sub-folder name (".Home" when empty) followed by the file name, which may
    // contain "/"; creates the home folder. "" without a running engine, and "" (logged, nothing created) for
    // a sub-folder or file name that is absolute or leads out of its folder after "." and ".." are resolved
    // (a sub-folder must name a folder below the data folder). Every home-folder and cache call takes this
    // "" as its failure.
    static std::string GetHomeDirPath(std::string_view a_strFileName,
                                      std::string_view a_strSubDirName = ".Home");
    // The cache path of a key and version in the disk cache folder ".Cache", which it creates.
    static std::string GetHomeCachePath(std::string_view a_strUrl, int32_t a_nFileVersion = 0);
    // MD5 of the key followed by the version in decimal, as 32 lowercase hexadecimal digits, then the key's
    // extension: taken from the last path segment without query or fragment, and only when it is 1 to 5 ASCII
    // letters or digits (else none).
    static std::string UrlToFilename(std::string_view a_strURL, int32_t a_nFileVersion = 0);

    // Reads the whole file; none for a path shorter than 7 characters or one that names no file (both at
    // once, without a worker) and for a read error (logged).
    static engine::Task<std::optional<Bytes>> LoadFileFromStorageAsync(std::string a_strFilePath);
    static engine::Task<std::optional<Bytes>> LoadFileFromHomeCacheAsync(std::string a_strFileName,
                                                                         int32_t a_nFileVersion = 0);
    static engine::Task<std::optional<Bytes>> LoadFileFromHomeDirAsync(std::string a_strFileName,
                                                                       std::string a_strSubDirName = ".Home");
    // A read form without a callback reads nothing.
    static void LoadFileFromStorage(std::string a_strFilePath, BytesCallback a_cb);
    static void LoadFileFromHomeCache(std::string a_strFileName, int32_t a_nFileVersion, BytesCallback a_cb);
    static void LoadFileFromHomeDir(std::string a_strFileName, std::string a_strSubDirName,
                                    BytesCallback a_cb);

    // Writes the whole file (an empty array is an empty file) through a temporary file in the same folder
    // that replaces the target, so a failed write keeps the old file. The path written, or "" for an empty
    // path, no data, or a failure (logged).
    static engine::Task<std::string> SaveFileToStorageAsync(std::optional<Bytes> a_byteData,
                                                            std::string a_strfilePath);
    static engine::Task<std::string> SaveFileToHomeCacheAsync(std::optional<Bytes> a_byteData,
                                                              std::string a_strFileName,
                                                              int32_t a_nFileVersion = 0);
    static engine::Task<std::string> SaveFileToHomeDirAsync(std::optional<Bytes> a_byteData,
                                                            std::string a_strFileName,
                                                            std::string a_strSubDirName = ".Home");
    // A write form runs with or without a callback.
    static void SaveFileToStorage(std::optional<Bytes> a_byteData, std::string a_strfilePath,
                                  StringCallback a_cb = {});
    static void SaveFileToHomeCache(std::optional<Bytes> a_byteData, std::string a_strFileName,
                                    int32_t a_nFileVersion = 0, StringCallback a_cb = {});
    static void SaveFileToHomeDir(std::optional<Bytes> a_byteData, std::string a_strFileName,
                                  std::string a_strSubDirName = ".Home", StringCallback a_cb = {});

    // The file's bytes as UTF-8 text (a byte-order mark stays as U+FEFF); none when no bytes could be read.
    static engine::Task<std::optional<std::string>> LoadTextFromStorageAsync(std::string a_strPath);
    // Writes the text as UTF-8 without byte-order mark, replacing the file whole, on the calling thread;
    // false (logged) on failure.
    static bool SaveTextToStorage(std::string_view a_strText, const std::string& a_strPath);

    // Downloads the address into the target path on a worker; true on success. While a download to a target
    // runs, further requests for that target wait for it and share its outcome. Offline, a web address
    // (engine::IsWebAddress) answers false at once. A failed download leaves no partial file (and keeps a
    // file that was there before), and so does a body past http::BodyLimit(Download) decoded bytes.
    // Addresses are http or https: a "file:" address is copied only when the caller sets a_bAllowLocalFile
    // and the file lies inside the data or resources folder, else refused (false, logged). Before its first
    // download into a folder, the process sweeps the folder's stale temporary files (TempFileSweep).
    static engine::Task<bool> OnDownloadFileAsync(std::string a_strUrl, std::string a_strDownloadFilePath,
                                                  bool a_bAllowLocalFile = false);
    static engine::Task<bool> DownloadFileToStorageAsync(std::string a_strUrl, std::string a_strFilePath,
                                                         bool a_bAllowLocalFile = false);
    // Downloads straight to the cache path of the address and version: that path, or "" on failure.
    static engine::Task<std::string> DownloadFileToHomeCache(std::string a_strUrl,
                                                             int32_t a_nFileVersion = 0);

    // Targets of the downloads that run now (main thread); for tests.
    static size_t DownloadingCount();
    // Removes the stale temporary files of killed writers anywhere in the data folder (TempFileSweep); the
    // number removed. Called once at start-up, before anything writes.
    static size_t SweepStaleTempFiles();

    // ---- Textures, sprites and the memory cache (main thread) ----

    // A new texture decoded from a web address or read from a local path (PNG or JPEG, whatever the name);
    // fetching, reading and decoding run on a worker. None for an empty address, a body that does not decode
    // and a failed request (network error, HTTP error status, unreadable file: logged with the address).
    static engine::Task<Texture> OnLoadTextureAsync(std::string a_strUrl);
    // Stores under the size rule; a key that is present keeps its place and gets the new texture.
    static void AddTextureToCache(const std::string& a_strKey, Texture a_texture);
    // The texture stored under the key (a disk cache path), or none. A lookup does not move the entry.
    static Texture GetTextureFromCache(std::string_view a_strKey);
    // Entries of the memory cache; for tests.
    static int TextureCacheCount();
    static void ResetTextureCacheForTests();

    // A new sprite of the whole image, or none. A web address (engine::IsWebAddress) with the cache on goes
    // through the memory cache, then the disk cache file, then a download into the disk cache (one transfer
    // for any number of loads); other addresses are read directly every time.
    // A disk cache file that does not decode is deleted, so the next load fetches it again.
    static engine::Task<engine::SpriteHandle> LoadSpriteAsync(std::string a_strUrl, bool a_bUseCache = true);
    // As LoadSpriteAsync with the cache on, except that a picture decoded from its disk cache file is not
    // added to the memory cache: for pictures their user keeps at a smaller size (a web page's). A picture
    // whose header declares more than a_nMaxPixels is refused before it is decoded, and its file is kept. A
    // JPEG is decoded scaled down towards a_nFitWidth (0: whole); the sprite keeps the picture's own size.
    static engine::Task<engine::SpriteHandle> LoadSpriteNotKeptAsync(std::string a_strUrl,
                                                                     int64_t a_nMaxPixels,
                                                                     int a_nFitWidth = 0);
    // At the dispatcher's next pass: loads and hands the sprite (or none) over. Without a callback nothing
    // is loaded; an image widget or sprite renderer that is gone by then is left alone, one that is there
    // shows the result (none clears it).
    static void LoadSprite(std::string a_strUrl, SpriteCallback a_cb, bool a_bUseCache = true);
    static void LoadSprite(std::string a_strUrl, engine::Image* a_imageLoadAfterSet, bool a_bUseCache = true);
    static void LoadSprite(std::string a_strUrl, engine::SpriteRenderer* a_sprRenLoadAfterSet,
                           bool a_bUseCache = true);

    // Textures of stored files: none at once when there is no file.
    static engine::Task<Texture> LoadTextureFromStorageAsync(std::string a_strFilePath);
    static engine::Task<Texture> LoadTextureFromHomeCacheAsync(std::string a_strFileName,
                                                               int32_t a_nFileVersion = 0);
    static engine::Task<Texture> LoadTextureFromHomeDirAsync(std::string a_strFileName,
                                                             std::string a_strSubDirName = ".Home");
    // Without a callback nothing is loaded.
    static void LoadTextureFromStorage(std::string a_strFilePath, TextureCallback a_cb);
    static void LoadTextureFromHomeCache(std::string a_strFileName, int32_t a_nFileVersion = 0,
                                         TextureCallback a_cb = {});
    static void LoadTextureFromHomeDir(std::string a_strFileName, std::string a_strSubDirName = ".Home",
                                       TextureCallback a_cb = {});

    // Downloads into the path, then loads the texture from it whatever the download's outcome (offline, the
    // file already there is loaded). The callback forms run also without a callback.
    static engine::Task<Texture> DownloadTextureToStorageAsync(std::string a_strUrl,
                                                               std::string a_strFilePath);
    static void DownloadTextureToStorage(std::string a_strUrl, std::string a_strFilePath,
                                         TextureCallback a_cb);
    static engine::Task<Texture> DownloadTextureToHomeCache(std::string a_strUrl, int32_t a_nFileVersion = 0);
    static void DownloadTextureToHomeCache(std::string a_strUrl, int32_t a_nFileVersion,
                                           TextureCallback a_cb);
    static engine::Task<Texture> DownloadTextureToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                                          std::string a_strSubDirName = ".Home");
    static void DownloadTextureToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                         std::string a_strSubDirName, TextureCallback a_cb);
    // The home-folder path when a texture came out of the download, else "" (the file stays either way).
    static engine::Task<std::string> DownloadFileToHomeDir(std::string a_strUrl, std::string a_strFileName,
                                                           std::string a_strSubDirName = ".Home");

    // ---- Image saving and thumbnails (main thread) ----

    // Writes the texture as JPEG (quality 1 to 100, clamped) or PNG, whatever the file's name. The pixels are
    // copied at the call; encoding and writing run on a thread of their own, through a temporary file that
    // replaces the target, so a failed save keeps the file that was there. The path written, or "" for no
    // texture or a failure (logged).
    static engine::Task<std::string> SaveTextureToStorageAsync(
        Texture a_texture, std::string a_strFilePath, TEXTURE_FILE_TYPE a_type = JPG,
        float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);
    static engine::Task<std::string> SaveTextureToHomeCacheAsync(
        Texture a_texture, std::string a_strFileName, int32_t a_nFileVersion = 0,
        TEXTURE_FILE_TYPE a_type = JPG, float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);
    static engine::Task<std::string> SaveTextureToHomeDirAsync(
        Texture a_texture, std::string a_strFileName, std::string a_strSubDirName = ".Home",
        TEXTURE_FILE_TYPE a_type = JPG, float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);
    // Save also without a callback.
    static void SaveTextureToStorage(Texture a_texture, std::string a_strFilePath, StringCallback a_cb = {},
                                     TEXTURE_FILE_TYPE a_type = JPG,
                                     float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);
    static void SaveTextureToHomeCache(Texture a_texture, std::string a_strFileName,
                                       int32_t a_nFileVersion = 0, StringCallback a_cb = {},
                                       TEXTURE_FILE_TYPE a_type = JPG,
                                       float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);
    static void SaveTextureToHomeDir(Texture a_texture, std::string a_strFileName,
                                     std::string a_strSubDirName = ".Home", StringCallback a_cb = {},
                                     TEXTURE_FILE_TYPE a_type = JPG,
                                     float a_jpegQuality = JPEG_ENCODE_DEFAULT_QUALITY);

    // The disk cache path of the thumbnail of an address for a width and a height.
    static std::string GetThumbnailPath(std::string_view a_strUrl, float a_fThumbnailWidth,
                                        float a_fThumbnailHeight);
    // Hands the callback a sprite of the thumbnail, fitted inside the width and height (0: that side free).
    // A stored thumbnail file is loaded; otherwise the image is loaded through the caches: one smaller than
    // the thumbnail on either side gives its own sprite, a larger one is scaled down in a copy (the cached
    // image keeps its size), handed over, and then written as JPEG to the thumbnail path.
    static void LoadThumbnail(std::string a_strUrl, SpriteCallback a_cb, float a_fThumbnailWidth = 256,
                              float a_fThumbnailHeight = 256, float a_fThumbnailJpegQuality = 85);

private:
    // The image of an address through the caches, as LoadSpriteAsync finds it.
    // With a_nMaxPixels above 0 a disk cache file whose header declares more pixels is not decoded; with
    // a_nFitWidth above 0 a JPEG one is decoded scaled down towards it, and a_ownSize receives the file's
    // size.
    static engine::Task<Texture> LoadCachedTextureAsync(
        std::string a_strUrl, bool a_bUseCache, bool a_bKeepInMemory = true, int64_t a_nMaxPixels = 0,
        int a_nFitWidth = 0, std::shared_ptr<std::pair<int, int>> a_ownSize = nullptr);
};

}  // namespace vesko
