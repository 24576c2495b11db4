/*
 * Sends calls to the server and keeps the shared offline switch in step with how they end.
 * Parameters of each accepted kind become one node tree; CallApi runs CallApiAsync and passes its
 * text to a callback, or answers at once with an empty text when nothing can be sent, optionally
 * noting the call in a stored list. The result of a sent request goes through CountResult, which
 * turns the switch on or off in OfflineFlags. TryOnlineForUser and TryOnlineForSync can lift the
 * switch beforehand, so that a new call gets past the connection check.
 */
#include "framework/core/net/HApiManager.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "framework/core/AppHooks.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/CallGuarded.h"
#include "framework/core/net/CurlEasy.h"
#include "framework/core/net/HURLRequest.h"
#include "framework/core/resources/HUtil.h"
#include "framework/core/storage/UriEscape.h"
#include "framework/core/text/Config.h"
#include "platform/engine/Engine.h"
#include "platform/engine/Log.h"
#include "platform/engine/Platform.h"

namespace vesko {

using engine::Log;

namespace {

HKeyValueDataNode::Ptr NodeOf(const HKeyValueData& a_data) { return a_data.ToKeyValueDataNode(); }

HKeyValueDataNode::Ptr NodeOf(const HApiManager::Dictionary& a_params) {
    return HKeyValueData::FromDictionary(a_params).ToKeyValueDataNode();
}

// The server's result code of a reply ("rc" in the JSON inside <response>), for the trace; "none" without
// one.
std::string ResultCode(const std::string& a_strReply) {
    const std::string inner = HString::ParsingXml(a_strReply, "response", 0, -1, a_strReply).Str();
    const size_t first = inner.find_first_not_of(" \t\r\n");
    // Anything whose first non-blank character is not '{', such as an HTML page, is answered here
    // without going to the JSON parser.
    if (first == std::string::npos || inner[first] != '{') return "none";
    const HKeyValueData reply = HKeyValueData::FromJsonString(inner);
    const HKeyValueDataNode* rc = reply.FindChild("rc");
    return rc ? rc->Value() : "none";
}

// Each search starts again from the front, so a pair that forms through an earlier removal goes
// too: "\r\r\n\n" ends up empty. A single "\r" or "\n" stays.
std::string WithoutLineBreaks(std::string a_text) {
    size_t pos;
    while ((pos = a_text.find("\r\n")) != std::string::npos) a_text.erase(pos, 2);
    return a_text;
}

}  // namespace

std::string HApiManager::EncryptKeyText() { return Config::GetString("ENCRYPT_SECRET_KEY"); }

namespace {

bool NetworkReachable() {
    return engine::Platform::InternetReachability() != engine::NetworkReachability::NotReachable;
}

double EngineNow() {
    const engine::Engine* e = engine::Engine::current();
    return e ? e->time() : 0;
}

// Switches offline mode on, and sets when a sync may try again: the back-off doubles with every time the
// switch went on since the last well-formed reply.
void SwitchOffline(OfflineFlags& a_flags, const std::string& a_strWhy) {
    // Only the change from online to offline counts. Further failures while the switch is on
    // neither lengthen the back-off nor move RETRY_AT.
    if (a_flags.OFFLINE_MODE.exchange(true)) return;
    // The count is read before it is raised, so the first wait is kRetryFirstSeconds, the second
    // twice that and the third four times, up to kRetryMaxSeconds. The cap of 16 bounds the
    // exponent however often the switch goes on.
    const int32_t times = std::min<int32_t>(a_flags.RETRY_COUNT++, 16);
    const double wait =
        std::min(OfflineFlags::kRetryMaxSeconds, OfflineFlags::kRetryFirstSeconds * std::ldexp(1.0, times));
    a_flags.RETRY_AT = EngineNow() + wait;
    engine::Log::Warning("HApiManager: offline after " + a_strWhy + "; a sync tries again in " +
                         std::to_string(static_cast<int>(wait)) + " s");
}

}  // namespace

// Sorts a result into three cases: a text starting with "Error :", an empty reply, and anything
// else, which counts as a real answer. Line breaks are removed first, so a reply made only of
// "\r\n" pairs counts as empty.
void HApiManager::CountResult(const std::string& a_strResult, bool a_bAnswered) {
    OfflineFlags& flags = AppHooks::Get()->Offline();
    const std::string text = WithoutLineBreaks(a_strResult);
    if (text.rfind("Error :", 0) == 0) {
        // A server that answers, with whatever error, is reachable: the switch is for no network.
        if (!a_bAnswered) SwitchOffline(flags, "\"" + text.substr(0, 120) + "\"");
    } else if (text.empty()) {
        // TryOnlineForSync leaves this count as it is, so after such a retry a single further
        // empty reply can be enough to go offline again; hence the test for "at least" and not for
        // "equal".
        const int32_t count = ++flags.OFFLINE_MODE_FAIL_COUNT_CUR;
        if (count >= OfflineFlags::OFFLINE_MODE_FAIL_COUNT)
            SwitchOffline(flags, std::to_string(count) + " empty replies");
    } else if (!flags.SERVER_CHECKING) {
        // The server answered: it is reachable again.
        if (flags.OFFLINE_MODE) engine::Log::Info("HApiManager: online again after a reply");
        // A real reply also resets RETRY_COUNT, which the two TryOnline functions leave alone:
        // lifting the switch proves nothing yet, so the back-off keeps growing until the server
        // has answered.
        flags.OFFLINE_MODE = false;
        flags.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
        flags.RETRY_COUNT = 0;
    }
}

// Does not wait for RETRY_AT, so a user's action can try the network at once. It also clears the
// count of empty replies, which gives the new attempt the full number of them before the switch
// goes on again. While SERVER_CHECKING is set the switch stays as it is.
bool HApiManager::TryOnlineForUser() {
    OfflineFlags& flags = AppHooks::Get()->Offline();
    if (!flags.SERVER_CHECKING && NetworkReachable()) {
        flags.OFFLINE_MODE = false;
        flags.OFFLINE_MODE_FAIL_COUNT_CUR = 0;
    }
    return HUtil::IsConnectedInternet();
}

// Unlike the form for the user, this one respects the back-off: if the switch went on at 100 s
// with a wait of 60 s, syncs leave it on until the engine time reaches 160 s.
bool HApiManager::TryOnlineForSync() {
    OfflineFlags& flags = AppHooks::Get()->Offline();
    if (flags.OFFLINE_MODE && !flags.SERVER_CHECKING && NetworkReachable() && EngineNow() >= flags.RETRY_AT) {
        engine::Log::Info("HApiManager: a sync tries the network again");
        flags.OFFLINE_MODE = false;
    }
    return HUtil::IsConnectedInternet();
}

// The parameters are taken by value because the coroutine is suspended while the request runs, and
// by then the caller's own variables may be gone.
engine::Task<std::string> HApiManager::CallApiAsync(std::string a_strUrl, HKeyValueDataNode::Ptr a_params,
                                                    bool a_bUseEncryptKey, bool a_bRequestPost,
                                                    float a_fFailTimer) {
    // A call refused here never reaches CountResult, so it does not add to the count of empty
    // replies.
    if (!HUtil::IsConnectedInternet() || a_strUrl.empty()) co_return "";
    std::string tag;
    std::unique_ptr<HURLRequest> request;
    try {
        const std::string key = a_bUseEncryptKey ? EncryptKeyText() : std::string();
        std::string url = a_strUrl;
        // A GET carries its parameters in the address, so f=login and id=7 give "?f=login&id=7"; a
        // POST adds them as form fields in the loop further down. Keys and values are escaped so
        // that an '&' or '=' inside them cannot split a pair.
        if (!a_bRequestPost) {
            url += '?';
            for (int i = 0; a_params && i < a_params->Count(); ++i) {
                const auto child = (*a_params)[i];
                if (!child) continue;
                if (i > 0) url += '&';
                url += UriEscape::Escape(child->Key()) + "=" + UriEscape::Escape(child->Value());
            }
        }
        request = std::make_unique<HURLRequest>(url, key);
        for (int i = 0; a_params && i < a_params->Count(); ++i) {
            const auto child = (*a_params)[i];
            if (!child) continue;
            // The tag only labels the trace lines below.
            if (child->Key() == "f") tag = child->Value();
            if (a_bRequestPost) request->AddArgument(child->Key(), child->Value());
        }
    } catch (const std::exception& e) {
        // A request that could not be built says nothing about the network, so this too returns
        // without CountResult.
        Log::Exception(std::string("HApiManager.CallApiAsync: the request cannot be built: ") + e.what());
        co_return "";
    }
    // The trace gives sizes and the bare address but no values. For a GET, AddressForLog also cuts
    // off the query that holds the parameters.
    if (DEBUG_MODE) {
        size_t bytes = 0;
        for (const auto& part : request->formWWW)
            bytes += part.name.size() + part.value.size() + part.data.size();
        Log::Info(tag + " Request => " + http::AddressForLog(request->requestURL) + " (" +
                  std::to_string(request->formWWW.size()) + " fields, " + std::to_string(bytes) + " bytes)");
    }
    auto sending = request->RequestAsync(a_bRequestPost, a_fFailTimer);
    std::string result = co_await std::move(sending);
    if (DEBUG_MODE)
        Log::Info(tag + " Response => " + std::to_string(result.size()) + " bytes, rc " + ResultCode(result));
    // The request lives in the coroutine's frame, so its status can still be read after the wait.
    // A status above 0 marks the server as reachable, and an error text then leaves the switch
    // alone.
    CountResult(result, request->responseStatus > 0);
    co_return result;
}

// Not a coroutine itself: the reference is turned into a node before the task is returned, so it
// is not held across a suspension.
engine::Task<std::string> HApiManager::CallApiAsync(std::string a_strUrl, const HKeyValueData& a_params,
                                                    bool a_bUseEncryptKey, bool a_bRequestPost,
                                                    float a_fFailTimer) {
    return CallApiAsync(std::move(a_strUrl), NodeOf(a_params), a_bUseEncryptKey, a_bRequestPost,
                        a_fFailTimer);
}

engine::Task<std::string> HApiManager::CallApiAsync(std::string a_strUrl, const Dictionary& a_params,
                                                    bool a_bUseEncryptKey, bool a_bRequestPost,
                                                    float a_fFailTimer) {
    return CallApiAsync(std::move(a_strUrl), NodeOf(a_params), a_bUseEncryptKey, a_bRequestPost,
                        a_fFailTimer);
}

// The callback runs when the task finishes if the call is sent, but before CallApi returns if it
// is not. Callers must be ready for both.
void HApiManager::CallApi(std::string a_strUrl, HKeyValueDataNode::Ptr a_params, std::any a_obj,
                          Callback a_bCB, bool a_bFailedCallToList, bool a_bUseEncryptKey,
                          bool a_bRequestPost, float a_fFailTimer) {
    const auto answer = [](const Callback& a_cb, std::string a_strResult, const std::any& a_o) {
        if (a_cb)
            detail::CallGuarded("HApiManager.CallApi callback", [&] { a_cb(std::move(a_strResult), a_o); });
    };
    // Spawning needs a running engine; without one the call is answered like an offline one.
    if (HUtil::IsConnectedInternet() && !a_strUrl.empty() && engine::Engine::current()) {
        engine::Spawn(CallApiAsync(std::move(a_strUrl), std::move(a_params), a_bUseEncryptKey, a_bRequestPost,
                                   a_fFailTimer),
                      std::function<void(std::string)>(
                          [answer, cb = std::move(a_bCB), obj = std::move(a_obj)](std::string a_strResult) {
                              answer(cb, std::move(a_strResult), obj);
                          }));
        return;
    }
    // Only calls that were not sent are listed; one that was sent and failed is not added here.
    // The address and parameters are still intact, since they are moved from only in the branch
    // that returns above.
    if (a_bFailedCallToList) AddFailedCall(a_strUrl, a_params ? *a_params : *HKeyValueDataNode::Create());
    answer(a_bCB, "", a_obj);
}

void HApiManager::CallApi(std::string a_strUrl, const HKeyValueData& a_params, std::any a_obj, Callback a_bCB,
                          bool a_bFailedCallToList, bool a_bUseEncryptKey, bool a_bRequestPost,
                          float a_fFailTimer) {
    CallApi(std::move(a_strUrl), NodeOf(a_params), std::move(a_obj), std::move(a_bCB), a_bFailedCallToList,
            a_bUseEncryptKey, a_bRequestPost, a_fFailTimer);
}

void HApiManager::CallApi(std::string a_strUrl, const Dictionary& a_params, std::any a_obj, Callback a_bCB,
                          bool a_bFailedCallToList, bool a_bUseEncryptKey, bool a_bRequestPost,
                          float a_fFailTimer) {
    CallApi(std::move(a_strUrl), NodeOf(a_params), std::move(a_obj), std::move(a_bCB), a_bFailedCallToList,
            a_bUseEncryptKey, a_bRequestPost, a_fFailTimer);
}

// The list keeps where a call went and which server function it was, never what it carried: its values hold
// passwords and session fields, and the list is stored in the clear.
void HApiManager::AddFailedCall(const std::string& a_strUrl, const HKeyValueDataNode& a_params) {
    const HKeyValueDataNode* function = a_params.FindChild("f");
    HKeyValueData params;
    params.SetChild("f", function ? function->Value() : std::string());
    // An entry is the address, a backtick and the JSON with "f" alone. AddressForLog drops the
    // query, so the parameters of a GET do not slip in with the address.
    const std::string entry = http::AddressForLog(a_strUrl) + "`" + params.ToJsonString();

    const std::shared_ptr<AppHooks> hooks = AppHooks::Get();
    const HKeyValueData stored =
        HKeyValueData::FromJsonString(hooks->GetString(kFailedCallList, "", "PlayerPrefList"));
    HKeyValueData list;
    list.SetType(HKeyValueNodeType::Array);
    HKeyValueDataNode& storedRoot = *stored.ToKeyValueDataNode();
    // Leaves room for the new entry by dropping the oldest. With a limit of 100 and 100 stored,
    // keep is 99 and copying starts at index 1, so the new entry brings the list back to 100.
    const int keep = static_cast<int>(kFailedCallListLimit) - 1;
    for (int i = std::max(0, storedRoot.Count() - keep); i < storedRoot.Count(); ++i)
        if (const auto old = storedRoot[i]) list.SetChild(std::to_string(list.Count()), old->Value());
    // The current count serves as the next key, so the copied entries are renumbered from 0 and
    // the new one comes last.
    list.SetChild(std::to_string(list.Count()), entry);
    hooks->SetString(kFailedCallList, list.ToJsonString(), "PlayerPrefList");
}

}  // namespace vesko
