#include "framework/core/net/CurlEasy.h"

#include <atomic>
#include <cstdio>
#include <mutex>
#include <system_error>

#include "framework/core/resources/FileReplace.h"
#include "platform/engine/Log.h"

namespace vesko::http {

namespace {

void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            engine::Log::Exception("libcurl does not start");
    });
}

size_t WriteToFile(char* a_data, size_t a_size, size_t a_count, void* a_file) {
    return std::fwrite(a_data, a_size, a_count, static_cast<std::FILE*>(a_file)) * a_size;
}

}  // namespace

EasyHandle MakeEasy(Purpose a_purpose, char* a_errorBuffer) {
    GlobalInit();
    EasyHandle handle(curl_easy_init());
    if (!handle) return handle;
    CURL* h = handle.get();
    a_errorBuffer[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, a_errorBuffer);
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR,
                     a_purpose == Purpose::Download ? "http,https,file" : "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    // A proxy from the environment must never see loopback traffic.
    curl_easy_setopt(h, CURLOPT_NOPROXY, "localhost,127.0.0.1,::1");
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (a_purpose == Purpose::Download) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    }
    return handle;
}

std::string AddressForLog(const std::string& a_strUrl) {
    std::string out = a_strUrl.substr(0, a_strUrl.find_first_of("?#"));
    const size_t scheme = out.find("://");
    const size_t authority = scheme == std::string::npos ? 0 : scheme + 3;
    const size_t pathStart = out.find('/', authority);
    const size_t at = out.rfind('@', pathStart == std::string::npos ? std::string::npos : pathStart);
    if (at != std::string::npos && at >= authority) out.erase(authority, at + 1 - authority);
    return out;
}

bool FetchToFile(const std::string& a_strUrl, const std::filesystem::path& a_target) {
    char error[CURL_ERROR_SIZE];
    EasyHandle handle = MakeEasy(Purpose::Download, error);
    if (!handle) return false;
    return ReplaceFile(a_target, [&](std::FILE* a_file) {
        curl_easy_setopt(handle.get(), CURLOPT_URL, a_strUrl.c_str());
        curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEFUNCTION, &WriteToFile);
        curl_easy_setopt(handle.get(), CURLOPT_WRITEDATA, a_file);
        return curl_easy_perform(handle.get()) == CURLE_OK;
    });
}

}  // namespace vesko::http
