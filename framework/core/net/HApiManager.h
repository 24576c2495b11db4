#pragma once

#include <any>
#include <atomic>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "framework/core/data/HKeyValueData.h"
#include "platform/engine/Task.h"

namespace vesko {

// Base of the application's server API clients: turns named parameters into one HURLRequest (a form POST with
// values under the field cipher, or a GET with a query), awaits it and hands back the result text. On the way
// back it keeps the offline switch: a call that got no reply at all (no connection, a connection dropped, the
// time-out) switches offline mode on at once, and so does an empty reply once OFFLINE_MODE_FAIL_COUNT empty
// replies have been seen; a server that answers with an error is reachable and changes nothing; any other
// reply switches it off again and starts the count over (unless the server announced maintenance). While
// offline every call answers "" without touching the network, but a sync may try again after a back-off
// that doubles each time the switch goes on (TryOnlineForSync). Main thread only.
class HApiManager {
public:
    static inline std::atomic<bool> DEBUG_MODE{false};
    using Callback = std::function<void(std::string, std::any)>;
    // Parameters in order: field name, text.
    using Dictionary = std::vector<std::pair<std::string, std::string>>;
    // At most this many entries stay in the failed-call list; older ones go first.
    static constexpr size_t kFailedCallListLimit = 100;
    static constexpr const char* kFailedCallList = "FAILED_CALL_LIST";

    HApiManager() = default;
    virtual ~HApiManager() = default;

    // The reply body; "Error : " + the transport's text; "Error : Request timeout." after a_fFailTimer
    // seconds (none when 0 or less); "" when offline, for an empty address, an empty body, or a request that
    // could not be built. The node's children are the fields (key = name, text = value), in order.
    engine::Task<std::string> CallApiAsync(std::string a_strUrl, HKeyValueDataNode::Ptr a_params,
                                           bool a_bUseEncryptKey = true, bool a_bRequestPost = true,
                                           float a_fFailTimer = 10);
    engine::Task<std::string> CallApiAsync(std::string a_strUrl, const HKeyValueData& a_params,
                                           bool a_bUseEncryptKey = true, bool a_bRequestPost = true,
                                           float a_fFailTimer = 10);
    engine::Task<std::string> CallApiAsync(std::string a_strUrl, const Dictionary& a_params,
                                           bool a_bUseEncryptKey = true, bool a_bRequestPost = true,
                                           float a_fFailTimer = 10);

    // Starts the call and returns; a_bCB gets the result and a_obj once, on the main thread. When the call
    // cannot be made (offline, empty address) a_bCB runs before CallApi returns, after the call's address and
    // function name (never its values) were added to the failed-call list when a_bFailedCallToList is set.
    void CallApi(std::string a_strUrl, HKeyValueDataNode::Ptr a_params, std::any a_obj = {},
                 Callback a_bCB = {}, bool a_bFailedCallToList = false, bool a_bUseEncryptKey = true,
                 bool a_bRequestPost = true, float a_fFailTimer = 10);
    void CallApi(std::string a_strUrl, const HKeyValueData& a_params, std::any a_obj = {},
                 Callback a_bCB = {}, bool a_bFailedCallToList = false, bool a_bUseEncryptKey = true,
                 bool a_bRequestPost = true, float a_fFailTimer = 10);
    void CallApi(std::string a_strUrl, const Dictionary& a_params, std::any a_obj = {}, Callback a_bCB = {},
                 bool a_bFailedCallToList = false, bool a_bUseEncryptKey = true, bool a_bRequestPost = true,
                 float a_fFailTimer = 10);

    // Before a call the user asks for (a sign-in, a sign-up, finding the ID, resetting the password): one
    // failed call switched offline mode on, so the call tries the network again whenever the device reaches
    // one, unless the server announced maintenance. Answers whether the call may go out
    // (HUtil::IsConnectedInternet afterwards).
    static bool TryOnlineForUser();
    // Before a sync: while the switch is on (not for maintenance) and the device reaches a network, the sync
    // tries the network again once the back-off since the switch went on has passed. Answers whether the
    // sync may go out (HUtil::IsConnectedInternet afterwards).
    static bool TryOnlineForSync();

    // The key text of the field cipher: the configuration's "ENCRYPT_SECRET_KEY". Never log it.
    static std::string EncryptKeyText();

private:
    static void AddFailedCall(const std::string& a_strUrl, const HKeyValueDataNode& a_params);
    // The offline switch's reading of one result; a_bAnswered: an HTTP reply came, whatever its status.
    static void CountResult(const std::string& a_strResult, bool a_bAnswered);
};

}  // namespace vesko
