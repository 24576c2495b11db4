/*
 * Runs a scripted HTTP or HTTPS server on the loopback address, on its own thread. A request is
 * copied into a RecordedRequest, stored, matched to a handler by path and answered as the
 * resulting ScriptedReply says, with optional delay, hold, drop or trickle. Server threads and the
 * test share the request list, handlers and counters under m_lock, and m_changed wakes replies
 * that are waiting. Scripts should be registered before the client sends, because an unmatched
 * path gets a 404 at once.
 */
#include "tests/support/LoopbackServer.h"

#include <httplib.h>
#include <openssl/evp.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cctype>

namespace vesko::test {

namespace {

std::string Lower(std::string_view a_text) {
    std::string out(a_text);
    // The cast to unsigned char matters because tolower is undefined for negative values other
    // than EOF, which a plain char above 127 can be.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decodes form text: "a%20b+c" becomes "a b c". A percent sign without two hex digits after it is
// kept as it stands, so "100%" comes out unchanged.
std::string PercentDecode(std::string_view a_text) {
    std::string out;
    for (size_t i = 0; i < a_text.size(); ++i) {
        const char c = a_text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < a_text.size() && HexValue(a_text[i + 1]) >= 0 &&
                   HexValue(a_text[i + 2]) >= 0) {
            out += static_cast<char>(HexValue(a_text[i + 1]) * 16 + HexValue(a_text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

// "a=1&b=2" as decoded pairs, in order.
std::vector<std::pair<std::string, std::string>> ParsePairs(std::string_view a_text) {
    std::vector<std::pair<std::string, std::string>> out;
    size_t pos = 0;
    // Empty pieces are skipped and a name without '=' gets an empty value: "a=1&&b" gives (a, 1)
    // and (b, ""). Setting pos to one past the end finishes the loop, since the last piece ends at
    // size().
    while (pos <= a_text.size() && !a_text.empty()) {
        size_t end = a_text.find('&', pos);
        if (end == std::string_view::npos) end = a_text.size();
        const std::string_view pair = a_text.substr(pos, end - pos);
        if (!pair.empty()) {
            const size_t eq = pair.find('=');
            if (eq == std::string_view::npos)
                out.emplace_back(PercentDecode(pair), "");
            else
                out.emplace_back(PercentDecode(pair.substr(0, eq)), PercentDecode(pair.substr(eq + 1)));
        }
        pos = end + 1;
    }
    return out;
}

// Returns the first match in iteration order, so a repeated name yields its earliest pair when the
// container is a list. The comparison is case-sensitive.
template <class Pairs>
std::optional<std::string> FindIn(const Pairs& a_pairs, std::string_view a_name) {
    for (const auto& [name, value] : a_pairs)
        if (name == a_name) return value;
    return std::nullopt;
}

// The servers' side of the field cipher, written apart from the client's so that the tests compare two
// implementations of the wire format: AES-256-CBC under SHA-256 of the key text, zero IV, PKCS#7, Base64.
// "" for anything that does not decrypt, without a log line.
std::string ServerDecrypt(const std::string& a_cipher, const std::string& a_key) {
    if (a_cipher.empty() || a_cipher.size() % 4 != 0) return "";
    std::vector<unsigned char> bytes(a_cipher.size() / 4 * 3);
    int length = EVP_DecodeBlock(bytes.data(), reinterpret_cast<const unsigned char*>(a_cipher.data()),
                                 static_cast<int>(a_cipher.size()));
    if (length < 0) return "";
    // EVP_DecodeBlock counts padding as decoded bytes, so each trailing '=' takes one off. For
    // example, 24 characters ending in "==" decode to 18 bytes, of which 16 are real: exactly one
    // AES block.
    for (size_t i = a_cipher.size(); i > 0 && a_cipher[i - 1] == '='; --i) --length;
    unsigned char key[32];
    unsigned int keyLength = 0;
    EVP_Digest(a_key.data(), a_key.size(), key, &keyLength, EVP_sha256(), nullptr);
    const unsigned char iv[16] = {};
    std::unique_ptr<EVP_CIPHER_CTX, decltype(&EVP_CIPHER_CTX_free)> ctx(EVP_CIPHER_CTX_new(),
                                                                        &EVP_CIPHER_CTX_free);
    // The spare 16 bytes leave room for one extra cipher block, which the decrypt calls may need
    // beyond the input length. The string is cut to the real size once both have succeeded.
    std::string plain(static_cast<size_t>(length) + 16, '\0');
    int n = 0, tail = 0;
    auto* out = reinterpret_cast<unsigned char*>(plain.data());
    if (EVP_DecryptInit_ex(ctx.get(), EVP_aes_256_cbc(), nullptr, key, iv) != 1 ||
        EVP_DecryptUpdate(ctx.get(), out, &n, bytes.data(), length) != 1 ||
        EVP_DecryptFinal_ex(ctx.get(), out + n, &tail) != 1) {
        return "";
    }
    plain.resize(static_cast<size_t>(n + tail));
    return plain;
}

// For TLS it makes a fresh P-256 key and a certificate signed with that same key, so no key files
// are needed. The certificate is valid from a minute before now until an hour after, which bounds
// how long one server can be used.
std::unique_ptr<httplib::Server> MakeServer(bool a_bTls) {
    if (!a_bTls) return std::make_unique<httplib::Server>();
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key(EVP_EC_gen("P-256"), &EVP_PKEY_free);
    std::unique_ptr<X509, decltype(&X509_free)> cert(X509_new(), &X509_free);
    // The version field counts from zero, so 2 means X.509 version 3.
    X509_set_version(cert.get(), 2);
    ASN1_INTEGER_set(X509_get_serialNumber(cert.get()), 1);
    X509_gmtime_adj(X509_getm_notBefore(cert.get()), -60);
    X509_gmtime_adj(X509_getm_notAfter(cert.get()), 3600);
    X509_set_pubkey(cert.get(), key.get());
    X509_NAME* name = X509_get_subject_name(cert.get());
    X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"),
                               -1, -1, 0);
    X509_set_issuer_name(cert.get(), name);
    X509_sign(cert.get(), key.get(), EVP_sha256());
    return std::make_unique<httplib::SSLServer>(cert.get(), key.get());
}

}  // namespace

std::optional<std::string> RecordedRequest::Field(std::string_view a_name) const {
    return FindIn(fields, a_name);
}
std::optional<std::string> RecordedRequest::Query(std::string_view a_name) const {
    return FindIn(query, a_name);
}
std::optional<std::string> RecordedRequest::Decrypted(std::string_view a_name) const {
    return FindIn(decrypted, a_name);
}
// Header names are compared in lower case because HTTP treats them as case-insensitive, unlike the
// field and query lookups.
std::optional<std::string> RecordedRequest::Header(std::string_view a_name) const {
    const std::string wanted = Lower(a_name);
    for (const auto& [name, value] : headers)
        if (Lower(name) == wanted) return value;
    return std::nullopt;
}

LoopbackServer::LoopbackServer(Options a_options)
    : m_server(MakeServer(a_options.tls)), m_bTls(a_options.tls) {
    // Without keep-alive every connection closes after its reply, so no idle connection keeps stop() waiting.
    if (!a_options.keepAlive) m_server->set_keep_alive_max_count(1);
    // Also how long a new connection may stay silent before its request: the application moves its transfers
    // on once a frame, and a slow frame under load must not find its connection closed without a reply.
    m_server->set_keep_alive_timeout(10);
    // Without it small replies wait for the client's delayed acknowledgement.
    m_server->set_tcp_nodelay(true);
    const auto handler = [this](const httplib::Request& a_req, httplib::Response& a_res) {
        // Record takes m_lock itself, so it has to run before the guard below.
        RecordedRequest request = Record(&a_req);
        Handler script;
        {
            std::lock_guard guard(m_lock);
            m_requests.push_back(request);
            const auto it = m_handlers.find(request.path);
            if (it != m_handlers.end()) {
                script = it->second;
            } else {
                size_t longest = 0;
                // Reached only when no exact path matches. The longest matching prefix wins: for
                // "/a/b/c", "/a/b/" beats "/a/". Using >= lets an empty prefix serve as a
                // catch-all.
                for (const auto& [prefix, prefixHandler] : m_prefixHandlers)
                    if (request.path.rfind(prefix, 0) == 0 && prefix.size() >= longest) {
                        longest = prefix.size();
                        script = prefixHandler;
                    }
            }
        }
        m_changed.notify_all();
        ScriptedReply reply;
        if (script) {
            // Runs on a copy of the handler with the lock released, so a script may call methods
            // such as RequestCount or Handle. The request is already stored by then, so that count
            // includes it.
            reply = script(request);
        } else {
            reply.status = 404;
        }
        Serve(request, std::move(reply), &a_res);
    };
    const httplib::Server::Handler route = handler;
    m_server->Get(".*", route);
    // POST bodies are read by the route itself: the library's own reading refuses URL-encoded forms above 8
    // KB, and the application's uploads are far larger.
    m_server->Post(".*", [handler](const httplib::Request& a_req, httplib::Response& a_res,
                                   const httplib::ContentReader& a_reader) {
        // The incoming request is const and its body has not been read yet, so a copy is filled in
        // and passed to the common handler.
        httplib::Request req = a_req;
        if (req.is_multipart_form_data()) {
            std::vector<httplib::MultipartFormData> parts;
            a_reader(
                [&](const httplib::MultipartFormData& a_part) {
                    parts.push_back(a_part);
                    return true;
                },
                [&](const char* a_data, size_t a_size) {
                    // A part's content may arrive in several chunks; each belongs to the part
                    // announced last.
                    if (!parts.empty()) parts.back().content.append(a_data, a_size);
                    return true;
                });
            for (auto& part : parts) req.files.emplace(part.name, std::move(part));
        } else {
            a_reader([&](const char* a_data, size_t a_size) {
                req.body.append(a_data, a_size);
                return true;
            });
        }
        handler(req, a_res);
    });
    m_server->Put(".*", route);
    m_server->Delete(".*", route);
    // The library calls the logger after it has written a response, so m_nReplies counts later
    // than m_requests does.
    m_server->set_logger([this](const httplib::Request&, const httplib::Response&) {
        {
            std::lock_guard guard(m_lock);
            ++m_nReplies;
        }
        m_changed.notify_all();
    });
    // Binding happens before the thread starts, so the port is known by the time Url can be
    // called.
    m_nPort = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // cpp-httplib 0.11 has no readiness signal of its own.
    WaitFor([this] { return m_server->is_running(); }, kRealTimeDeadline);
}

LoopbackServer::~LoopbackServer() { Stop(); }

// Sets the flag and wakes delayed, held and trickling replies before stopping the server;
// otherwise the join would wait for handlers that are still blocked. A second call, such as the
// destructor's after an explicit Stop, returns at the joinable check.
void LoopbackServer::Stop() {
    {
        std::lock_guard guard(m_lock);
        m_bStopping = true;
    }
    m_changed.notify_all();
    if (!m_thread.joinable()) return;
    m_server->stop();
    m_thread.join();
}

std::string LoopbackServer::Url(std::string_view a_path) const {
    return (m_bTls ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(m_nPort) +
           std::string(a_path);
}

// Applies to requests recorded from now on; those already stored keep what they had. While the key
// is empty, nothing is put into decrypted.
void LoopbackServer::SetFieldKey(std::string a_strKey) {
    std::lock_guard guard(m_lock);
    m_strKey = std::move(a_strKey);
}

// Gives the same copied reply to each request for the path, until another Reply or Handle for that
// path replaces it.
void LoopbackServer::Reply(const std::string& a_path, ScriptedReply a_reply) {
    Handle(a_path, [a_reply](const RecordedRequest&) { return a_reply; });
}

void LoopbackServer::Handle(const std::string& a_path, Handler a_handler) {
    std::lock_guard guard(m_lock);
    m_handlers[a_path] = std::move(a_handler);
}

void LoopbackServer::HandlePrefix(const std::string& a_prefix, Handler a_handler) {
    std::lock_guard guard(m_lock);
    m_prefixHandlers[a_prefix] = std::move(a_handler);
}

// Flattens the library's request into plain data, so tests need not know httplib types; a_request
// must point to an httplib::Request. Form fields come from a URL-encoded body or from multipart
// parts.
RecordedRequest LoopbackServer::Record(const void* a_request) {
    const auto& req = *static_cast<const httplib::Request*>(a_request);
    RecordedRequest r;
    r.method = req.method;
    r.path = req.path;
    r.target = req.target;
    r.remotePort = req.remote_port;
    r.body = req.body;
    r.contentType = req.get_header_value("Content-Type");
    for (const auto& [name, value] : req.headers) r.headers.emplace(name, value);
    const size_t question = req.target.find('?');
    if (question != std::string::npos)
        r.query = ParsePairs(std::string_view(req.target).substr(question + 1));
    if (r.IsUrlEncoded()) r.fields = ParsePairs(req.body);
    for (const auto& [name, part] : req.files) {
        // A multipart part with neither a file name nor a content type is a plain field; having
        // either one makes it a file.
        if (part.filename.empty() && part.content_type.empty())
            r.fields.emplace_back(name, part.content);
        else
            r.files.push_back({name, part.filename, part.content_type, part.content});
    }
    std::string key;
    {
        std::lock_guard guard(m_lock);
        // The key is copied out so that decryption runs without holding the lock.
        key = m_strKey;
    }
    if (!key.empty())
        for (const auto& [name, value] : r.fields) r.decrypted.emplace(name, ServerDecrypt(value, key));
    return r;
}

// Applies the script in a fixed order: the delay, then the hold, then one kind of body. Drop takes
// precedence over trickle, and trickle over a plain body. Stopping cuts both waits short.
void LoopbackServer::Serve(const RecordedRequest&, ScriptedReply a_reply, void* a_response) {
    auto& res = *static_cast<httplib::Response*>(a_response);
    {
        std::unique_lock lock(m_lock);
        if (a_reply.delay.count() > 0)
            m_changed.wait_for(lock, a_reply.delay, [this] { return m_bStopping; });
        if (a_reply.hold) {
            ++m_nHeld;
            m_changed.notify_all();
            // Waiting for the number to change, not for a flag, means one Release frees every
            // reply held at that moment, while a reply held later waits for the next one.
            const uint64_t generation = m_nReleaseGeneration;
            m_changed.wait(lock, [&] { return m_bStopping || m_nReleaseGeneration != generation; });
            --m_nHeld;
        }
    }
    m_changed.notify_all();
    res.status = a_reply.status;
    for (const auto& [name, value] : a_reply.headers) res.set_header(name, value);
    if (a_reply.drop) {
        // The provider fails on its first call, so the chunked body is never completed and the
        // client sees the transfer break off.
        res.set_chunked_content_provider(a_reply.contentType,
                                         [](size_t, httplib::DataSink&) { return false; });
        return;
    }
    if (a_reply.trickle.count() > 0) {
        // Sends one byte per interval, so a 5-byte body with a 10 ms trickle takes at least 50 ms.
        // The body is captured by value because the library calls the provider after Serve has
        // returned.
        res.set_chunked_content_provider(
            a_reply.contentType,
            [this, body = a_reply.body, every = a_reply.trickle](size_t a_offset, httplib::DataSink& a_sink) {
                if (a_offset >= body.size()) {
                    a_sink.done();
                    return true;
                }
                {
                    std::unique_lock lock(m_lock);
                    if (m_changed.wait_for(lock, every, [this] { return m_bStopping; })) return false;
                }
                return a_sink.write(body.data() + a_offset, 1);
            });
        return;
    }
    res.set_content(a_reply.body, a_reply.contentType.c_str());
}

std::vector<RecordedRequest> LoopbackServer::Requests() const {
    std::lock_guard guard(m_lock);
    return m_requests;
}

size_t LoopbackServer::RequestCount() const {
    std::lock_guard guard(m_lock);
    return m_requests.size();
}

size_t LoopbackServer::RequestCount(std::string_view a_path) const {
    std::lock_guard guard(m_lock);
    return static_cast<size_t>(
        std::count_if(m_requests.begin(), m_requests.end(), [&](const auto& r) { return r.path == a_path; }));
}

size_t LoopbackServer::RepliesSent() const {
    std::lock_guard guard(m_lock);
    return m_nReplies;
}

size_t LoopbackServer::HeldCount() const {
    std::lock_guard guard(m_lock);
    return m_nHeld;
}

// Bumps the generation under the lock, so a reply about to wait cannot miss it. With nothing held
// it has no lasting effect.
void LoopbackServer::Release() {
    {
        std::lock_guard guard(m_lock);
        ++m_nReleaseGeneration;
    }
    m_changed.notify_all();
}

// Polls about once a millisecond and calls the condition without holding m_lock, since the
// counting methods take that lock themselves. The condition is tested before the clock, so one
// that already holds succeeds even with a zero deadline.
bool LoopbackServer::WaitFor(const std::function<bool()>& a_condition,
                             std::chrono::milliseconds a_deadline) const {
    const auto end = std::chrono::steady_clock::now() + a_deadline;
    while (!a_condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// The number is a total since the server was built, not a count of new arrivals: after 3 requests,
// waiting for one more means passing 4.
bool LoopbackServer::WaitForRequests(size_t a_n, std::chrono::milliseconds a_deadline) const {
    return WaitFor([&] { return RequestCount() >= a_n; }, a_deadline);
}

bool LoopbackServer::WaitForHeld(size_t a_n, std::chrono::milliseconds a_deadline) const {
    return WaitFor([&] { return HeldCount() >= a_n; }, a_deadline);
}

bool LoopbackServer::WaitForReplies(size_t a_n, std::chrono::milliseconds a_deadline) const {
    return WaitFor([&] { return RepliesSent() >= a_n; }, a_deadline);
}

}  // namespace vesko::test
