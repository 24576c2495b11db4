/*
 * Fetches content lists from the server and shares them between instances. GetContentsAsync
 * answers from the static cache if it may; otherwise it posts a form built by RequestData, awaits
 * the reply and lets ReadContents reduce it to the list entries. The instance's request flag spans
 * the wait and keeps a second call out.
 */
#include "framework/ui/screens/ViewContentsBase.h"

#include <utility>

#include "framework/core/net/HApiManager.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Ref.h"
#include "platform/engine/Registry.h"

namespace vesko {

namespace {

constexpr float kRequestTimeout = 10.0f;

// Built on the first request and then shared by all instances.
HApiManager& Api() {
    static HApiManager api;
    return api;
}

std::string RequestData(const std::string& a_strCategory, const std::string& a_strSearchKeyword) {
    HKeyValueData data;
    data.SetChild("cat", a_strCategory);
    // Without a keyword the "skey" field is left out altogether rather than sent empty.
    if (!a_strSearchKeyword.empty()) data.SetChild("skey", a_strSearchKeyword);
    return data.ToJsonString();
}

HKeyValueData ReadContents(const std::string& a_strReply, bool& a_bOk) {
    HKeyValueData reply = HKeyValueData::FromJsonString(a_strReply);
    HKeyValueData result;
    const HKeyValueDataNode* rc = reply.FindChild("rc");
    // A reply lacking "rc" counts as failed, just like one with a value other than 1. A good reply
    // without a "list" still succeeds, with an empty tree.
    a_bOk = rc && rc->ValueInt() == 1;
    if (!a_bOk) return result;
    if (HKeyValueDataNode* list = reply.FindChild("list")) {
        for (int i = 0; i < list->Count(); ++i)
            if (const HKeyValueDataNode::Ptr child = (*list)[i]) result.AddChild(child);
    }
    return result;
}

}  // namespace

engine::Task<std::optional<HKeyValueData>> ViewContentsBase::GetContentsAsync(std::string a_strCategory,
                                                                              std::string a_strSearchKeyword,
                                                                              bool a_bUseCache,
                                                                              bool a_bShowAlert) {
    // Tested before the cache, so even a cached category is refused while a request runs.
    if (a_strCategory.empty() || m_bRequestingContents) co_return std::nullopt;
    // The category "news" without a keyword is held under "news/".
    const std::string cacheName = CacheName(a_strCategory, a_strSearchKeyword);
    if (a_bUseCache && m_dicContents.ContainsKey(cacheName)) co_return m_dicContents[cacheName];

    m_bRequestingContents = true;
    // This instance may be destroyed while the reply is on its way; only the handle tells.
    const engine::Ref<ViewContentsBase> self(this);
    const HApiManager::Dictionary form{{"f", "GetCategoryData"},
                                       {"data", RequestData(a_strCategory, a_strSearchKeyword)}};
    auto request = Api().CallApiAsync(Config::GetString("API_URL"), form, true, true, kRequestTimeout);
    const std::string reply = co_await request;
    ViewContentsBase* alive = self.Get();
    // Leaves without touching a member, the request flag included, because the instance is gone.
    if (!alive || alive->IsDestroyed()) co_return std::nullopt;

    bool ok = false;
    HKeyValueData result = ReadContents(reply, ok);
    if (ok) {
        // Only good replies are stored, so a failed category is asked for again on the next call.
        m_dicContents.Set(cacheName, result);
    } else if (a_bShowAlert) {
        if (Navigation* nav = Navigation::current())
            nav->PushPopupAlert(Language::GetString("COMMON_ERROR_ALERT_ERROR"), {}, "",
                                Language::GetString("BTN_OK"));
    }
    m_bRequestingContents = false;
    co_return result;
}

VESKO_COMPONENT(ViewContentsBase, .Base<HDicObject>());

}  // namespace vesko
