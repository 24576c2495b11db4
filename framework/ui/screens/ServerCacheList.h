#pragma once

#include <string>

#include "framework/core/data/HKeyValueDataNode.h"
#include "framework/ui/lists/HScrollRect.h"
#include "framework/ui/screens/ScreenScript.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HGameObject;
class HScrollItem;

namespace engine {
class RectTransform;
}

// The road of the ready-made list screens and popups to their rows. The list lives in the application's
// server cache under kCacheName, one child per entry keyed by its "DataNo", for the whole run: a list that
// is cached already shows at once; an empty one is asked of the server (the configured "API_URL") behind
// the loading popup. An empty list, and a request that got no answer, say so over the list. Main thread only.
class ServerCacheList {
public:
    static constexpr const char* kCacheName = "cacheName";

    // Fills the list with one row per cached entry, or asks the server first. The owner is the script that
    // shows the list: once it is destroyed, a late reply still fills the cache but leaves the screen alone.
    static void Init(HGameObject& a_owner, HScrollRect* a_list);
    // The cached entry at the row's index; none outside the list.
    static HKeyValueDataNode::Ptr EntryAt(int a_nIndex);
    // Reads a server reply: on "rc" 1 the cache is emptied and refilled from the reply's "listItem"
    // elements. Answers the "rc" (0 when missing or empty).
    static int ReadReply(const std::string& a_strReply);
    // The text key of the alert that answers a result code other than 1 from a server that answered.
    static const char* AlertKey(int a_nRc);
};

// The script of a screen or popup that shows the list (Container: HView or HPopup). Its OnInit takes the bag,
// indexes what it needs and then calls InitScrollList.
template <class Container>
class ServerListScript : public ScreenScript<Container> {
public:
    // Set in the template.
    engine::Ref<HScrollRect> Scroll;

    void OnInitScrollList() { ServerCacheList::Init(*this, Scroll.Get()); }
    void UpdateView() {}
    // The list's row event: hands the row its cached entry.
    void OnUpdateItem(int a_nIndex, HScrollItem* a_item, engine::RectTransform* /*a_content*/) {
        FillItem(a_nIndex, a_item, ServerCacheList::EntryAt(a_nIndex));
    }

protected:
    ServerListScript() = default;
    ServerListScript(const ServerListScript& a_other)
        : ScreenScript<Container>(a_other), Scroll(a_other.Scroll) {}

    // Listens to the rows of the list, then fills it.
    void InitScrollList() {
        if (HScrollRect* list = Scroll.Get()) {
            engine::Ref<ServerListScript> self(this);
            list->OnItemUpdate.AddListener(
                [self](int a_nIndex, HScrollItem* a_item, engine::RectTransform* a_content) {
                    if (ServerListScript* s = self.Get()) s->OnUpdateItem(a_nIndex, a_item, a_content);
                });
        }
        OnInitScrollList();
    }
    // Where a screen built on the pattern fills a row; the pattern fills nothing.
    virtual void FillItem(int /*a_nIndex*/, HScrollItem* /*a_item*/,
                          const HKeyValueDataNode::Ptr& /*a_entry*/) {}
};

}  // namespace vesko
