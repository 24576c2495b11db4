/*
 * Fills a list from the server cache, or requests the entries first when the cache holds none.
 * Init starts the request, and its reply goes through OnReply to ReadReply, which refills the
 * cache; the rows are then counted from the cache, or a message or alert is shown. Rows fetch
 * their data later by index through EntryAt, so the cache is the only state the steps share.
 */
#include "framework/ui/screens/ServerCacheList.h"

#include <any>
#include <utility>

#include "framework/core/data/HKeyValueData.h"
#include "framework/core/data/HString.h"
#include "framework/core/dispatch/HGameObject.h"
#include "framework/core/net/HApiManager.h"
#include "framework/core/net/NoAnswer.h"
#include "framework/core/text/Config.h"
#include "framework/core/text/Language.h"
#include "framework/ui/UiHooks.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/lists/ListStateMessage.h"
#include "framework/ui/navigation/Navigation.h"
#include "platform/engine/Log.h"
#include "platform/engine/Ref.h"

namespace vesko {

namespace {

constexpr float kLoadingCloseDelay = 10.0f;
constexpr float kRequestTimeout = 10.0f;

// The server call base keeps no state of its own, so one instance serves every list.
HApiManager& Api() {
    static HApiManager api;
    return api;
}

void FillRows(HScrollRect* a_list, int a_nCount) {
    if (a_list) a_list->UpdateList(a_nCount, false, {}, 10, false);
}

// Tests both because a Ref can still yield an owner that is already marked destroyed.
bool Alive(const engine::Ref<HGameObject>& a_owner) {
    const HGameObject* owner = a_owner.Get();
    return owner && !owner->IsDestroyed();
}

void OnReply(const engine::Ref<HGameObject>& a_owner, const engine::Ref<HScrollRect>& a_list,
             const std::string& a_strReply) {
    // Read before the owner is tested, so that a reply arriving after the screen has closed still
    // reaches the cache for the next Init.
    const int rc = ServerCacheList::ReadReply(a_strReply);
    if (!Alive(a_owner)) return;
    Navigation* nav = Navigation::current();
    // The alert must not leave the loading popup behind it once it is answered.
    if (nav) nav->HidePopupLoading();
    HScrollRect* list = a_list.Get();
    engine::Object* listObject = list ? &list->object() : nullptr;
    if (rc == 1) {
        // Counted from the cache, not the reply, because ReadReply leaves out unreadable items and
        // EntryAt indexes the cache.
        const int count = UiHooks::Get()->ServerCache(ServerCacheList::kCacheName).Count();
        FillRows(list, count);
        ListStateMessage::Loaded(listObject, count);
        return;
    }
    // No answer reads as every other list reads it: in place of the rows, not as an error of the server's.
    if (IsNoAnswer(a_strReply)) return ListStateMessage::Failed(listObject, 0);
    if (nav) nav->PushPopupAlert(Language::GetString(ServerCacheList::AlertKey(rc)), {}, "", "OK", "");
}

}  // namespace

void ServerCacheList::Init(HGameObject& a_owner, HScrollRect* a_list) {
    const HKeyValueData cache = UiHooks::Get()->ServerCache(kCacheName);
    // An empty cache does not tell "never asked" from "the server has no entries", so an empty
    // list is requested again at each Init.
    if (cache.Count() > 0) {
        FillRows(a_list, cache.Count());
        return;
    }
    if (Navigation* nav = Navigation::current()) nav->ShowPopupLoading("", kLoadingCloseDelay);
    engine::Ref<HGameObject> owner(&a_owner);
    engine::Ref<HScrollRect> list(a_list);
    Api().CallApi(
        Config::GetString("API_URL"), HApiManager::Dictionary{{"abc", "1234"}}, {},
        [owner, list](std::string a_strReply, std::any) { OnReply(owner, list, a_strReply); }, false, true,
        true, kRequestTimeout);
}

HKeyValueDataNode::Ptr ServerCacheList::EntryAt(int a_nIndex) {
    return UiHooks::Get()->ServerCache(kCacheName)[a_nIndex];
}

int ServerCacheList::ReadReply(const std::string& a_strReply) {
    const int rc = HString::ParsingXml(a_strReply, "rc").ToAtoi();
    // Leaves before the Clear, so a refused request keeps the entries cached earlier.
    if (rc != 1) return rc;
    HKeyValueData cache = UiHooks::Get()->ServerCache(kCacheName);
    cache.Clear();
    for (const HString& item : HString::ParsingXmlAllNodes(a_strReply, "listItem")) {
        HKeyValueData entry;
        if (!entry.SetXmlString(item.Str())) {
            engine::Log::Warning("ServerCacheList: a list item that is no XML is left out");
            continue;
        }
        const HKeyValueDataNode* dataNo = entry.FindChild("DataNo");
        // An entry without "DataNo" is kept too, under an empty key.
        cache.SetChild(dataNo ? dataNo->Value() : std::string(), entry.ToKeyValueDataNode());
    }
    return rc;
}

// Only -100 and -99 have texts of their own; 0, for example, gets the general one.
const char* ServerCacheList::AlertKey(int a_nRc) {
    switch (a_nRc) {
        case -100:
            return "COMMON_ERROR_ALERT_100";
        case -99:
            return "COMMON_ERROR_ALERT_99";
        default:
            return "COMMON_ERROR_ALERT_ERROR";
    }
}

}  // namespace vesko
