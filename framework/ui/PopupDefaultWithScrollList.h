#pragma once

#include "framework/core/HKeyValueDataNode.h"
#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HPopup;
class HScrollItem;

namespace engine {
class RectTransform;
}

// The ready-made script of a popup that shows a server list (ServerCacheList): on its first frame it takes
// the bag, indexes its buttons, listens to the rows of its list and fills the list from the cache or from the
// server. The back key and a close button wired to OnBtnClose close it.
class PopupDefaultWithScrollList : public HDicObject {
public:
    engine::Ref<HPopup> ViewComponent;
    engine::Ref<HScrollRect> Scroll;
    HParams Params;

    PopupDefaultWithScrollList() = default;
    PopupDefaultWithScrollList(const PopupDefaultWithScrollList& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), Scroll(a_other.Scroll) {}

    static PopupDefaultWithScrollList* current() { return s_current.Get(); }

    void OnInit();
    void OnInitScrollList();
    void UpdateView() {}
    void OnBtnClose();
    bool OnBtnEscape();
    void OnUpdateItem(int a_nIndex, HScrollItem* a_item, engine::RectTransform* a_content);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // Where a popup built on the pattern fills a row; the pattern fills nothing.
    virtual void FillItem(int /*a_nIndex*/, HScrollItem* /*a_item*/,
                          const HKeyValueDataNode::Ptr& /*a_entry*/) {}

private:
    static inline engine::Ref<PopupDefaultWithScrollList> s_current;
};

}  // namespace vesko
