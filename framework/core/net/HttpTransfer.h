#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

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

// One HTTP request on the application's single multi handle, which moves every transfer on once per frame on
// the main thread (no thread of its own, no lock). A POST sends the form URL-encoded, or as multipart when it
// holds a file; a GET sends no body. Main thread only.
class HttpTransfer {
public:
    // Starts the transfer; none (logged) when libcurl refuses it.
    static std::unique_ptr<HttpTransfer> Start(const std::string& a_strUrl, bool a_bPost, const Form& a_form,
                                               const Headers& a_headers);
    // An unfinished transfer is aborted.
    ~HttpTransfer();
    HttpTransfer(const HttpTransfer&) = delete;
    HttpTransfer& operator=(const HttpTransfer&) = delete;

    // Moves every transfer on (at most once per engine frame, however many transfers ask) and answers whether
    // this one has finished.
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

    std::unique_ptr<Handles> m_handles;
    bool m_bDone = false;
    Outcome m_outcome;

    friend struct MultiState;
};

}  // namespace vesko::http
