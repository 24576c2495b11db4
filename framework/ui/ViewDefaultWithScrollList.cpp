/*
 * Shows the shared server list as a scrolling screen. Start copies the bag, indexes the children
 * and hooks the list's row updates before asking ServerCacheList to fill it. From then on each row
 * update fetches the cached entry at its index and passes it to FillItem.
 */
#include "framework/ui/ViewDefaultWithScrollList.h"

#include "framework/ui/HScrollRect.h"
#include "framework/ui/HView.h"
#include "framework/ui/ScreenScript.h"
#include "framework/ui/ServerCacheList.h"
#include "platform/engine/Registry.h"

namespace vesko {

void ViewDefaultWithScrollList::Awake() {
    HDicObject::Awake();
    SetCurrent(true);
    screen_script::InstallBackKey(*this);
}

void ViewDefaultWithScrollList::Start() { OnInit(); }

void ViewDefaultWithScrollList::OnDestroy() {
    SetCurrent(false);
    HDicObject::OnDestroy();
}

// Clears the reference only while it still points here, so a newer instance that has already taken
// over stays current.
void ViewDefaultWithScrollList::SetCurrent(bool a_bSet) {
    if (a_bSet)
        s_current.Reset(this);
    else if (s_current.Get() == this)
        s_current.Reset();
}

void ViewDefaultWithScrollList::OnInit() {
    if (HView* view = ViewComponent.Get()) Params = view->Params;
    InitDicObject();
    if (HScrollRect* list = Scroll.Get()) {
        // The listener holds a Ref instead of a bare this and checks it on each call, so a row
        // update arriving after the screen is gone is ignored.
        engine::Ref<ViewDefaultWithScrollList> self(this);
        list->OnItemUpdate.AddListener(
            [self](int a_nIndex, HScrollItem* a_item, engine::RectTransform* a_content) {
                if (ViewDefaultWithScrollList* s = self.Get()) s->OnUpdateItem(a_nIndex, a_item, a_content);
            });
    }
    // Must follow the listener: a list already cached is shown at once, and its rows would
    // otherwise be updated with nobody to fill them.
    OnInitScrollList();
}

void ViewDefaultWithScrollList::OnInitScrollList() { ServerCacheList::Init(*this, Scroll.Get()); }

// The entry is looked up anew on every update, so a row shows what the cache holds now; FillItem
// must cope with none for an index outside the list.
void ViewDefaultWithScrollList::OnUpdateItem(int a_nIndex, HScrollItem* a_item, engine::RectTransform*) {
    FillItem(a_nIndex, a_item, ServerCacheList::EntryAt(a_nIndex));
}

void ViewDefaultWithScrollList::OnBtnBack() { screen_script::CloseView(ViewComponent.Get()); }

// Replaces the base version, keeping this kind's current instance apart from the plain one's.
void ViewDefaultWithScrollListTopbar::SetCurrent(bool a_bSet) {
    if (a_bSet)
        s_current.Reset(this);
    else if (s_current.Get() == this)
        s_current.Reset();
}

VESKO_COMPONENT(ViewDefaultWithScrollList,
                .Base<HDicObject>()
                    .Field("ViewComponent", &ViewDefaultWithScrollList::ViewComponent)
                    .Field("Scroll", &ViewDefaultWithScrollList::Scroll)
                    .Method("OnInit", &ViewDefaultWithScrollList::OnInit)
                    .Method("UpdateView", &ViewDefaultWithScrollList::UpdateView)
                    .Method("OnBtnBack", &ViewDefaultWithScrollList::OnBtnBack)
                    .Method("OnBtnEscape", &ViewDefaultWithScrollList::OnBtnEscape));
VESKO_COMPONENT(ViewDefaultWithScrollListTopbar, .Base<ViewDefaultWithScrollList>());

}  // namespace vesko
