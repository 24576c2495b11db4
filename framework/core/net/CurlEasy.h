#pragma once

#include <curl/curl.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

namespace vesko::http {

struct EasyDeleter {
    void operator()(CURL* a_handle) const { curl_easy_cleanup(a_handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// What a handle fetches: a server call or a download. Both speak only http and https.
enum class Purpose { Request, Download };

inline constexpr long kConnectTimeoutMs = 10'000;
// A download that moves less than this many bytes per second for this long is given up.
inline constexpr long kLowSpeedBytes = 1;
inline constexpr long kLowSpeedSeconds = 30;
inline constexpr long kMaxRedirects = 10;
// The largest decoded reply body of a server call and of a download when the configuration names none
// ("HTTP_REPLY_LIMIT_BYTES", "DOWNLOAD_LIMIT_BYTES"): far above any real reply or picture, far below what
// would exhaust a phone's memory or storage.
inline constexpr int64_t kDefaultRequestLimitBytes = int64_t{32} << 20;
inline constexpr int64_t kDefaultDownloadLimitBytes = int64_t{256} << 20;

// The decoded-body cap of the purpose, from the configuration; a missing, unreadable or non-positive value
// gives the default.
int64_t BodyLimit(Purpose a_purpose);

// The hosts a proxy from the environment never sees: the loopback names, followed by the environment's own
// no_proxy (or NO_PROXY) list; "*" alone when the environment exempts every host.
std::string NoProxyList();

// A new easy handle with the settings every transfer of the application shares: peer and host verification,
// http and https only, redirects followed (up to kMaxRedirects, without credentials to another host), a
// connect time-out, no signals, the proxy exemptions, and the error buffer (which must outlive the handle's
// transfers). None when libcurl cannot make one.
EasyHandle MakeEasy(Purpose a_purpose, char* a_errorBuffer);

// Sets the address of the handle and what its redirects may reach: from an https address only https, so a
// redirect never downgrades the transfer to plain text.
void SetAddress(CURL* a_handle, const std::string& a_strUrl);
// "https" for an https address (any letter case), "http,https" otherwise.
const char* RedirectProtocols(const std::string& a_strUrl);

// Counts the decoded bytes of a reply in the write callback and stops the transfer once they pass the limit.
struct BodySink {
    int64_t limit = 0;
    int64_t received = 0;
    bool overLimit = false;
    std::string* text = nullptr;  // exactly one of the two receives the bytes
    std::FILE* file = nullptr;

    // Installs the callback on the handle, and the limit as the largest announced size too.
    void Attach(CURL* a_handle);
    // The transfer's failure text: the limit when it was passed, else the error buffer or libcurl's text.
    std::string ErrorText(CURLcode a_code, const char* a_errorBuffer) const;
};

// The address without user name, password, query and fragment: what may appear in a log line.
std::string AddressForLog(const std::string& a_strUrl);

// Fetches the address with a plain GET into the file and blocks until done; the body goes to a temporary file
// beside the target that is renamed over it, so a failed fetch leaves no partial file and keeps an older one.
// False on any failure (no connection, an HTTP error status, a body past a_nLimitBytes decoded bytes, a file
// error). For worker threads.
bool FetchToFile(const std::string& a_strUrl, const std::filesystem::path& a_target, int64_t a_nLimitBytes);

}  // namespace vesko::http
