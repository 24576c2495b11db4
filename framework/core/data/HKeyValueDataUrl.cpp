/*
 * Fetches text by URL through a file in the home cache and parses it as JSON. An existing cache
 * file is used without downloading again, so a file that turns out unusable has to be deleted, or
 * each later load would meet it again.
 */
#include <filesystem>
#include <system_error>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/resources/HResLoader.h"
#include "platform/engine/Log.h"

namespace vesko {

void HKeyValueData::DropCachedFile(const std::string& a_strPath, const char* a_szWhy) {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing; the result is not looked at.
    std::filesystem::remove(a_strPath, ec);
    engine::Log::Exception("Cached file " + a_strPath + " " + a_szWhy + "; it is downloaded again next time");
}

engine::Task<std::optional<HKeyValueData::CachedText>> HKeyValueData::LoadCachedTextFromUrlAsync(
    std::string a_strUrl) {
    const std::string path = HResLoader::GetHomeCachePath(a_strUrl, 0);
    if (path.empty()) co_return std::nullopt;
    std::error_code ec;
    std::optional<std::string> text;
    if (std::filesystem::exists(path, ec)) {
        auto reading = HResLoader::LoadTextFromStorageAsync(path);
        text = co_await std::move(reading);
    } else {
        auto downloading = HResLoader::DownloadFileToStorageAsync(a_strUrl, path);
        if (co_await std::move(downloading)) {
            auto reading = HResLoader::LoadTextFromStorageAsync(path);
            text = co_await std::move(reading);
        }
    }
    if (!text || text->empty()) {
        // A failed download may leave no file, and then nothing is dropped or logged. A null text
        // means the read failed, an empty one that the file had no content.
        if (std::filesystem::exists(path, ec)) DropCachedFile(path, text ? "is empty" : "cannot be read");
        co_return std::nullopt;
    }
    co_return CachedText{path, std::move(*text)};
}

engine::Task<std::optional<HKeyValueData>> HKeyValueData::LoadJsonStringFromUrlAsync(std::string a_strUrl) {
    auto fetching = LoadCachedTextFromUrlAsync(std::move(a_strUrl));
    std::optional<CachedText> file = co_await std::move(fetching);
    if (!file) co_return std::nullopt;
    HKeyValueData data;
    // Text that is not JSON costs the cache file, but the caller still gets a data object; none is
    // answered just when no text was obtained.
    if (!data.SetJsonString(file->text)) DropCachedFile(file->path, "is not JSON");
    co_return data;
}

}  // namespace vesko
