#pragma once

#include "framework/core/HKeyValueDataNode.h"
#include "framework/core/HParams.h"
#include "framework/ui/HDicObject.h"
#include "platform/engine/Ref.h"

namespace vesko {

class HScrollItem;
class HView;

namespace engine {
class RectTransform;
}

// The ready-made script of a screen that shows a server list (ServerCacheList): on its first frame it takes
// the bag, indexes every named child, listens to the rows of its list and fills the list from the cache or
// from the server. The back key lets the navigation pop the screen; a back button wired to OnBtnBack pops it
// too.
class ViewDefaultWithScrollList : public HDicObject {
public:
    engine::Ref<HView> ViewComponent;
    // Set in the template.
    engine::Ref<HScrollRect> Scroll;
    HParams Params;

    ViewDefaultWithScrollList() = default;
    ViewDefaultWithScrollList(const ViewDefaultWithScrollList& a_other)
        : HDicObject(a_other), ViewComponent(a_other.ViewComponent), Scroll(a_other.Scroll) {}

    static ViewDefaultWithScrollList* current() { return s_current.Get(); }

    void OnInit();
    void OnInitScrollList();
    void UpdateView() {}
    void OnBtnBack();
    bool OnBtnEscape() { return true; }
    // The list's row event: hands the row its cached entry.
    void OnUpdateItem(int a_nIndex, HScrollItem* a_item, engine::RectTransform* a_content);

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

protected:
    // Where a screen built on the pattern fills a row; the pattern fills nothing.
    virtual void FillItem(int /*a_nIndex*/, HScrollItem* /*a_item*/,
                          const HKeyValueDataNode::Ptr& /*a_entry*/) {}
    virtual void SetCurrent(bool a_bSet);

private:
    static inline engine::Ref<ViewDefaultWithScrollList> s_current;
};

// The same screen whose template carries a top bar.
class ViewDefaultWithScrollListTopbar : public ViewDefaultWithScrollList {
public:
    ViewDefaultWithScrollListTopbar() = default;
    ViewDefaultWithScrollListTopbar(const ViewDefaultWithScrollListTopbar& a_other) = default;

    static ViewDefaultWithScrollListTopbar* current() { return s_current.Get(); }

protected:
    void SetCurrent(bool a_bSet) override;

private:
    static inline engine::Ref<ViewDefaultWithScrollListTopbar> s_current;
};

}  // namespace vesko
