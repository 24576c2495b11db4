#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vesko::engine {
class Engine;
}

namespace vesko::http {

// One part of a request form: a text field, or a file part with its name, content type and bytes.
struct FormPart {
    std::string name;
    std::string value;
    bool isFile = false;
    std::string fileName;
    std::string contentType;
    std::vector<uint8_t> data;
};
using Form = std::vector<FormPart>;
using Headers = std::vector<std::pair<std::string, std::string>>;

struct Outcome {
    bool ok = false;    // the transfer finished with a status below 400
    std::string error;  // the transport's description of the failure when not ok
    long status = 0;
    std::string body;         // the reply's bytes as they came
    std::string contentType;  // the reply's Content-Type header
};

// The reply body as UTF-8: converted from the character set the reply names, when it names another one; none
// when it cannot be converted.
std::optional<std::string> BodyAsText(const Outcome& a_outcome);

// Whether a server call follows one redirect, and how.
struct RedirectStep {
    bool follow = false;
    std::string error;        // why it is not followed
    bool sameOrigin = false;  // the request's own headers go along only to the first scheme, host and port
    bool post = false;        // the next request re-sends the form (307 and 308); else it is a GET
};
// The step from a_strFrom to a_strTo for a reply of a_nStatus, a_nHops redirects into a request that began
// at a_strFirst. Refused: past kMaxRedirects, a protocol other than http and https, https to http, and a form
// that would go to another origin. Once a chain has left the first origin (a_bLeftOrigin) it counts as
// another origin for good.
RedirectStep NextRedirect(const std::string& a_strFirst, const std::string& a_strFrom,
                          const std::string& a_strTo, long a_nStatus, bool a_bPost, bool a_bLeftOrigin,
                          int a_nHops);

// The name of the first header that cannot go on the wire as one header line (an empty name, a colon in the
// name, a line break or NUL anywhere), with its control characters written out; none when all can.
std::optional<std::string> UnsafeHeader(const Headers& a_headers);

// One HTTP request on the application's single multi handle, which moves every transfer on once per frame on
// the main thread (no thread of its own, no lock); a connection that becomes ready within that turn is moved
// on once more at once, so a request goes out in the frame that starts it. A POST sends the form URL-encoded,
// or as multipart when it holds a file; a GET sends no body. Redirects are followed by the transfer itself
// (see NextRedirect); the decoded reply body is capped at BodyLimit(Purpose::Request). Main thread only.
class HttpTransfer {
public:
    // Starts the transfer; none (logged) when libcurl refuses it. A header that is unsafe to send gives a
    // transfer that has failed already, with the header's name in its error and in the log.
    static std::unique_ptr<HttpTransfer> Start(const std::string& a_strUrl, bool a_bPost, const Form& a_form,
                                               const Headers& a_headers);
    // An unfinished transfer is aborted.
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Moves every transfer on (at most once per engine frame, however many transfers ask) and answers whether
    // this one has finished; a transfer put on the wire is never finished in the frame that started it.
    bool Poll();
    bool done() const { return m_bDone; }
    const Outcome& outcome() const { return m_outcome; }

    // Transfers on the multi handle now; for tests.
    static size_t ActiveCount();

private:
    struct Handles;
    struct Key {};

public:
    explicit HttpTransfer(Key);

private:
    void Finish(int a_nCurlCode);
    // Sends the request again to the redirect's address; false when it cannot be restarted.
    bool Restart(const std::string& a_strUrl, const RedirectStep& a_step);

    std::unique_ptr<Handles> m_handles;
    bool m_bDone = false;
    Outcome m_outcome;
    const engine::Engine* m_pStartEngine = nullptr;  // where and when it went on the wire
    int64_t m_nStartFrame = -1;

    friend struct MultiState;
};

}  // namespace vesko::http
