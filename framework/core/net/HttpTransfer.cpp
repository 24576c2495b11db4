#include "framework/core/net/HttpTransfer.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>

#include "framework/core/net/CurlEasy.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::http {

using engine::Log;

struct MultiState {
    CURLM* multi = nullptr;
    size_t active = 0;
    const engine::Engine* lastEngine = nullptr;
    int64_t lastFrame = -1;

    MultiState() { multi = curl_multi_init(); }
    ~MultiState() {
        if (multi) curl_multi_cleanup(multi);
    }

    void Pump() {
        if (const engine::Engine* e = engine::Engine::current()) {
            if (e == lastEngine && e->frameCount() == lastFrame) return;
            lastEngine = e;
            lastFrame = e->frameCount();
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpTransfer* transfer = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &transfer);
            if (transfer) transfer->Finish(msg->data.result);
        }
    }
};

namespace {

MultiState& M() {
    static MultiState s;
    return s;
}

size_t AppendBody(char* a_data, size_t a_size, size_t a_count, void* a_out) {
    static_cast<std::string*>(a_out)->append(a_data, a_size * a_count);
    return a_size * a_count;
}

std::string UrlEncodedForm(CURL* a_handle, const Form& a_form) {
    std::string body;
    for (const auto& part : a_form) {
        if (!body.empty()) body += '&';
        char* name = curl_easy_escape(a_handle, part.name.data(), static_cast<int>(part.name.size()));
        char* value = curl_easy_escape(a_handle, part.value.data(), static_cast<int>(part.value.size()));
        if (name) body += name;
        body += '=';
        if (value) body += value;
        curl_free(name);
        curl_free(value);
    }
    return body;
}

std::string Lower(std::string a_text) {
    for (char& c : a_text)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return a_text;
}

// The charset parameter of a Content-Type value, lower-cased and unquoted; "" when there is none.
std::string CharsetOf(const std::string& a_strContentType) {
    const std::string lower = Lower(a_strContentType);
    size_t pos = lower.find("charset=");
    if (pos == std::string::npos) return "";
    pos += 8;
    size_t end = lower.find(';', pos);
    std::string value = lower.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
        value.pop_back();
    while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
        value.erase(0, 1);
    return value;
}

}  // namespace

struct HttpTransfer::Handles {
    EasyHandle easy;
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    bool added = false;
    char error[CURL_ERROR_SIZE] = {};

    ~Handles() {
        if (added) curl_multi_remove_handle(M().multi, easy.get());
        easy.reset();
        curl_mime_free(mime);
        curl_slist_free_all(headers);
    }
};

HttpTransfer::HttpTransfer(Key) : m_handles(std::make_unique<Handles>()) {}

HttpTransfer::~HttpTransfer() {
    if (m_handles && m_handles->added) --M().active;
}

size_t HttpTransfer::ActiveCount() { return M().active; }

std::unique_ptr<HttpTransfer> HttpTransfer::Start(const std::string& a_strUrl, bool a_bPost,
                                                  const Form& a_form, const Headers& a_headers) {
    auto transfer = std::make_unique<HttpTransfer>(Key{});
    Handles& h = *transfer->m_handles;
    h.easy = MakeEasy(Purpose::Request, h.error);
    if (!h.easy || !M().multi) {
        Log::Exception("HTTP request: libcurl cannot make a transfer");
        return nullptr;
    }
    CURL* easy = h.easy.get();
    curl_easy_setopt(easy, CURLOPT_URL, a_strUrl.c_str());
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &AppendBody);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, &transfer->m_outcome.body);

    // Servers that ignore "Expect: 100-continue" would otherwise cost every larger form a second.
    h.headers = curl_slist_append(h.headers, "Expect:");
    for (const auto& [name, value] : a_headers)
        h.headers = curl_slist_append(h.headers, (name + ": " + value).c_str());

    if (!a_bPost) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
    } else {
        bool hasFile = false;
        for (const auto& part : a_form) hasFile = hasFile || part.isFile;
        if (hasFile) {
            h.mime = curl_mime_init(easy);
            for (const auto& part : a_form) {
                curl_mimepart* p = curl_mime_addpart(h.mime);
                curl_mime_name(p, part.name.c_str());
                if (part.isFile) {
                    curl_mime_data(p, reinterpret_cast<const char*>(part.data.data()), part.data.size());
                    curl_mime_filename(p, part.fileName.c_str());
                    curl_mime_type(p, part.contentType.c_str());
                } else {
                    curl_mime_data(p, part.value.data(), part.value.size());
                }
            }
            curl_easy_setopt(easy, CURLOPT_MIMEPOST, h.mime);
        } else {
            const std::string body = UrlEncodedForm(easy, a_form);
            h.headers = curl_slist_append(h.headers,
                                          "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
    }
    curl_easy_setopt(easy, CURLOPT_HTTPHEADER, h.headers);

    if (curl_multi_add_handle(M().multi, easy) != CURLM_OK) {
        Log::Exception("HTTP request: the transfer cannot be started");
        return nullptr;
    }
    h.added = true;
    ++M().active;
    return transfer;
}

bool HttpTransfer::Poll() {
    if (!m_bDone) M().Pump();
    return m_bDone;
}

void HttpTransfer::Finish(int a_nCurlCode) {
    CURL* easy = m_handles->easy.get();
    const auto code = static_cast<CURLcode>(a_nCurlCode);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &m_outcome.status);
    const char* contentType = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        m_outcome.contentType = contentType;
    m_outcome.ok = code == CURLE_OK && m_outcome.status < 400;
    if (!m_outcome.ok) m_outcome.error = m_handles->error[0] ? m_handles->error : curl_easy_strerror(code);
    curl_multi_remove_handle(M().multi, easy);
    m_handles->added = false;
    --M().active;
    m_bDone = true;
}

std::optional<std::string> BodyAsText(const Outcome& a_outcome) {
    const std::string charset = CharsetOf(a_outcome.contentType);
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii")
        return a_outcome.body;
    // Korean servers still label their code page by this registry name, which iconv does not know.
    const std::string from = charset == "ks_c_5601-1987" ? "CP949" : charset;
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    std::string out(a_outcome.body.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(a_outcome.body.data());
    size_t inLeft = a_outcome.body.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace vesko::http
