#pragma once

#include <curl/curl.h>

#include <filesystem>
#include <memory>
#include <string>

namespace vesko::http {

struct EasyDeleter {
    void operator()(CURL* a_handle) const { curl_easy_cleanup(a_handle); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

// What a handle may fetch: server calls speak only http and https; downloads may also read file addresses.
enum class Purpose { Request, Download };

inline constexpr long kConnectTimeoutMs = 10'000;
// A download that moves less than this many bytes per second for this long is given up.
inline constexpr long kLowSpeedBytes = 1;
inline constexpr long kLowSpeedSeconds = 30;

// A new easy handle with the settings every transfer of the application shares: peer and host verification,
// the allowed protocols (redirects only to http and https), a connect time-out, no signals, no proxy for the
// loopback, and the error buffer (which must outlive the handle's transfers). None when libcurl cannot make
// one.
EasyHandle MakeEasy(Purpose a_purpose, char* a_errorBuffer);

// The address without user name, password, query and fragment: what may appear in a log line.
std::string AddressForLog(const std::string& a_strUrl);

// Fetches the address with a plain GET into the file and blocks until done; the body goes to a temporary file
// beside the target that is renamed over it, so a failed fetch leaves no partial file and keeps an older one.
// False on any failure (no connection, an HTTP error status, a file error). For worker threads.
bool FetchToFile(const std::string& a_strUrl, const std::filesystem::path& a_target);

}  // namespace vesko::http
