/*
 * Builds libcurl transfers that all follow the same rules and can stream a reply into a file.
 * MakeEasy prepares a handle, SetAddress then gives it the address and narrows its redirects, and
 * BodySink::Attach routes the decoded body to a string or a file while counting it against a
 * limit. SetAddress has to follow MakeEasy, because both set the redirect protocols and the later
 * setting wins. FetchToFile goes through the whole sequence for a download.
 */
#include "framework/core/net/CurlEasy.h"

#include <stdlib.h>

#include <charconv>
#include <mutex>
#include <string_view>

#include "framework/core/resources/FileReplace.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Log.h"

namespace vesko::http {

namespace {

// Several workers may ask for their first handle at once; call_once holds the others back until
// libcurl's process-wide set-up is done.
void GlobalInit() {
    static std::once_flag once;
    std::call_once(once, [] {
        if (curl_global_init(CURL_GLOBAL_DEFAULT) != CURLE_OK)
            engine::Log::Exception("libcurl does not start");
    });
}

// The limit is tested before anything is stored, so the chunk that crosses it is dropped whole.
// With a limit of 100 and 90 received, a chunk of 10 is still taken, while one of 20 sets
// overLimit and leaves received at 90.
size_t WriteToSink(char* a_data, size_t a_size, size_t a_count, void* a_sink) {
    auto& sink = *static_cast<BodySink*>(a_sink);
    const size_t n = a_size * a_count;
    if (sink.received + static_cast<int64_t>(n) > sink.limit) {
        sink.overLimit = true;
        return 0;  // libcurl ends the transfer with a write error
    }
    sink.received += static_cast<int64_t>(n);
    if (sink.text) {
        sink.text->append(a_data, n);
        return n;
    }
    // A short write, as on a full disk, returns fewer than n bytes, which libcurl also treats as a
    // write error.
    return sink.file ? std::fwrite(a_data, 1, n, sink.file) : 0;
}

// The result points into the argument, so the text behind it must outlive the view.
std::string_view Trimmed(std::string_view a_text) {
    const size_t first = a_text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const size_t last = a_text.find_last_not_of(" \t");
    return a_text.substr(first, last + 1 - first);
}

}  // namespace

int64_t BodyLimit(Purpose a_purpose) {
    const bool download = a_purpose == Purpose::Download;
    const std::string text = Config::GetString(download ? "DOWNLOAD_LIMIT_BYTES" : "HTTP_REPLY_LIMIT_BYTES");
    const std::string_view value = Trimmed(text);
    int64_t limit = 0;
    const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), limit);
    // The number has to fill the whole trimmed value: "64" is taken, but "64MB" stops at the M and
    // gives the default, as does a number too large for int64_t.
    if (ec == std::errc() && end == value.data() + value.size() && limit > 0) return limit;
    return download ? kDefaultDownloadLimitBytes : kDefaultRequestLimitBytes;
}

std::string NoProxyList() {
    std::string list = "localhost,127.0.0.1,::1";
    const char* env = ::getenv("no_proxy");
    if (env == nullptr || *env == '\0') env = ::getenv("NO_PROXY");
    if (env == nullptr) return list;
    const std::string_view extra = Trimmed(env);
    // libcurl reads "*" as "every host" only when it stands alone.
    if (extra == "*") return "*";
    if (!extra.empty()) list += "," + std::string(extra);
    return list;
}

EasyHandle MakeEasy(Purpose a_purpose, char* a_errorBuffer) {
    GlobalInit();
    EasyHandle handle(curl_easy_init());
    if (!handle) return handle;
    CURL* h = handle.get();
    // Cleared first, so that ErrorText can tell a message from libcurl from a buffer that was
    // never filled.
    a_errorBuffer[0] = '\0';
    curl_easy_setopt(h, CURLOPT_ERRORBUFFER, a_errorBuffer);
    // Without this libcurl may use signals for its time-outs, which does not suit a process with
    // several threads.
    curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(h, CURLOPT_MAXREDIRS, kMaxRedirects);
    curl_easy_setopt(h, CURLOPT_UNRESTRICTED_AUTH, 0L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(h, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, kConnectTimeoutMs);
    // A proxy from the environment must never see loopback traffic, nor the hosts the environment exempts.
    curl_easy_setopt(h, CURLOPT_NOPROXY, NoProxyList().c_str());
    curl_easy_setopt(h, CURLOPT_FAILONERROR, 1L);
    curl_easy_setopt(h, CURLOPT_ACCEPT_ENCODING, "");
    if (a_purpose == Purpose::Download) {
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_LIMIT, kLowSpeedBytes);
        curl_easy_setopt(h, CURLOPT_LOW_SPEED_TIME, kLowSpeedSeconds);
    }
    return handle;
}

const char* RedirectProtocols(const std::string& a_strUrl) {
    constexpr std::string_view kHttps = "https://";
    if (a_strUrl.size() < kHttps.size()) return "http,https";
    for (size_t i = 0; i < kHttps.size(); ++i) {
        const char c = a_strUrl[i];
        if ((c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c) != kHttps[i]) return "http,https";
    }
    return "https";
}

void SetAddress(CURL* a_handle, const std::string& a_strUrl) {
    curl_easy_setopt(a_handle, CURLOPT_URL, a_strUrl.c_str());
    curl_easy_setopt(a_handle, CURLOPT_REDIR_PROTOCOLS_STR, RedirectProtocols(a_strUrl));
}

// The handle keeps a pointer to this sink, so the sink must stay in place until the transfer ends.
// Set the limit beforehand, as it is copied into the handle here.
void BodySink::Attach(CURL* a_handle) {
    curl_easy_setopt(a_handle, CURLOPT_WRITEFUNCTION, &WriteToSink);
    curl_easy_setopt(a_handle, CURLOPT_WRITEDATA, this);
    // An announced length past the limit fails before any byte is read; the decoded count above is the rule.
    curl_easy_setopt(a_handle, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limit));
}

std::string BodySink::ErrorText(CURLcode a_code, const char* a_errorBuffer) const {
    // Checked first because libcurl reports a transfer stopped by the callback only as a write
    // error.
    if (overLimit || a_code == CURLE_FILESIZE_EXCEEDED)
        return "The reply is larger than " + std::to_string(limit) + " bytes";
    return a_errorBuffer && a_errorBuffer[0] ? std::string(a_errorBuffer)
                                             : std::string(curl_easy_strerror(a_code));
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

bool FetchToFile(const std::string& a_strUrl, const std::filesystem::path& a_target, int64_t a_nLimitBytes) {
    // Declared before the handle, so it is destroyed after it.
    char error[CURL_ERROR_SIZE];
    EasyHandle handle = MakeEasy(Purpose::Download, error);
    if (!handle) return false;
    return ReplaceFile(a_target, [&](std::FILE* a_file) {
        BodySink sink;
        sink.limit = a_nLimitBytes;
        sink.file = a_file;
        SetAddress(handle.get(), a_strUrl);
        curl_easy_setopt(handle.get(), CURLOPT_HTTPGET, 1L);
        sink.Attach(handle.get());
        return curl_easy_perform(handle.get()) == CURLE_OK;
    });
}

}  // namespace vesko::http
