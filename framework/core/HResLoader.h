#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/Task.h"

namespace vesko {

// The framework's entry point for files in the application's data folder: home folders, the disk cache and
// its file names, whole-file reading and writing off the main thread, and downloads with at most one transfer
// per target file. Class-wide state only; it lives for the whole process.
//
// Awaitables start and complete on the main thread; their work runs on a dispatcher worker while the main
// thread tests a done flag once per frame. Callback forms may be called from any thread and call back on the
// main thread, at the dispatcher's next pass at the earliest.
class HResLoader {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};

    using Bytes = std::vector<uint8_t>;
    // Callbacks get the result or the failure value: none for bytes, "" for texts.
    using BytesCallback = std::function<void(std::optional<Bytes> a_bytes)>;
    using StringCallback = std::function<void(std::string a_string)>;

    // The home folder of the sub-folder name (".Home" when empty) followed by the file name, which may
    // contain
    // "/"; creates the home folder. "" without a running engine.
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
    // runs, further requests for that target wait for it and share its outcome. Offline, an address with
    // "http://" or "https://" answers false at once. A failed download leaves no partial file (and keeps a
    // file that was there before).
    static engine::Task<bool> OnDownloadFileAsync(std::string a_strUrl, std::string a_strDownloadFilePath);
    static engine::Task<bool> DownloadFileToStorageAsync(std::string a_strUrl, std::string a_strFilePath);
    // Downloads straight to the cache path of the address and version: that path, or "" on failure.
    static engine::Task<std::string> DownloadFileToHomeCache(std::string a_strUrl,
                                                             int32_t a_nFileVersion = 0);

    // Targets of the downloads that run now (main thread); for tests.
    static size_t DownloadingCount();
};

}  // namespace vesko
