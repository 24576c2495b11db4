// Image saving and thumbnails of HResLoader.
#include <atomic>
#include <charconv>
#include <filesystem>
#include <memory>
#include <system_error>
#include <thread>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/resources/FileReplace.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/resources/LoaderCallbacks.h"
#include "platform/engine/Log.h"
#include "platform/engine/media/JpegCodec.h"
#include "platform/engine/media/PngCodec.h"

namespace vesko {

using engine::Log;
using Texture = HResLoader::Texture;

namespace {

// Encodes a copy of a texture's pixels, taken when it is made, and writes the file on a thread of its own,
// through a temporary file that replaces the target. The done flag is published last; the destructor waits
// for the thread.
class ImageFileWriter {
public:
    // Cloning on the calling thread lets the caller change or drop its texture as soon as the
    // constructor returns. The thread starts in the body, after every member has been initialised,
    // because it uses them at once.
    ImageFileWriter(const engine::Texture2D& a_texture, std::string a_strPath, bool a_bPng, float a_fQuality)
        : m_pixels(a_texture.Clone()),
          m_strPath(std::move(a_strPath)),
          m_bPng(a_bPng),
          m_fQuality(a_fQuality) {
        m_thread = std::thread([this] {
            // If Write throws, m_bOk keeps its initial false and done is still set, so a waiting
            // coroutine resumes with a failure.
            detail::CallGuarded("HResLoader image save", [&] { m_bOk = Write(); });
            done.store(true, std::memory_order_release);
        });
    }
    // Returns at once after done, apart from the thread's last few steps. If the owner goes away
    // earlier, it blocks until the file has been written, because the thread uses this object's
    // members.
    ~ImageFileWriter() { m_thread.join(); }
    // The thread holds the this pointer, so the object must not be copied, nor moved to another
    // address.
    ImageFileWriter(const ImageFileWriter&) = delete;
    ImageFileWriter& operator=(const ImageFileWriter&) = delete;

    // Read after done.
    bool ok() const { return m_bOk; }

    std::atomic<bool> done{false};

private:
    bool Write() {
        // Clone may yield nothing; this is reported here, on the writer's thread, and ends as an
        // ordinary failed save.
        if (!m_pixels) {
            Log::Exception("HResLoader: no pixels to write to " + m_strPath);
            return false;
        }
        const std::vector<uint8_t> bytes =
            m_bPng ? engine::PngCodec::Encode(*m_pixels) : engine::JpegCodec::Encode(*m_pixels, m_fQuality);
        // An empty result is the encoders' sign of failure. Leaving before ReplaceFile keeps an
        // existing target from being replaced by an empty file.
        if (bytes.empty()) {
            Log::Exception(std::string("HResLoader: ") + (m_bPng ? "PNG" : "JPEG") + " encoding of " +
                           engine::TextureFormatName(m_pixels->format()) + " pixels for " + m_strPath +
                           " failed");
            return false;
        }
        const bool written = ReplaceFile(m_strPath, [&](std::FILE* a_file) {
            // A short write, as on a full disk, reports false, so the incomplete file counts as a
            // failure.
            return std::fwrite(bytes.data(), 1, bytes.size(), a_file) == bytes.size();
        });
        if (!written) Log::Exception("HResLoader: writing " + m_strPath + " failed");
        return written;
    }

    std::shared_ptr<engine::Texture2D> m_pixels;
    std::string m_strPath;
    bool m_bPng;
    float m_fQuality;
    // A plain bool is enough: it is written before the release store of done and read only after
    // done has been seen.
    bool m_bOk = false;
    std::thread m_thread;
};

// Waits, once per frame, for the writer; true when the file was written.
engine::Task<bool> WriteImageFileAsync(const engine::Texture2D& a_texture, std::string a_strPath, bool a_bPng,
                                       float a_fQuality) {
    // Lives in the coroutine frame, so it outlasts the wait; destroying the coroutine early runs
    // the writer's joining destructor. The texture is taken by reference and read only when the
    // writer is built, so the caller must keep it alive until then.
    std::unique_ptr<ImageFileWriter> writer;
    // Covers the cloning, the allocation and the start of the thread, which can throw
    // std::system_error; such a failure becomes a plain false.
    if (!detail::CallGuarded("HResLoader image save", [&] {
            writer = std::make_unique<ImageFileWriter>(a_texture, std::move(a_strPath), a_bPng, a_fQuality);
        }))
        co_return false;
    auto wait = engine::WaitFlag(writer->done);
    co_await wait;
    co_return writer->ok();
}

std::string ShortestText(float a_f) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, a_f);
    return std::string(buffer, result.ptr);
}

bool FileExists(const std::string& a_strPath) {
    // With an error code the test doesn't throw; a path that can't be examined counts as absent.
    std::error_code ec;
    return std::filesystem::is_regular_file(a_strPath, ec);
}

// The thumbnail road for an image that has no thumbnail file yet.
engine::Task<void> MakeThumbnailAsync(engine::Task<Texture> a_loading, std::string a_strThumbPath,
                                      HResLoader::SpriteCallback a_cb, float a_fWidth, float a_fHeight,
                                      float a_fQuality) {
    // Every way out of this coroutine goes through here once, so the callback also hears of a
    // failure, as a null sprite. The guard keeps a throwing callback from stopping the write that
    // follows.
    const auto hand = [&](engine::SpriteHandle a_sprite) {
        if (a_cb)
            detail::CallGuarded("HResLoader.LoadThumbnail callback", [&] { a_cb(std::move(a_sprite)); });
    };
    Texture image = co_await std::move(a_loading);
    if (!image) {
        hand(nullptr);
        co_return;
    }
    // Images are not scaled up: a request for width 200 on an image 128 wide hands over the
    // original, and no thumbnail file is written. A size of 0 or less leaves that side out of the
    // test, and an equal size goes on to the scaling below.
    if ((a_fWidth > 0 && a_fWidth > static_cast<float>(image->width())) ||
        (a_fHeight > 0 && a_fHeight > static_cast<float>(image->height()))) {
        hand(HUtil::Texture2DToSprite(image));
        co_return;
    }
    // The memory cache keeps the full-size image; only this copy is scaled down.
    Texture copy = image->Clone();
    Texture thumbnail = copy ? HUtil::AutoResizeTexture(copy, a_fWidth, a_fHeight) : nullptr;
    // The sprite is handed over before the file is written, so the caller doesn't wait for
    // encoding and disk. A failed write costs only the stored thumbnail, and the next request
    // makes it again.
    hand(thumbnail ? HUtil::Texture2DToSprite(thumbnail) : nullptr);
    if (!thumbnail) co_return;
    // The false selects JPEG, matching the .jpg name that GetThumbnailPath builds. The thumbnail
    // stays alive in this frame for the whole write.
    auto writing = WriteImageFileAsync(*thumbnail, std::move(a_strThumbPath), false, a_fQuality);
    co_await std::move(writing);
}

}  // namespace

// Returns the path once the file is in place, and an empty string on any failure. Any type other
// than PNG is written as JPEG, and a_jpegQuality matters only there. The texture is held by value,
// which keeps it alive for the writer that takes it by reference.
engine::Task<std::string> HResLoader::SaveTextureToStorageAsync(Texture a_texture, std::string a_strFilePath,
                                                                TEXTURE_FILE_TYPE a_type,
                                                                float a_jpegQuality) {
    if (!a_texture) co_return "";
    if (a_strFilePath.empty()) {
        Log::Exception("HResLoader: saving a texture needs a path");
        co_return "";
    }
    auto writing = WriteImageFileAsync(*a_texture, a_strFilePath, a_type == PNG, a_jpegQuality);
    if (!co_await std::move(writing)) co_return "";
    if (DEBUG_MODE) Log::Info("file saved => " + a_strFilePath);
    co_return a_strFilePath;
}

engine::Task<std::string> HResLoader::SaveTextureToHomeCacheAsync(Texture a_texture,
                                                                  std::string a_strFileName,
                                                                  int32_t a_nFileVersion,
                                                                  TEXTURE_FILE_TYPE a_type,
                                                                  float a_jpegQuality) {
    // No coroutine of its own: it works out the path and returns the inner task, so the result and
    // the failure rules are those of SaveTextureToStorageAsync. An empty path ends there with a
    // logged error.
    return SaveTextureToStorageAsync(std::move(a_texture), GetHomeCachePath(a_strFileName, a_nFileVersion),
                                     a_type, a_jpegQuality);
}

engine::Task<std::string> HResLoader::SaveTextureToHomeDirAsync(Texture a_texture, std::string a_strFileName,
                                                                std::string a_strSubDirName,
                                                                TEXTURE_FILE_TYPE a_type,
                                                                float a_jpegQuality) {
    return SaveTextureToStorageAsync(std::move(a_texture), GetHomeDirPath(a_strFileName, a_strSubDirName),
                                     a_type, a_jpegQuality);
}

void HResLoader::SaveTextureToStorage(Texture a_texture, std::string a_strFilePath, StringCallback a_cb,
                                      TEXTURE_FILE_TYPE a_type, float a_jpegQuality) {
    // The lambda owns the texture and the path, so they live until the task is created. The
    // callback receives the same string as the awaitable form, empty on failure.
    detail::StartAndCallBack<std::string>(
        "HResLoader.SaveTextureToStorage callback",
        [texture = std::move(a_texture), path = std::move(a_strFilePath), a_type, a_jpegQuality] {
            return SaveTextureToStorageAsync(texture, path, a_type, a_jpegQuality);
        },
        std::move(a_cb));
}

void HResLoader::SaveTextureToHomeCache(Texture a_texture, std::string a_strFileName, int32_t a_nFileVersion,
                                        StringCallback a_cb, TEXTURE_FILE_TYPE a_type, float a_jpegQuality) {
    SaveTextureToStorage(std::move(a_texture), GetHomeCachePath(a_strFileName, a_nFileVersion),
                         std::move(a_cb), a_type, a_jpegQuality);
}

void HResLoader::SaveTextureToHomeDir(Texture a_texture, std::string a_strFileName,
                                      std::string a_strSubDirName, StringCallback a_cb,
                                      TEXTURE_FILE_TYPE a_type, float a_jpegQuality) {
    SaveTextureToStorage(std::move(a_texture), GetHomeDirPath(a_strFileName, a_strSubDirName),
                         std::move(a_cb), a_type, a_jpegQuality);
}

// Both sizes are part of the name, so each size of an image has its own file: 128 by 64 appends
// "/thumb_128_64_.jpg" to the address before it is turned into a cache path. The sizes are the
// requested ones, not those the scaling arrives at.
std::string HResLoader::GetThumbnailPath(std::string_view a_strUrl, float a_fThumbnailWidth,
                                         float a_fThumbnailHeight) {
    return GetHomeCachePath(std::string(a_strUrl) + "/thumb_" + ShortestText(a_fThumbnailWidth) + "_" +
                            ShortestText(a_fThumbnailHeight) + "_.jpg");
}

// Uses the stored thumbnail if there is one, and otherwise makes it from the full image. Without a
// callback an existing file means there is nothing to do, but a missing one is still produced,
// which lets a caller prepare thumbnails ahead.
void HResLoader::LoadThumbnail(std::string a_strUrl, SpriteCallback a_cb, float a_fThumbnailWidth,
                               float a_fThumbnailHeight, float a_fThumbnailJpegQuality) {
    std::string thumbPath = GetThumbnailPath(a_strUrl, a_fThumbnailWidth, a_fThumbnailHeight);
    if (FileExists(thumbPath)) {
        // The thumbnail is a local file already, so it is loaded directly, without the image
        // caches.
        if (a_cb) LoadSprite(std::move(thumbPath), std::move(a_cb), false);
        return;
    }
    // The load uses the memory cache and the record of downloads, both of which belong to the main
    // thread, so the work is moved there whichever thread asked.
    HProcManager::RunOnMainThread([url = std::move(a_strUrl), thumbPath = std::move(thumbPath),
                                   cb = std::move(a_cb), a_fThumbnailWidth, a_fThumbnailHeight,
                                   a_fThumbnailJpegQuality] {
        engine::Spawn(MakeThumbnailAsync(LoadCachedTextureAsync(url, true), thumbPath, cb, a_fThumbnailWidth,
                                         a_fThumbnailHeight, a_fThumbnailJpegQuality));
    });
}

}  // namespace vesko
