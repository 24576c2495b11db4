#pragma once

#include <any>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/dispatch/HRunnable.h"
#include "framework/core/net/HttpTransfer.h"
#include "platform/engine/FrameTask.h"
#include "platform/engine/Task.h"

namespace vesko {

// One HTTP request to the application's servers: an address, a form of text fields and file parts, request
// headers, and the key text of the field cipher. With a key, every text field goes out encrypted. Built, sent
// once with RequestAsync, dropped. Main thread only.
class HURLRequest {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    static constexpr const char* kTimeoutText = "Error : Request timeout.";
    // The longest a call may take in all: a sign-in or a list, and a file upload.
    static constexpr float kCallLimitSeconds = 60;
    static constexpr float kTransferLimitSeconds = 600;
    using ResultCallback = std::function<void(std::string, std::any)>;

    explicit HURLRequest(std::string a_strURL, std::string a_strSecretKey = "");

    std::string requestURL;  // for a GET the caller appends the query text
    std::string secretKey;   // "" sends the fields in plain
    http::Form formWWW;
    std::vector<std::string> m_ltArguments;  // "name=value" as sent, for logging only
    HKeyValueData m_headers;                 // each root child a header: key = name, text = value
    // The HTTP status of the reply RequestAsync completed with, an error status included; 0 when no whole
    // reply came (offline, no connection, a connection dropped midway, a refused redirect, the time-out).
    long responseStatus = 0;

    // A text field, encrypted when there is a key.
    void AddArgument(std::string_view a_strArgument, std::string_view a_strValue);
    void AddArgument(std::string_view a_strArgument, int a_nVal);
    // A file part with its bytes unchanged: "image/png" when they begin with the PNG signature (and are more
    // than the signature), else "application/octet-stream".
    void AddFile(std::string_view a_strArgument, std::string_view a_strFilename,
                 std::vector<uint8_t> a_byteData);
    // The address, then the records after "?" and "&". It shows the values as sent; never write it to the
    // log.
    std::string ToArgumentsString() const;

    // Sends the form as a POST (URL-encoded, or multipart with a file) or the address as a GET, and completes
    // on the main thread with the body, "Error : " + the transport's text (a network failure, a status of
    // 400 and above, a refused header or redirect, a reply past the size limit), "" when the device is
    // offline, or kTimeoutText when no byte moved either way for a_fFailTimer seconds of frame time (no
    // time-out when it is 0 or less): a large reply on a slow link finishes as long as it keeps coming. It
    // also gives kTimeoutText once the call has taken a_fCallLimit seconds of frame time in all (no limit
    // when 0 or less), so that a server that sends a byte now and then cannot hold it for good. Whichever
    // comes first decides; a later outcome is ignored and the transfer aborted. Never fails.
    engine::Task<std::string> RequestAsync(bool a_bRequestPost = true, float a_fFailTimer = 10,
                                           float a_fCallLimit = kCallLimitSeconds);

    // The frame tasks RequestAsync runs on the dispatcher. OnTimer calls a_cb after that many seconds;
    // OnIdleTimer calls a_cb once *a_moved has stayed the same for that many seconds; OnRequest calls
    // a_cbRequestResult at most once, with the result text and a_obj, keeps *a_moved (when given) at the
    // bytes the transfer has sent and received, and sets *a_status (when given) before the result as
    // responseStatus reads. OnRequest takes what it sends when it starts, so the request may go before the
    // task ends.
    engine::FrameTask OnTimer(float a_fTimeSec, HRunnable::Func a_cb);
    engine::FrameTask OnIdleTimer(float a_fIdleSec, std::shared_ptr<const int64_t> a_moved,
                                  HRunnable::Func a_cb);
    engine::FrameTask OnRequest(ResultCallback a_cbRequestResult, std::any a_obj = {},
                                bool a_bRequestPost = true, std::shared_ptr<int64_t> a_moved = nullptr,
                                std::shared_ptr<long> a_status = nullptr);

private:
    http::Headers HeaderList();
};

}  // namespace vesko
