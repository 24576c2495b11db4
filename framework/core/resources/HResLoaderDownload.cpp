// The downloads of HResLoader: one transfer per target file, on a worker.
#include <atomic>
#include <cctype>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <system_error>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/resources/FileReplace.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/resources/TempFileSweep.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Url.h"

namespace vesko {

namespace {

// Moves one file per request onto disk, from the web or from the application's own folders,
// without blocking the main thread. A request checks the connection and the address, then either
// joins the transfer already recorded for its target path or starts one on a worker. Requester and
// worker share one Download: the worker stores success first and done last, and the main thread
// reads success only after it has seen done. The record of transfers is touched on the main thread
// alone and needs no lock.
struct Download {
    // Carries no meaning until done is true; the initial value is overwritten by the worker before
    // any requester reads it.
    std::atomic<bool> success{true};
    // Set once and never reset: a later download to the same path gets a new Download object.
    std::atomic<bool> done{false};
};

// The running downloads by exact target path (the loader's m_dicDownloadingFiles); main thread only. An entry
// stays until someone who awaits it has seen it done, so that a request whose awaiter was stopped still
// coalesces later requests with its transfer.
std::map<std::string, std::shared_ptr<Download>, std::less<>>& DownloadingFiles() {
    static std::map<std::string, std::shared_ptr<Download>, std::less<>> s;
    return s;
}

// Compares without regard to case, because URL schemes are case-insensitive: "FILE:/a" matches,
// while "file" without the colon is too short. The cast to unsigned char is needed since
// std::tolower is undefined for negative values.
bool IsFileAddress(std::string_view a_strUrl) {
    constexpr std::string_view kFile = "file:";
    if (a_strUrl.size() < kFile.size()) return false;
    for (size_t i = 0; i < kFile.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(a_strUrl[i])) != kFile[i]) return false;
    return true;
}

// Expects a_file to be canonical already, because the comparison is purely lexical. With root
// /data/app, /data/app/img/a.png gives "img/a.png" and is inside; /data/apple/a.png gives
// "../apple/a.png" and is outside; the folder itself gives "." and is refused. Comparing whole
// path components keeps a name such as "..a" from being mistaken for a step upwards.
bool IsInside(const std::filesystem::path& a_file, const std::filesystem::path& a_folder) {
    std::error_code ec;
    // The folder may itself be reached through a link, so it is resolved too; otherwise it would
    // share no prefix with the resolved file.
    const std::filesystem::path root = std::filesystem::canonical(a_folder, ec);
    if (ec || root.empty()) return false;
    const std::filesystem::path relative = a_file.lexically_relative(root);
    return !relative.empty() && *relative.begin() != ".." && *relative.begin() != ".";
}

// The file a "file:" address names, with every link resolved, when it is a file inside the data or the
// resources folder; none otherwise.
std::optional<std::filesystem::path> AllowedLocalFile(const std::string& a_strUrl) {
    const engine::Engine* engine = engine::Engine::current();
    if (!engine) return std::nullopt;
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, a_strUrl.c_str(), 0) != CURLUE_OK) return std::nullopt;
    char* decoded = nullptr;
    // The path is percent-decoded, so that "a%20b.png" names the file "a b.png". libcurl allocates
    // the string, hence the copy and curl_free.
    if (curl_url_get(url.get(), CURLUPART_PATH, &decoded, CURLU_URLDECODE) != CURLUE_OK) return std::nullopt;
    const std::string path = decoded;
    curl_free(decoded);
    std::error_code ec;
    // Resolving links and ".." must come before the folder test, which would otherwise judge the
    // spelling of the path instead of the place it leads to. A missing file fails here as well.
    const std::filesystem::path file = std::filesystem::canonical(path, ec);
    if (ec || !std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    if (IsInside(file, engine->dataFolder()) || IsInside(file, engine->resourcesFolder())) return file;
    return std::nullopt;
}

// Copies the file into the target whole, under the download's size limit. For workers.
bool CopyToFile(const std::filesystem::path& a_source, const std::filesystem::path& a_target,
                int64_t a_nLimit) {
    std::unique_ptr<std::FILE, decltype(&std::fclose)> in(std::fopen(a_source.c_str(), "rb"), &std::fclose);
    if (!in) return false;
    return ReplaceFile(a_target, [&](std::FILE* a_out) {
        char buffer[64 * 1024];
        int64_t copied = 0;
        size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, in.get())) > 0) {
            copied += static_cast<int64_t>(n);
            // A file of exactly a_nLimit bytes passes. With a limit of 100000, the chunks of 65536
            // and 34464 bytes are accepted, and one more byte fails the copy.
            if (copied > a_nLimit || std::fwrite(buffer, 1, n, a_out) != n) return false;
        }
        // fread returns 0 at the end of the file and on a read error alike; only ferror tells a
        // complete copy from a broken one.
        return std::ferror(in.get()) == 0;
    });
}

}  // namespace

size_t HResLoader::SweepStaleTempFiles() {
    const engine::Engine* engine = engine::Engine::current();
    if (!engine || engine->dataFolder().empty()) return 0;
    const size_t removed = TempFileSweep::SweepTree(engine->dataFolder());
    if (removed > 0)
        engine::Log::Info("HResLoader: removed " + std::to_string(removed) + " stale temporary files");
    return removed;
}

// Drops finished entries nobody awaited before counting, so the result covers transfers still
// running. Main thread only, like the record itself.
size_t HResLoader::DownloadingCount() {
    auto& record = DownloadingFiles();
    std::erase_if(record,
                  [](const auto& a_entry) { return a_entry.second->done.load(std::memory_order_acquire); });
    return record.size();
}

engine::Task<bool> HResLoader::OnDownloadFileAsync(std::string a_strUrl, std::string a_strDownloadFilePath,
                                                   bool a_bAllowLocalFile) {
    // Only web addresses need a connection; a local copy works offline.
    if (engine::IsWebAddress(a_strUrl) && !HUtil::IsConnectedInternet()) co_return false;
    // An address that came as data is a web address; a file one would copy a file of this device.
    std::optional<std::filesystem::path> localFile;
    if (IsFileAddress(a_strUrl)) {
        if (a_bAllowLocalFile) localFile = AllowedLocalFile(a_strUrl);
        if (!localFile) {
            engine::Log::Error("HResLoader: a download from " + http::AddressForLog(a_strUrl) +
                               " is refused: only a file of the application's own folders, where asked for");
            co_return false;
        }
    }

    auto& record = DownloadingFiles();
    auto it = record.find(a_strDownloadFilePath);
    if (it != record.end() && it->second->done.load(std::memory_order_acquire)) {
        record.erase(it);  // finished while nobody awaited it
        it = record.end();
    }
    std::shared_ptr<Download> download;
    // Requests are matched by target path alone: a second request for the same path shares the
    // first one's transfer and result, whatever address it names.
    if (it != record.end()) {
        download = it->second;
    } else {
        download = std::make_shared<Download>();
        record.emplace(a_strDownloadFilePath, download);
        // The worker gets its own copies and a share of the Download, since the awaiting coroutine
        // may be destroyed while the transfer is still running.
        HProcManager::RunInThread([download, url = a_strUrl, path = a_strDownloadFilePath, localFile,
                                   limit = http::BodyLimit(http::Purpose::Download)] {
            if (DEBUG_MODE) engine::Log::Info("OnDownloadFileAsync => " + http::AddressForLog(url));
            // Stays false when the guarded work throws, so done is still published and no awaiter
            // waits forever.
            bool ok = false;
            detail::CallGuarded("HResLoader download", [&] {
                const std::filesystem::path target(path);
                TempFileSweep::SweepFolderOnce(target.has_parent_path() ? target.parent_path() : ".");
                ok =
                    localFile ? CopyToFile(*localFile, target, limit) : http::FetchToFile(url, target, limit);
            });
            download->success.store(ok, std::memory_order_relaxed);
            // The release store comes last: whoever sees done through an acquire load also sees
            // the success value stored before it.
            download->done.store(true, std::memory_order_release);
        });
    }
    auto wait = engine::WaitFlag(download->done);
    co_await wait;
    // The map may have changed during the wait, so the old iterator can't be used. Comparing the
    // pointers keeps this request from erasing a newer download that has since taken the same
    // path.
    it = record.find(a_strDownloadFilePath);
    if (it != record.end() && it->second == download) record.erase(it);
    co_return download->success.load(std::memory_order_relaxed);
}

engine::Task<bool> HResLoader::DownloadFileToStorageAsync(std::string a_strUrl, std::string a_strFilePath,
                                                          bool a_bAllowLocalFile) {
    return OnDownloadFileAsync(std::move(a_strUrl), std::move(a_strFilePath), a_bAllowLocalFile);
}

engine::Task<std::string> HResLoader::DownloadFileToHomeCache(std::string a_strUrl, int32_t a_nFileVersion) {
    // Built before a_strUrl is moved away on the next line, and passed on as a copy because it is
    // also the result.
    std::string path = GetHomeCachePath(a_strUrl, a_nFileVersion);
    auto downloading = OnDownloadFileAsync(std::move(a_strUrl), path);
    const bool ok = co_await std::move(downloading);
    co_return ok ? path : std::string();
}

}  // namespace vesko
