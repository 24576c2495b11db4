/*
 * Turns file names and addresses into paths below the data folder, and reads and writes whole
 * files there or at a given path. The home and cache forms only build a path and pass it to the
 * matching storage form, so a refused name arrives there as "" and ends as that form's ordinary
 * failure. The two storage coroutines share one pattern: a heap-held result goes to a worker,
 * which fills the value and then sets a flag the coroutine waits for. Callback forms wrap these
 * coroutines, and writes go through ReplaceFile.
 */
#include "framework/core/resources/HResLoader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <system_error>

#include "framework/core/data/Utf8.h"
#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/FileReplace.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/resources/LoaderCallbacks.h"
#include "platform/engine/DataFolder.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko {

using engine::Log;
using Bytes = HResLoader::Bytes;

namespace {

constexpr std::string_view kHomeFolder = ".Home";
constexpr std::string_view kCacheFolder = ".Cache";

// Independent of the locale, unlike std::isalnum, and defined for negative chars, which the bytes
// of a UTF-8 character can be.
bool IsAsciiAlnum(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

// The key's extension with its ".", from the last path segment without query or fragment; "" unless it is 1
// to 5 letters or digits. A cache name therefore never holds "/", "?" or "..".
std::string_view CacheExtension(std::string_view a_strKey) {
    std::string_view key = a_strKey.substr(0, a_strKey.find_first_of("?#"));
    const size_t slash = key.find_last_of('/');
    if (slash != std::string_view::npos) key.remove_prefix(slash + 1);
    const size_t dot = key.rfind('.');
    if (dot == std::string_view::npos) return {};
    const std::string_view extension = key.substr(dot);
    // The sizes include the dot: "name." leaves 1 and is refused, ".jpeg" is 5 and passes, and
    // ".backup" is 7 and is refused.
    if (extension.size() < 2 || extension.size() > 6) return {};
    for (char c : extension.substr(1))
        if (!IsAsciiAlnum(c)) return {};
    return extension;
}

size_t CharacterCount(std::string_view a_str) {
    size_t count = 0, pos = 0;
    while (pos < a_str.size()) {
        // A byte that does not decode is stepped over and counts as one character; without the
        // step the loop would never end on malformed text.
        if (!utf8::Decode(a_str, pos)) ++pos;
        ++count;
    }
    return count;
}

// Whether a relative name stays inside the folder it is joined to, once "." and ".." are resolved. With
// a_bFolderItself the name may also come to the folder itself ("" names the folder for callers that list it).
bool IsInside(std::string_view a_strName, bool a_bFolderItself) {
    // The file system calls take C strings, which end at the first NUL, so the path opened would
    // differ from the name checked here.
    if (a_strName.find('\0') != std::string_view::npos) return false;
    const std::filesystem::path name(a_strName);
    if (name.is_absolute() || name.has_root_path()) return false;
    const std::filesystem::path normal = name.lexically_normal();
    if (normal.empty() || normal == ".") return a_bFolderItself;
    // Normalising a relative path leaves any ".." it cannot resolve at the front, so the first
    // element decides: "a/../b" becomes "b" and passes, "a/../../b" becomes "../b" and does not.
    return *normal.begin() != "..";
}

// Held by shared_ptr on both sides, so it outlives whichever of worker and coroutine ends first.
// The value belongs to the worker until done is set and may be read only after that.
template <class T>
struct WorkerResult {
    std::atomic<bool> done{false};
    T value{};
};

std::optional<Bytes> ReadWholeFile(const std::string& a_strPath) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::fopen(a_strPath.c_str(), "rb"),
                                                            &std::fclose);
    if (!file) {
        Log::Exception("HResLoader: cannot open " + a_strPath + ": " + std::strerror(errno));
        return std::nullopt;
    }
    Bytes bytes;
    unsigned char buffer[64 * 1024];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
        bytes.insert(bytes.end(), buffer, buffer + n);
    // fread answers 0 at the end of the file and on an error alike; only ferror tells them apart.
    // An empty file gives empty Bytes, not none.
    if (std::ferror(file.get())) {
        Log::Exception("HResLoader: reading " + a_strPath + " failed");
        return std::nullopt;
    }
    return bytes;
}

bool WriteWholeFile(const std::string& a_strPath, const void* a_data, size_t a_size) {
    const bool ok = ReplaceFile(a_strPath, [&](std::FILE* a_file) {
        // The data pointer of an empty vector may be null, so fwrite is not called for it; the
        // empty temporary file still replaces the target.
        return a_size == 0 || std::fwrite(a_data, 1, a_size, a_file) == a_size;
    });
    if (!ok) Log::Exception("HResLoader: writing " + a_strPath + " failed");
    return ok;
}

}  // namespace

std::string HResLoader::GetHomeDirPath(std::string_view a_strFileName, std::string_view a_strSubDirName) {
    const engine::Engine* engine = engine::Engine::current();
    if (!engine) {
        Log::Exception("HResLoader.GetHomeDirPath: no engine, so no data folder");
        return "";
    }
    const std::string_view subFolder = a_strSubDirName.empty() ? kHomeFolder : a_strSubDirName;
    if (!IsInside(subFolder, false) || !IsInside(a_strFileName, true)) {
        auto printable = [](std::string_view a_str) {
            std::string out(a_str);
            std::replace(out.begin(), out.end(), '\0', '?');
            return out;
        };
        Log::Error("HResLoader.GetHomeDirPath: refused the file name \"" + printable(a_strFileName) +
                   "\" in the sub-folder \"" + printable(subFolder) +
                   "\": a name must not be absolute or lead out of its folder");
        return "";
    }
    // The checks above must come first: joining an absolute name with "/" would discard the data
    // folder. Only this folder is created, so for "a/b.txt" the folder "a" must exist already or a
    // later write fails.
    const std::filesystem::path folder = engine->dataFolder() / subFolder;
    engine::EnsureFolder(folder);
    return folder.string() + "/" + std::string(a_strFileName);
}

// The hashed name holds no separators, so whatever the key contains, it passes the folder check in
// GetHomeDirPath.
std::string HResLoader::GetHomeCachePath(std::string_view a_strUrl, int32_t a_nFileVersion) {
    return GetHomeDirPath(UrlToFilename(a_strUrl, a_nFileVersion), kCacheFolder);
}

std::string HResLoader::UrlToFilename(std::string_view a_strURL, int32_t a_nFileVersion) {
    // The query counts for the hash though not for the extension: "pic.png?v=2" with version 3
    // hashes "pic.png?v=23" and ends in ".png".
    return HUtil::MD5(std::string(a_strURL) + std::to_string(a_nFileVersion)) +
           std::string(CacheExtension(a_strURL));
}

engine::Task<std::optional<Bytes>> HResLoader::LoadFileFromStorageAsync(std::string a_strFilePath) {
    // Also catches the "" of a failed GetHomeDirPath. Characters are counted, not bytes: "/a.txt"
    // has 6 and is refused, "/ab.txt" has 7 and goes on.
    if (CharacterCount(a_strFilePath) < 7) co_return std::nullopt;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(a_strFilePath, ec)) co_return std::nullopt;
    auto result = std::make_shared<WorkerResult<std::optional<Bytes>>>();
    HProcManager::RunInThread([result, path = a_strFilePath] {
        detail::CallGuarded("HResLoader file load", [&] { result->value = ReadWholeFile(path); });
        if (DEBUG_MODE) Log::Info((result->value ? "file load success => " : "file load failed => ") + path);
        // Must stay the last step and run on failure too: the release order publishes the value
        // written before it, and the coroutine waits until the flag is set.
        result->done.store(true, std::memory_order_release);
    });
    auto wait = engine::WaitFlag(result->done);
    co_await wait;
    co_return std::move(result->value);
}

engine::Task<std::optional<Bytes>> HResLoader::LoadFileFromHomeCacheAsync(std::string a_strFileName,
                                                                          int32_t a_nFileVersion) {
    // Not a coroutine itself: the path is worked out during this call, and the caller gets the
    // storage form's task directly.
    return LoadFileFromStorageAsync(GetHomeCachePath(a_strFileName, a_nFileVersion));
}

engine::Task<std::optional<Bytes>> HResLoader::LoadFileFromHomeDirAsync(std::string a_strFileName,
                                                                        std::string a_strSubDirName) {
    return LoadFileFromStorageAsync(GetHomeDirPath(a_strFileName, a_strSubDirName));
}

void HResLoader::LoadFileFromStorage(std::string a_strFilePath, BytesCallback a_cb) {
    if (!a_cb) return;
    detail::StartAndCallBack<std::optional<Bytes>>(
        "HResLoader callback", [path = std::move(a_strFilePath)] { return LoadFileFromStorageAsync(path); },
        std::move(a_cb));
}

void HResLoader::LoadFileFromHomeCache(std::string a_strFileName, int32_t a_nFileVersion,
                                       BytesCallback a_cb) {
    // The path is resolved now, on the calling thread; only the reading is left for later.
    LoadFileFromStorage(GetHomeCachePath(a_strFileName, a_nFileVersion), std::move(a_cb));
}

void HResLoader::LoadFileFromHomeDir(std::string a_strFileName, std::string a_strSubDirName,
                                     BytesCallback a_cb) {
    LoadFileFromStorage(GetHomeDirPath(a_strFileName, a_strSubDirName), std::move(a_cb));
}

engine::Task<std::string> HResLoader::SaveFileToStorageAsync(std::optional<Bytes> a_byteData,
                                                             std::string a_strfilePath) {
    // Tests whether there is an array at all; an empty one goes on and writes an empty file.
    if (a_strfilePath.empty() || !a_byteData) co_return "";
    auto result = std::make_shared<WorkerResult<bool>>();
    // The path is copied because the coroutine still returns it after the wait, while the bytes
    // are moved since nothing here needs them again.
    HProcManager::RunInThread([result, path = a_strfilePath, data = std::move(*a_byteData)] {
        detail::CallGuarded("HResLoader file save",
                            [&] { result->value = WriteWholeFile(path, data.data(), data.size()); });
        if (DEBUG_MODE && result->value) Log::Info("file saved => " + path);
        result->done.store(true, std::memory_order_release);
    });
    auto wait = engine::WaitFlag(result->done);
    co_await wait;
    // The value starts as false, so a write that never reached its result also answers "".
    co_return result->value ? a_strfilePath : std::string();
}

engine::Task<std::string> HResLoader::SaveFileToHomeCacheAsync(std::optional<Bytes> a_byteData,
                                                               std::string a_strFileName,
                                                               int32_t a_nFileVersion) {
    return SaveFileToStorageAsync(std::move(a_byteData), GetHomeCachePath(a_strFileName, a_nFileVersion));
}

engine::Task<std::string> HResLoader::SaveFileToHomeDirAsync(std::optional<Bytes> a_byteData,
                                                             std::string a_strFileName,
                                                             std::string a_strSubDirName) {
    return SaveFileToStorageAsync(std::move(a_byteData), GetHomeDirPath(a_strFileName, a_strSubDirName));
}

void HResLoader::SaveFileToStorage(std::optional<Bytes> a_byteData, std::string a_strfilePath,
                                   StringCallback a_cb) {
    // A lambda's captures are const when it runs, so the bytes sit behind a pointer to be movable.
    // The start function must therefore run only once: a moved-from optional still counts as
    // filled, and a second run would write an empty file.
    auto data = std::make_shared<std::optional<Bytes>>(std::move(a_byteData));
    detail::StartAndCallBack<std::string>(
        "HResLoader callback",
        [data, path = std::move(a_strfilePath)] { return SaveFileToStorageAsync(std::move(*data), path); },
        std::move(a_cb));
}

void HResLoader::SaveFileToHomeCache(std::optional<Bytes> a_byteData, std::string a_strFileName,
                                     int32_t a_nFileVersion, StringCallback a_cb) {
    SaveFileToStorage(std::move(a_byteData), GetHomeCachePath(a_strFileName, a_nFileVersion),
                      std::move(a_cb));
}

void HResLoader::SaveFileToHomeDir(std::optional<Bytes> a_byteData, std::string a_strFileName,
                                   std::string a_strSubDirName, StringCallback a_cb) {
    SaveFileToStorage(std::move(a_byteData), GetHomeDirPath(a_strFileName, a_strSubDirName), std::move(a_cb));
}

// Copies the bytes unchanged, without checking that they are valid UTF-8. An empty file gives "",
// which differs from none, and the minimum path length of the storage form applies.
engine::Task<std::optional<std::string>> HResLoader::LoadTextFromStorageAsync(std::string a_strPath) {
    auto reading = LoadFileFromStorageAsync(std::move(a_strPath));
    std::optional<Bytes> bytes = co_await std::move(reading);
    if (!bytes) co_return std::nullopt;
    co_return std::string(bytes->begin(), bytes->end());
}

// Blocks the caller until ReplaceFile has synced the file and its folder. An empty path answers
// false without a log entry, and the minimum path length for reading is not applied here.
bool HResLoader::SaveTextToStorage(std::string_view a_strText, const std::string& a_strPath) {
    return !a_strPath.empty() && WriteWholeFile(a_strPath, a_strText.data(), a_strText.size());
}

}  // namespace vesko
