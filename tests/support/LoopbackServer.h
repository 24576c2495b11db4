#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/RealTimeDeadline.h"

namespace httplib {
class Server;
}

namespace vesko::test {

// One request as the loopback server saw it.
struct RecordedRequest {
    struct File {
        std::string name, fileName, contentType, content;
    };

    std::string method;  // "GET", "POST", ...
    std::string path;    // without the query
    std::string target;  // as sent: path and query
    std::string contentType;
    std::string body = "";
    int remotePort = 0;  // the client's port: equal ports mean one reused connection
    std::multimap<std::string, std::string> headers;  // names as sent
    // Query parameters and URL-encoded form fields (decoded), in the order they came; multipart text parts.
    std::vector<std::pair<std::string, std::string>> query, fields;
    std::vector<File> files;
    // Every form field decrypted with the server's field key ("" where it does not decrypt).
    std::map<std::string, std::string> decrypted;

    bool IsMultipart() const { return contentType.rfind("multipart/form-data", 0) == 0; }
    bool IsUrlEncoded() const { return contentType.rfind("application/x-www-form-urlencoded", 0) == 0; }
    // The first field, query parameter or decrypted field of that name; none when there is none.
    std::optional<std::string> Field(std::string_view a_name) const;
    std::optional<std::string> Query(std::string_view a_name) const;
    std::optional<std::string> Decrypted(std::string_view a_name) const;
    std::optional<std::string> Header(std::string_view a_name) const;  // names compared without case
};

// How the server answers.
struct ScriptedReply {
    int status = 200;
    std::string body = "";
    std::string contentType = "text/plain; charset=utf-8";
    std::vector<std::pair<std::string, std::string>> headers = {};
    std::chrono::milliseconds delay{0};    // real time before the answer
    bool hold = false;                     // waits until Release (or the server stops) before answering
    bool drop = false;                     // sends the headers, then closes the connection mid-body
    std::chrono::milliseconds trickle{0};  // sends the body one byte per this much real time
};

// The system's servers, played in the test process: cpp-httplib on 127.0.0.1 at an ephemeral port. It records
// every request, decrypts form fields with the field cipher under its key, and answers as scripted per path
// (404 with an empty body where nothing is scripted). Replies may be delayed, failed, dropped or held; the
// server lets every held reply go before it stops, so it never waits on one.
class LoopbackServer {
public:
    using Handler = std::function<ScriptedReply(const RecordedRequest&)>;

    struct Options {
        bool keepAlive = false;  // keep connections open between requests (off: one request per connection)
        bool tls = false;  // https with a fresh self-signed certificate for 127.0.0.1, which no client trusts
    };

    LoopbackServer() : LoopbackServer(Options{}) {}
    explicit LoopbackServer(Options a_options);
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    int port() const { return m_nPort; }
    // "http://127.0.0.1:<port>" (or https) followed by the path.
    std::string Url(std::string_view a_path = "/") const;

    // The key text the server decrypts form fields with.
    void SetFieldKey(std::string a_strKey);
    // Answers every request to the path (any method); a later call replaces the script.
    void Reply(const std::string& a_path, ScriptedReply a_reply);
    void Handle(const std::string& a_path, Handler a_handler);
    // Answers every request whose path begins with the prefix and has no script of its own; the longest
    // matching prefix wins.
    void HandlePrefix(const std::string& a_prefix, Handler a_handler);

    std::vector<RecordedRequest> Requests() const;
    size_t RequestCount() const;
    size_t RequestCount(std::string_view a_path) const;
    // Replies the server has finished writing, held ones included once let go.
    size_t RepliesSent() const;
    size_t HeldCount() const;

    // Real-time waits for the server threads; false once the deadline has passed.
    bool WaitForRequests(size_t a_n, std::chrono::milliseconds a_deadline = kRealTimeDeadline) const;
    bool WaitForHeld(size_t a_n, std::chrono::milliseconds a_deadline = kRealTimeDeadline) const;
    bool WaitForReplies(size_t a_n, std::chrono::milliseconds a_deadline = kRealTimeDeadline) const;

    // Lets every held reply go.
    void Release();

    // Stops serving: lets held replies go and returns once every request in flight has been answered. Later
    // requests find nobody listening. The destructor does it too; stopping twice is harmless.
    void Stop();

private:
    void Serve(const RecordedRequest& a_request, ScriptedReply a_reply, void* a_response);
    RecordedRequest Record(const void* a_request);
    bool WaitFor(const std::function<bool()>& a_condition, std::chrono::milliseconds a_deadline) const;

    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_nPort = 0;
    bool m_bTls = false;

    mutable std::mutex m_lock;
    mutable std::condition_variable m_changed;
    std::string m_strKey;
    std::map<std::string, Handler, std::less<>> m_handlers;
    std::map<std::string, Handler, std::less<>> m_prefixHandlers;
    std::vector<RecordedRequest> m_requests;
    size_t m_nHeld = 0;
    size_t m_nReplies = 0;
    uint64_t m_nReleaseGeneration = 0;
    bool m_bStopping = false;
};

}  // namespace vesko::test
