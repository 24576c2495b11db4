// The downloads of HResLoader: one transfer per target file, on a worker.
#include <atomic>
#include <map>
#include <memory>

#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/dispatch/HProcManager.h"
#include "framework/core/resources/HResLoader.h"
#include "framework/core/resources/HUtil.h"
#include "platform/engine/Log.h"

namespace vesko {

namespace {

struct Download {
    std::atomic<bool> success{true};
    std::atomic<bool> done{false};
};

// The running downloads by exact target path (the loader's m_dicDownloadingFiles); main thread only. An entry
// stays until someone who awaits it has seen it done, so that a request whose awaiter was stopped still
// coalesces later requests with its transfer.
std::map<std::string, std::shared_ptr<Download>, std::less<>>& DownloadingFiles() {
    static std::map<std::string, std::shared_ptr<Download>, std::less<>> s;
    return s;
}

}  // namespace

size_t HResLoader::DownloadingCount() {
    auto& record = DownloadingFiles();
    std::erase_if(record,
                  [](const auto& a_entry) { return a_entry.second->done.load(std::memory_order_acquire); });
    return record.size();
}

engine::Task<bool> HResLoader::OnDownloadFileAsync(std::string a_strUrl, std::string a_strDownloadFilePath) {
    const bool network =
        a_strUrl.find("http://") != std::string::npos || a_strUrl.find("https://") != std::string::npos;
    if (network && !HUtil::IsConnectedInternet()) co_return false;

    auto& record = DownloadingFiles();
    auto it = record.find(a_strDownloadFilePath);
    if (it != record.end() && it->second->done.load(std::memory_order_acquire)) {
        record.erase(it);  // finished while nobody awaited it
        it = record.end();
    }
    std::shared_ptr<Download> download;
    if (it != record.end()) {
        download = it->second;
    } else {
        download = std::make_shared<Download>();
        record.emplace(a_strDownloadFilePath, download);
        HProcManager::RunInThread([download, url = a_strUrl, path = a_strDownloadFilePath] {
            if (DEBUG_MODE) engine::Log::Info("OnDownloadFileAsync => " + http::AddressForLog(url));
            bool ok = false;
            detail::CallGuarded("HResLoader download", [&] { ok = http::FetchToFile(url, path); });
            download->success.store(ok, std::memory_order_relaxed);
            download->done.store(true, std::memory_order_release);
        });
    }
    auto wait = engine::WaitFlag(download->done);
    co_await wait;
    it = record.find(a_strDownloadFilePath);
    if (it != record.end() && it->second == download) record.erase(it);
    co_return download->success.load(std::memory_order_relaxed);
}

engine::Task<bool> HResLoader::DownloadFileToStorageAsync(std::string a_strUrl, std::string a_strFilePath) {
    return OnDownloadFileAsync(std::move(a_strUrl), std::move(a_strFilePath));
}

engine::Task<std::string> HResLoader::DownloadFileToHomeCache(std::string a_strUrl, int32_t a_nFileVersion) {
    std::string path = GetHomeCachePath(a_strUrl, a_nFileVersion);
    auto downloading = OnDownloadFileAsync(std::move(a_strUrl), path);
    const bool ok = co_await std::move(downloading);
    co_return ok ? path : std::string();
}

}  // namespace vesko
