/*
 * Runs HTTP transfers on one shared libcurl multi handle, a step per frame and without blocking.
 * Start prepares an easy handle and adds it; Poll drives all transfers through Pump, which hands
 * each ended one to Finish. Finish either fills the outcome or, for a redirect that NextRedirect
 * allows, sends the same handle out again through Restart, so one transfer may pass through Finish
 * several times. BodyAsText then turns the finished body into UTF-8. The shared state has no lock,
 * so all calls belong on one thread.
 */
#include "framework/core/net/HttpTransfer.h"

#include <iconv.h>

#include <cerrno>
#include <cstring>
#include <optional>
#include <string_view>

#include "framework/core/net/CurlEasy.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"

namespace vesko::http {

using engine::Log;

struct MultiState {
    CURLM* multi = nullptr;
    // Transfers now in the multi handle. It goes up in Start and down once per transfer, in
    // Finish, in a failed Restart or in the destructor, with Handles::added telling whether that
    // is still due.
    size_t active = 0;
    const engine::Engine* lastEngine = nullptr;
    int64_t lastFrame = -1;

    MultiState() { multi = curl_multi_init(); }
    ~MultiState() {
        if (multi) curl_multi_cleanup(multi);
    }

    // Drives every transfer, at most once per engine frame: with three transfers polling in frame
    // 40, the first call does the work and the other two return at once. Without an engine each
    // call does the work.
    void Pump() {
        if (const engine::Engine* e = engine::Engine::current()) {
            if (e == lastEngine && e->frameCount() == lastFrame) return;
            lastEngine = e;
            lastFrame = e->frameCount();
        }
        int running = 0;
        curl_multi_perform(multi, &running);
        // A connection that has just been opened is usually ready a moment later: one more turn, without
        // waiting, sends its request in this frame instead of the next.
        int ready = 0;
        if (running > 0 && curl_multi_wait(multi, nullptr, 0, 0, &ready) == CURLM_OK && ready > 0)
            curl_multi_perform(multi, &running);
        int queued = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
            if (msg->msg != CURLMSG_DONE) continue;
            HttpTransfer* transfer = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &transfer);
            // The result is passed by value because Finish takes the handle out of the multi
            // handle, after which libcurl's message may no longer be read.
            if (transfer) transfer->Finish(msg->data.result);
        }
    }
};

namespace {

MultiState& M() {
    static MultiState s;
    return s;
}

// A field "a b" with the value "x&y" becomes a%20b=x%26y, so separators inside a value cannot
// split the form. An empty value leaves "name=".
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
    // For text/html; charset="EUC-KR"; x=1 this cuts out "euc-kr" with its quotes, which the two
    // loops below strip.
    std::string value = lower.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
    while (!value.empty() && (value.back() == ' ' || value.back() == '"' || value.back() == '\''))
        value.pop_back();
    while (!value.empty() && (value.front() == ' ' || value.front() == '"' || value.front() == '\''))
        value.erase(0, 1);
    return value;
}

struct Origin {
    std::string scheme, host, port;
    bool operator==(const Origin&) const = default;
};

// Scheme and host lower-cased, the port with the scheme's default filled in; none for what libcurl cannot
// parse as an absolute address.
std::optional<Origin> OriginOf(const std::string& a_strUrl) {
    std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> url(curl_url(), &curl_url_cleanup);
    if (!url || curl_url_set(url.get(), CURLUPART_URL, a_strUrl.c_str(), 0) != CURLUE_OK) return std::nullopt;
    Origin origin;
    const auto part = [&](CURLUPart a_part, unsigned a_flags, std::string& a_out) {
        char* text = nullptr;
        if (curl_url_get(url.get(), a_part, &text, a_flags) != CURLUE_OK) return false;
        a_out = Lower(text);
        curl_free(text);
        return true;
    };
    if (!part(CURLUPART_SCHEME, 0, origin.scheme) || !part(CURLUPART_HOST, 0, origin.host))
        return std::nullopt;
    // The default port makes an https address without a port equal to one that spells out 443. A
    // scheme without a known default leaves the port empty.
    if (!part(CURLUPART_PORT, CURLU_DEFAULT_PORT, origin.port)) origin.port.clear();
    return origin;
}

// Other 3xx codes, such as 304, are not followed; Finish treats them as ordinary replies below
// 400.
bool IsRedirectStatus(long a_nStatus) {
    return a_nStatus == 301 || a_nStatus == 302 || a_nStatus == 303 || a_nStatus == 307 || a_nStatus == 308;
}

std::string Printable(const std::string& a_text) {
    std::string out;
    for (const char c : a_text) {
        if (c == '\r') {
            out += "\\r";
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\0') {
            out += "\\0";
        } else {
            out += c;
        }
    }
    return out;
}

}  // namespace

RedirectStep NextRedirect(const std::string& a_strFirst, const std::string& a_strFrom,
                          const std::string& a_strTo, long a_nStatus, bool a_bPost, bool a_bLeftOrigin,
                          int a_nHops) {
    RedirectStep step;
    if (a_nHops >= kMaxRedirects) {
        step.error = "Maximum (" + std::to_string(kMaxRedirects) + ") redirects followed";
        return step;
    }
    const std::optional<Origin> to = OriginOf(a_strTo);
    if (!to || (to->scheme != "http" && to->scheme != "https")) {
        step.error = "Redirect to an unsupported protocol refused";
        return step;
    }
    const std::optional<Origin> from = OriginOf(a_strFrom);
    // A starting address that cannot be parsed is treated as https, so the stricter rule applies
    // to it.
    if ((!from || from->scheme == "https") && to->scheme != "https") {
        step.error = "Redirect from https to http refused";
        return step;
    }
    const std::optional<Origin> first = OriginOf(a_strFirst);
    // Compared with the first address, not the previous one, and lost for good once another origin
    // was visited: going from A to B and back to A does not bring the custom headers back.
    step.sameOrigin = !a_bLeftOrigin && first && *first == *to;
    // As libcurl does: 307 and 308 repeat the request as it was, the others ask for the new address.
    step.post = a_bPost && (a_nStatus == 307 || a_nStatus == 308);
    // Only a 307 or 308 on a POST gets here. A 302 to another origin has already turned into a
    // GET, which carries no form, and may go on.
    if (step.post && !step.sameOrigin) {
        step.error = "Redirect that would send the form to another origin refused";
        return step;
    }
    step.follow = true;
    return step;
}

std::optional<std::string> UnsafeHeader(const Headers& a_headers) {
    for (const auto& [name, value] : a_headers) {
        // The explicit lengths make the null character part of each search set. A colon is refused
        // only in the name: the value "10:30" passes, the name "X:Time" does not.
        const bool badName =
            name.empty() || name.find_first_of(std::string_view(":\r\n\0", 4)) != std::string::npos;
        const bool badValue = value.find_first_of(std::string_view("\r\n\0", 3)) != std::string::npos;
        if (badName || badValue) return Printable(name);
    }
    return std::nullopt;
}

struct HttpTransfer::Handles {
    EasyHandle easy;
    // libcurl keeps pointers to this list and to the mime below instead of copying them, so both
    // must live as long as the easy handle uses them.
    curl_slist* headers = nullptr;
    curl_mime* mime = nullptr;
    bool added = false;
    char error[CURL_ERROR_SIZE] = {};
    BodySink sink;
    std::string firstUrl, url;  // where the request began, and where it goes now
    Headers custom;
    bool post = false;
    bool urlEncoded = false;
    // A redirect went to another origin: the custom headers stay behind from then on.
    bool leftOrigin = false;
    int hops = 0;

    // The header list for the request now under way.
    void SetHeaders() {
        curl_slist* list = nullptr;
        // Servers that ignore "Expect: 100-continue" would otherwise cost every larger form a second.
        list = curl_slist_append(list, "Expect:");
        if (!leftOrigin)
            for (const auto& [name, value] : custom)
                list = curl_slist_append(list, (name + ": " + value).c_str());
        // Set only for the URL-encoded form: for a multipart form libcurl writes the Content-Type
        // itself, with the boundary it chose.
        if (post && urlEncoded)
            list = curl_slist_append(list, "Content-Type: application/x-www-form-urlencoded; charset=utf-8");
        curl_easy_setopt(easy.get(), CURLOPT_HTTPHEADER, list);
        // The old list is freed only after the handle points to the new one.
        curl_slist_free_all(headers);
        headers = list;
    }

    // The order matters: the easy handle leaves the multi handle before it is cleaned up, and the
    // mime and header list it refers to are freed last.
    ~Handles() {
        if (added) curl_multi_remove_handle(M().multi, easy.get());
        easy.reset();
        curl_mime_free(mime);
        curl_slist_free_all(headers);
    }
};

HttpTransfer::HttpTransfer(Key) : m_handles(std::make_unique<Handles>()) {}

// Dropping a transfer still under way aborts it. The count is corrected here, while the handles
// exist; ~Handles then removes the handle from the multi handle.
HttpTransfer::~HttpTransfer() {
    if (m_handles && m_handles->added) --M().active;
}

size_t HttpTransfer::ActiveCount() { return M().active; }

// Null means libcurl could not make or start the transfer. A refused header instead gives a
// transfer that is already done and carries the error, so the caller reads it like any other
// failure.
std::unique_ptr<HttpTransfer> HttpTransfer::Start(const std::string& a_strUrl, bool a_bPost,
                                                  const Form& a_form, const Headers& a_headers) {
    auto transfer = std::make_unique<HttpTransfer>(Key{});
    if (const std::optional<std::string> name = UnsafeHeader(a_headers)) {
        Log::Error("HTTP request: the header \"" + *name + "\" cannot be sent as one header line; " +
                   AddressForLog(a_strUrl) + " is not requested");
        transfer->m_outcome.error =
            "Request header \"" + *name + "\" refused: it cannot be sent as one header line";
        transfer->m_bDone = true;
        return transfer;
    }
    Handles& h = *transfer->m_handles;
    h.easy = MakeEasy(Purpose::Request, h.error);
    if (!h.easy || !M().multi) {
        Log::Exception("HTTP request: libcurl cannot make a transfer");
        return nullptr;
    }
    CURL* easy = h.easy.get();
    h.firstUrl = h.url = a_strUrl;
    h.custom = a_headers;
    h.post = a_bPost;
    // Each redirect is judged here, so that the request's own headers and its form stay with its origin.
    curl_easy_setopt(easy, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(easy, CURLOPT_URL, a_strUrl.c_str());
    // Pump finds the transfer through this pointer. It stays right when the unique_ptr is moved,
    // since the object itself keeps its address.
    curl_easy_setopt(easy, CURLOPT_PRIVATE, transfer.get());
    h.sink.limit = BodyLimit(Purpose::Request);
    h.sink.text = &transfer->m_outcome.body;
    h.sink.Attach(easy);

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
                    // libcurl copies the bytes here, so the form need not outlive Start.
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
            h.urlEncoded = true;
            // The size must be set before the body: COPYPOSTFIELDS copies that many bytes, and a
            // copy is needed because body ends with this block.
            curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
            curl_easy_setopt(easy, CURLOPT_COPYPOSTFIELDS, body.c_str());
        }
    }
    // Comes after post and urlEncoded are settled, since SetHeaders reads both.
    h.SetHeaders();

    if (curl_multi_add_handle(M().multi, easy) != CURLM_OK) {
        Log::Exception("HTTP request: the transfer cannot be started");
        return nullptr;
    }
    h.added = true;
    ++M().active;
    if (const engine::Engine* e = engine::Engine::current()) {
        transfer->m_pStartEngine = e;
        transfer->m_nStartFrame = e->frameCount();
    }
    return transfer;
}

// A transfer started in frame 40 reports done in frame 41 at the earliest, even if another
// transfer's Poll has already finished it. Without an engine there is no such delay.
bool HttpTransfer::Poll() {
    if (!m_bDone) M().Pump();
    // However fast the reply came, it is taken in a later frame than the request, as callers expect.
    if (const engine::Engine* e = engine::Engine::current();
        m_bDone && e && e == m_pStartEngine && e->frameCount() == m_nStartFrame)
        return false;
    return m_bDone;
}

void HttpTransfer::Finish(int a_nCurlCode) {
    Handles& h = *m_handles;
    CURL* easy = h.easy.get();
    const auto code = static_cast<CURLcode>(a_nCurlCode);
    curl_easy_getinfo(easy, CURLINFO_RESPONSE_CODE, &m_outcome.status);
    std::string refused;
    if (code == CURLE_OK && IsRedirectStatus(m_outcome.status)) {
        const char* next = nullptr;
        // With following switched off, libcurl gives the absolute address it would have gone to.
        // Without a Location header there is none, and the 3xx reply stands as the result.
        if (curl_easy_getinfo(easy, CURLINFO_REDIRECT_URL, &next) == CURLE_OK && next) {
            // Copied because the text belongs to the easy handle, which Restart is about to
            // change.
            const std::string to = next;
            const RedirectStep step =
                NextRedirect(h.firstUrl, h.url, to, m_outcome.status, h.post, h.leftOrigin, h.hops);
            // On success m_bDone stays false and Poll keeps waiting for the next reply. If Restart
            // fails, it has already lowered the count and cleared added, so the block further down
            // skips both.
            if (step.follow && Restart(to, step)) return;
            refused = step.follow ? "The redirect cannot be followed" : step.error;
        }
    }
    const char* contentType = nullptr;
    if (curl_easy_getinfo(easy, CURLINFO_CONTENT_TYPE, &contentType) == CURLE_OK && contentType)
        m_outcome.contentType = contentType;
    m_outcome.ok = code == CURLE_OK && m_outcome.status < 400 && refused.empty();
    if (!refused.empty()) {
        m_outcome.error = refused;
        m_outcome.body.clear();
    } else if (!m_outcome.ok) {
        m_outcome.error = h.sink.ErrorText(code, h.error);
    }
    if (h.added) {
        curl_multi_remove_handle(M().multi, easy);
        h.added = false;
        --M().active;
    }
    m_bDone = true;
}

// A handle has to leave the multi handle and be added again to run once more. The active count
// stays as it is unless adding fails.
bool HttpTransfer::Restart(const std::string& a_strUrl, const RedirectStep& a_step) {
    Handles& h = *m_handles;
    CURL* easy = h.easy.get();
    curl_multi_remove_handle(M().multi, easy);
    ++h.hops;
    h.url = a_strUrl;
    h.leftOrigin = !a_step.sameOrigin;
    // post does not come back: a POST answered with 302 goes on as a GET, and a later 307 repeats
    // that GET.
    if (h.post && !a_step.post) {
        curl_easy_setopt(easy, CURLOPT_HTTPGET, 1L);
        h.post = false;
    }
    h.SetHeaders();
    curl_easy_setopt(easy, CURLOPT_URL, h.url.c_str());
    // The redirect's own body must neither count towards the size limit nor stand in front of the
    // final reply.
    h.sink.received = 0;
    m_outcome.body.clear();
    if (curl_multi_add_handle(M().multi, easy) == CURLM_OK) return true;
    h.added = false;
    --M().active;
    return false;
}

// Without a charset, or with one that is already UTF-8 or ASCII, the body is returned unchanged
// and unchecked. An unknown charset or bytes that do not fit it give nullopt.
std::optional<std::string> BodyAsText(const Outcome& a_outcome) {
    const std::string charset = CharsetOf(a_outcome.contentType);
    if (charset.empty() || charset == "utf-8" || charset == "utf8" || charset == "us-ascii")
        return a_outcome.body;
    // Korean servers still label their code page by this registry name, which iconv does not know.
    const std::string from = charset == "ks_c_5601-1987" ? "CP949" : charset;
    iconv_t cd = iconv_open("UTF-8", from.c_str());
    if (cd == reinterpret_cast<iconv_t>(-1)) return std::nullopt;
    // Four bytes, the longest UTF-8 character, for each input byte, plus 16 spare. If that were
    // too little, iconv would fail and the result would be nullopt, not a shortened text.
    std::string out(a_outcome.body.size() * 4 + 16, '\0');
    char* in = const_cast<char*>(a_outcome.body.data());
    size_t inLeft = a_outcome.body.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    const size_t rc = iconv(cd, &in, &inLeft, &dst, &outLeft);
    iconv_close(cd);
    if (rc == static_cast<size_t>(-1)) return std::nullopt;
    // Cuts off the unused rest: a 10-byte body gets 56 bytes, and with 41 left over the text is 15
    // bytes long.
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace vesko::http
